// The lines velmora-replay's --memory-at prints, read back by frame.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace e2e {

struct MemoryAt {
    long rss_kb = 0;
    long peak_kb = 0;
    long heap_kb = 0;  // live heap blocks
};

// "memory at frame N: rss K kB, peak P kB, heap H kB" lines of a run's standard output.
inline std::map<int, MemoryAt> MemoryReport(const std::string& out) {
    std::map<int, MemoryAt> report;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        int frame = 0;
        MemoryAt at;
        if (std::sscanf(line.c_str(), "memory at frame %d: rss %ld kB, peak %ld kB, heap %ld kB",
                        &frame, &at.rss_kb, &at.peak_kb, &at.heap_kb) == 4) {
            report[frame] = at;
        }
    }
    return report;
}

}  // namespace e2e
