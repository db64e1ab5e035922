// --shot FRAME:FILE.png (any number): the frame presented during FRAME (counted from 1) is
// written as a PNG. A requested frame that never presents fails the run.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "platform/d3d8_hooks.h"
#include "platform/host_seam.h"
#include "platform/png_writer.h"
#include "velmora_replay/replay_options.h"

namespace {

// Keyed by frame number, so the capture hook can look up the current frame and missing shots are
// reported in ascending order.
std::map<std::uint64_t, std::string> shots;
std::map<std::uint64_t, bool> written;
bool write_failed = false;

bool ParseShot(const std::string& value, std::uint64_t* frame, std::string* file) {
    const std::size_t colon = value.find(':');
    // The first colon splits: 120:out.png has it at index 3, giving frame 120 and file out.png,
    // and later colons belong to the file name. The limit of 12 digits keeps n from overflowing.
    if (colon == std::string::npos || colon == 0 || colon > 12 || colon + 1 >= value.size()) {
        return false;
    }
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (value[i] < '0' || value[i] > '9') return false;
        n = n * 10 + static_cast<std::uint64_t>(value[i] - '0');
    }
    if (n == 0) return false;
    *frame = n;
    *file = value.substr(colon + 1);
    return true;
}

replay::ReplayOption shot_option(
    {"--shot", "FRAME:FILE.png",
     "write the frame presented during FRAME (from 1) as a PNG; may be given many times",
     [](const std::string& value, std::string* error) {
         std::uint64_t frame = 0;
         std::string file;
         if (!ParseShot(value, &frame, &file)) {
             *error = "--shot wants FRAME:FILE.png with a frame from 1, got " + value;
             return false;
         }
         // A repeated frame replaces the earlier file, so the last --shot for it wins.
         shots[frame] = file;
         return true;
     }});

const bool hooked = [] {
    replay::AddBeforeRun([](std::string*) {
        // By now all options are applied, so an empty map means no shot was asked for and no
        // capture hook is needed.
        if (shots.empty()) return true;
        platform::SetFrameCaptureHook(
            [](const std::uint32_t* pixels, int width, int height, int pitch) {
                const std::uint64_t frame = platform::host::FrameCount();
                auto it = shots.find(frame);
                // The first successful write settles a frame. After a failed one, a further
                // present in the same frame tries again, yet write_failed stays set and the run
                // still ends with 1.
                if (it == shots.end() || written[frame]) return;
                std::string error;
                if (platform::WritePng(it->second, pixels, width, height, pitch, &error)) {
                    written[frame] = true;
                } else {
                    std::fprintf(stderr, "velmora-replay: --shot %s\n", error.c_str());
                    write_failed = true;
                }
            });
        return true;
    });
    replay::AddAfterRun([](int) {
        platform::SetFrameCaptureHook({});
        int result = write_failed ? 1 : 0;
        for (const auto& [frame, file] : shots) {
            // Indexing adds a false entry for a frame the capture hook never reached, so it counts
            // as not written.
            if (written[frame]) continue;
            std::fprintf(stderr, "velmora-replay: --shot: frame %llu presented nothing for %s\n",
                         static_cast<unsigned long long>(frame), file.c_str());
            result = 1;
        }
        return result;
    });
    return true;
}();

}  // namespace
