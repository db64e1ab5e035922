// The script assembler: turns a text source into a compiled code file that VCPMachine loads.
// The source syntax is described by AssemblerSyntaxHelp() and in README.md.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vcpasm {

// Reads a whole source file; false when it cannot be read.
using ReadFileFunction = std::function<bool(const std::string& path, std::string* text)>;

struct AssembleOptions {
    ReadFileFunction read_file;             // defaults to reading from disk
    std::vector<std::string> include_dirs;  // searched after the including file's folder
    bool listing = false;                   // fill AssembleResult::listing
};

struct AssembleResult {
    bool ok = false;
    std::vector<std::uint8_t> image;              // the code file, when ok
    std::vector<std::string> errors;              // "file:line: message", in line order
    std::vector<std::string> warnings;            // "file:line: warning: message", likewise
    std::map<std::string, std::int64_t> symbols;  // labels (byte addresses) and constants
    // When asked for: each source line with its byte address and the words it produced.
    std::string listing;
};

AssembleResult AssembleFile(const std::string& path, const AssembleOptions& options = {});
// `name` stands for the file in messages and is the base of relative includes.
AssembleResult AssembleText(std::string_view text, const std::string& name,
                            const AssembleOptions& options = {});

std::string AssemblerSyntaxHelp();

}  // namespace vcpasm
