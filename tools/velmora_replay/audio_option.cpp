// --audio FILE.wav: the mixed output of the whole run, written as 16-bit stereo WAVE at the
// device's rate. The virtual clock's frames drive the mixer, so frame n covers the samples from
// n * rate / 60 to (n + 1) * rate / 60 (frame 0 being the start-up).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dsound8_hooks.h"
#include "sound_writer.h"
#include "velmora_replay/replay_options.h"

namespace {

std::string audio_file;
gamesound::PcmClip captured;

replay::ReplayOption audio_option({"--audio", "FILE.wav",
                                   "write the mixed sound output of the whole run as a WAVE file",
                                   [](const std::string& value, std::string* error) {
                                       if (value.empty()) {
                                           *error = "--audio wants a file name";
                                           return false;
                                       }
                                       audio_file = value;
                                       return true;
                                   }});

const bool hooked = [] {
    replay::AddBeforeRun([](std::string*) {
        if (audio_file.empty()) return true;
        captured.samples.clear();
        platform::SetSoundCaptureHook([](const std::int16_t* stereo, std::size_t frames) {
            captured.samples.insert(captured.samples.end(), stereo, stereo + 2 * frames);
        });
        return true;
    });
    replay::AddAfterRun([](int) {
        if (audio_file.empty()) return 0;
        platform::SetSoundCaptureHook({});
        captured.rate = static_cast<int>(platform::SoundOutputRate());
        captured.channels = 2;
        if (!gamesound::WriteFile(audio_file, gamesound::WaveBytes(captured))) {
            std::fprintf(stderr, "velmora-replay: --audio: cannot write %s\n", audio_file.c_str());
            return 1;
        }
        return 0;
    });
    return true;
}();

}  // namespace
