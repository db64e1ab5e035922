// Runs a command line for the tool tests as a user would in a shell.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tool_tests {

// The exit status of `command` under /bin/sh (-1 when it did not exit), with what it wrote to
// its standard output in *output.
inline int RunShell(const std::string& command, std::string* output) {
    output->clear();
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tool_tests
