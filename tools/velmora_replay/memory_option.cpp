// --memory-at FRAME (any number): the process's resident memory at the end of that frame's
// boundary, the peak so far and the bytes the allocator holds for live blocks, printed to
// standard output as
//   memory at frame N: rss K kB, peak P kB, heap H kB
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "platform/host_seam.h"
#include "velmora_replay/replay_options.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's count of the bytes its allocator has handed out and not taken back.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

std::set<std::uint64_t> frames;

// A "Vm...:   N kB" line of /proc/self/status; 0 when missing.
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return 0;
}

// Live heap blocks, small and mapped. Unlike resident memory it does not keep the pages that
// freed pictures and glyphs left behind. AddressSanitizer has its own allocator, which glibc's
// statistics do not see.
long HeapKb() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
}

replay::ReplayOption memory_option(
    {"--memory-at", "FRAME",
     "print the resident memory, its peak and the live heap at FRAME (from 1); may be given "
     "many times",
     [](const std::string& value, std::string* error) {
         std::uint64_t frame = 0;
         for (char c : value) {
             if (c < '0' || c > '9' || frame > (1ull << 40)) {
                 frame = 0;
                 break;
             }
             frame = frame * 10 + static_cast<std::uint64_t>(c - '0');
         }
         if (frame == 0) {
             *error = "--memory-at wants a frame from 1, got " + value;
             return false;
         }
         frames.insert(frame);
         return true;
     }});

const bool hooked = [] {
    replay::AddBeforeRun([](std::string*) {
        if (frames.empty()) return true;
        platform::host::AddFrameHook([](std::uint64_t frame) {
            if (frames.count(frame) == 0) return;
            std::printf("memory at frame %llu: rss %ld kB, peak %ld kB, heap %ld kB\n",
                        static_cast<unsigned long long>(frame), StatusKb("VmRSS"),
                        StatusKb("VmHWM"), HeapKb());
            std::fflush(stdout);
        });
        return true;
    });
    return true;
}();

}  // namespace
