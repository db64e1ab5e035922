// The command-line manners all our tools share: --help (or -h) prints the usage on standard
// output and succeeds; a wrong command line gets one line on standard error saying what is
// wrong, with a pointer to --help, and exit code 2.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tool_usage {

inline bool AsksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

inline int PrintHelp(const std::string& usage) {
    std::fputs(usage.c_str(), stdout);
    return 0;
}

inline int Refuse(const char* tool, const std::string& what) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", tool, what.c_str(), tool);
    return 2;
}

// For the tools whose one argument is the folder they write into: -1 with *folder set when the
// command line is that, else the exit code of the answer already given.
inline int OutputFolderArgument(const char* tool, const std::string& usage, int argc, char** argv,
                                std::string* folder) {
    if (AsksForHelp(argc, argv)) return PrintHelp(usage);
    if (argc != 2) return Refuse(tool, "wants exactly one output folder");
    if (argv[1][0] == '-') return Refuse(tool, std::string("unknown option ") + argv[1]);
    *folder = argv[1];
    return -1;
}

}  // namespace tool_usage
