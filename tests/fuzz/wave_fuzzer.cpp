// WAVE files: decoded whole (effects and voices) and streamed (music), read to the end with
// seeks on the way.
#include <cstdint>
#include <vector>

#include "audio/wave_sound_data.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::UseScratchAsBaseDirectory();
    fuzz::WriteScratchFile("fuzz.wav", data, size);
    std::vector<std::uint8_t> buffer(4096);
    {
        WaveSoundData whole;
        whole.OpenWhole("fuzz.wav");
    }
    WaveSoundData stream;
    if (stream.OpenStream("fuzz.wav") != 0) return 0;
    stream.SetEndMs(stream.TotalMs() / 2 + 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (int reads = 0; reads < 64; ++reads) {
            DWORD count = static_cast<DWORD>(buffer.size());
            if (stream.Read(buffer.data(), &count) != 0) break;
        }
        stream.ResetEnd();
        stream.Seek(stream.Total() / 3);
    }
    stream.Close();
    return 0;
}
