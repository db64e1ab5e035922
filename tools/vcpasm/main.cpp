// vcpasm: assembles a script source into a compiled code file.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "vcp_assembler.h"

namespace {

void PrintUsage(std::FILE* out) {
    std::fputs("usage: vcpasm SOURCE -o OUT [-I DIR]... [-l LISTING]\n\n", out);
    std::fputs(
        "  -o OUT      the code file to write\n"
        "  -I DIR      a folder searched for .include files\n"
        "  -l LISTING  also write a listing: address, code words and source of each line\n\n",
        out);
    std::fputs(vcpasm::AssemblerSyntaxHelp().c_str(), out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string source;
    std::string output;
    std::string listing;
    vcpasm::AssembleOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "-I" && i + 1 < argc) {
            options.include_dirs.push_back(argv[++i]);
        } else if (arg == "-l" && i + 1 < argc) {
            listing = argv[++i];
            options.listing = true;
        } else if (arg.rfind("-I", 0) == 0 && arg.size() > 2) {
            options.include_dirs.push_back(arg.substr(2));
        } else if (!arg.empty() && arg[0] != '-' && source.empty()) {
            source = arg;
        } else {
            std::fprintf(stderr, "vcpasm: unexpected argument '%s'\n", arg.c_str());
            PrintUsage(stderr);
            return 2;
        }
    }
    if (source.empty() || output.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    const vcpasm::AssembleResult result = vcpasm::AssembleFile(source, options);
    for (const std::string& error : result.errors) std::fprintf(stderr, "%s\n", error.c_str());
    if (!result.ok) return 1;
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(result.image.data()),
              static_cast<std::streamsize>(result.image.size()));
    if (!out) {
        std::fprintf(stderr, "vcpasm: cannot write %s\n", output.c_str());
        return 1;
    }
    if (!listing.empty() && !(std::ofstream(listing, std::ios::binary) << result.listing)) {
        std::fprintf(stderr, "vcpasm: cannot write %s\n", listing.c_str());
        return 1;
    }
    return 0;
}
