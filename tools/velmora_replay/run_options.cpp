// The options every run has: how many frames, and which folder the game runs from.
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/host_seam.h"
#include "platform/host_seam_files.h"
#include "velmora_replay/replay_options.h"

namespace {

constexpr std::uint64_t kDefaultFrames = 600;

bool ParseCount(const std::string& text, std::uint64_t* count) {
    // At most twelve digits keep the value below 10^12, so the sum cannot overflow 64 bits. Signs
    // and blanks fail the digit test below.
    if (text.empty() || text.size() > 12) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    *count = value;
    // Zero is refused although *count is already written, so callers must go by the return value;
    // 007 passes as 7.
    return value > 0;
}

// The initializer runs ahead of main, so the default is in place before --frames is parsed and can
// replace it. The constant itself only gives the call a place to run.
const bool frame_limit_set = [] {
    platform::host::SetFrameLimit(kDefaultFrames);
    return true;
}();

replay::ReplayOption frames_option({"--frames", "N",
                                    "stop after N frames through the orderly close (default 600)",
                                    [](const std::string& value, std::string* error) {
                                        std::uint64_t frames = 0;
                                        if (!ParseCount(value, &frames)) {
                                            *error = "--frames wants a positive number";
                                            return false;
                                        }
                                        platform::host::SetFrameLimit(frames);
                                        return true;
                                    }});

replay::ReplayOption game_option({"--game", "DIR",
                                  "the folder the game runs from (its executable's folder)",
                                  [](const std::string& value, std::string* error) {
                                      struct stat info {};
                                      // stat follows symbolic links, so a link to a folder passes,
                                      // while an empty DIR fails like a missing path. Checking
                                      // during parsing refuses a bad folder before main makes the
                                      // lock folder.
                                      if (stat(value.c_str(), &info) != 0 ||
                                          !S_ISDIR(info.st_mode)) {
                                          *error = "--game: no folder " + value;
                                          return false;
                                      }
                                      platform::SetHostExecutableFolder(value);
                                      return true;
                                  }});

}  // namespace
