// WAVE files, whole and streamed.
#include "audio/wave_sound_data.h"
#include "sound_source_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::RunSoundSource<WaveSoundData>("fuzz.wav", data, size);
    return 0;
}
