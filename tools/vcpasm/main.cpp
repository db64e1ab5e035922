// vcpasm: assembles a script source into a compiled code file.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tool_usage/tool_usage.h"
#include "vcp_assembler.h"

namespace {

std::string Usage() {
    return "usage: vcpasm SOURCE -o OUT [-I DIR]... [-l LISTING]\n\n"
           "  -o OUT      the code file to write\n"
           "  -I DIR      a folder searched for .include files\n"
           "  -l LISTING  also write a listing: address, code words and source of each line\n\n" +
           vcpasm::AssemblerSyntaxHelp();
}

int Refuse(const std::string& what) {
    return tool_usage::Refuse("vcpasm", what);
}

}  // namespace

// Exit code 2 means a wrong command line, 1 a failed assembly or an unwritable file, and 0
// success.
int main(int argc, char** argv) {
    std::string source;
    std::string output;
    std::string listing;
    vcpasm::AssembleOptions options;
    // Tested before the arguments are parsed, so help is printed even when the rest of the command
    // line is wrong.
    if (tool_usage::AsksForHelp(argc, argv)) return tool_usage::PrintHelp(Usage());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that comes last has no value to take; it fails this test and reaches the
        // "needs a value" branch below.
        if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "-I" && i + 1 < argc) {
            options.include_dirs.push_back(argv[++i]);
        } else if (arg == "-l" && i + 1 < argc) {
            listing = argv[++i];
            options.listing = true;
        } else if (arg.rfind("-I", 0) == 0 && arg.size() > 2) {
            // The joined form: -Iinc adds the folder "inc".
            options.include_dirs.push_back(arg.substr(2));
        } else if (!arg.empty() && arg[0] != '-' && source.empty()) {
            // Only the first bare argument is the source; a second one falls through to
            // "unexpected argument".
            source = arg;
        } else if (arg == "-o" || arg == "-I" || arg == "-l") {
            return Refuse(arg + " needs a value");
        } else {
            return Refuse("unexpected argument '" + arg + "'");
        }
    }
    if (source.empty()) return Refuse("no source file given");
    if (output.empty()) return Refuse("no output file given (-o OUT)");
    const vcpasm::AssembleResult result = vcpasm::AssembleFile(source, options);
    for (const std::string& warning : result.warnings) {
        std::fprintf(stderr, "%s\n", warning.c_str());
    }
    for (const std::string& error : result.errors) std::fprintf(stderr, "%s\n", error.c_str());
    // Returns before the output is opened, because opening truncates it: a failed assembly leaves
    // an earlier code file untouched.
    if (!result.ok) return 1;
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(result.image.data()),
              static_cast<std::streamsize>(result.image.size()));
    // A failed open is caught here as well, since writing to such a stream leaves it in the failed
    // state.
    if (!out) {
        std::fprintf(stderr, "vcpasm: cannot write %s\n", output.c_str());
        return 1;
    }
    // The listing comes last, so a failure here still leaves the new code file on disk.
    if (!listing.empty() && !(std::ofstream(listing, std::ios::binary) << result.listing)) {
        std::fprintf(stderr, "vcpasm: cannot write %s\n", listing.c_str());
        return 1;
    }
    return 0;
}
