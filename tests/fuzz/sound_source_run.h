// What the WAVE and Ogg targets do with their input: decode it whole (effects and voices), then
// stream it (music) to the end, with an end limit and a seek on the way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace fuzz {

template <class Source>
void RunSoundSource(const std::string& name, const std::uint8_t* data, std::size_t size) {
    UseScratchAsBaseDirectory();
    WriteScratchFile(name, data, size);
    {
        Source whole;
        whole.OpenWhole(name);
    }
    Source stream;
    if (stream.OpenStream(name) != 0) return;
    std::vector<std::uint8_t> buffer(4096);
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
}

}  // namespace fuzz
