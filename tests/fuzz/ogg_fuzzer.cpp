// Ogg Vorbis files, whole and streamed.
#include "audio/ogg_sound_data.h"
#include "sound_source_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::RunSoundSource<OggSoundData>("fuzz.ogg", data, size);
    return 0;
}
