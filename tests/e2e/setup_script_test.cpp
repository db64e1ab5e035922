// velmora.sh as a new user runs it: the packages it installs through sudo, with stand-ins for
// sudo, apt-get, dpkg-query, id and cmake so that nothing is installed or built.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "program_runner.h"

namespace {

using e2e::ProgramResult;
using e2e::ScratchFolder;

void Tool(const ScratchFolder& bin, const std::string& name, const std::string& body) {
    bin.Write(name, "#!/bin/sh\n" + body + "\n");
    chmod(bin.File(name).c_str(), 0755);
}

TEST(SetupScript, AptRunsNoninteractiveBehindSudo) {
    ScratchFolder bin, temp;
    const std::string log = bin.File("apt.log");
    Tool(bin, "dpkg-query", "exit 1");  // nothing installed yet
    Tool(bin, "id", "echo 1000");       // not root
    // sudo keeps almost none of the caller's environment (env_reset).
    Tool(bin, "sudo", "exec env -i PATH=\"$PATH\" \"$@\"");
    Tool(bin, "apt-get", "echo \"$DEBIAN_FRONTEND|$1\" >> '" + log + "'");
    Tool(bin, "cmake", "exit 7");  // stops the script before it builds anything

    const std::string path = bin.Path() + ":" + std::getenv("PATH");
    ProgramResult result = e2e::Run("/bin/bash", {VELMORA_SOURCE_DIR "/velmora.sh", "check"},
                                    {"PATH=" + path}, temp.Path());
    EXPECT_EQ(result.exit_code, 7) << result.err;
    EXPECT_EQ(bin.Read("apt.log"), "noninteractive|update\nnoninteractive|install\n");
}

// A user without root and without sudo learns what is missing and what to do.
TEST(SetupScript, WithoutRootOrSudoItSaysWhichPackagesAreMissing) {
    ScratchFolder bin, temp;
    Tool(bin, "dpkg-query", "exit 1");
    Tool(bin, "id", "echo 1000");
    Tool(bin, "cmake", "exit 7");
    // Only these tools on the path: no sudo, whatever the machine has.
    for (const char* name : {"dirname", "grep"}) {
        const std::string real = std::string("/usr/bin/") + name;
        ASSERT_EQ(symlink(real.c_str(), bin.File(name).c_str()), 0) << name;
    }
    ProgramResult result = e2e::Run("/bin/bash", {VELMORA_SOURCE_DIR "/velmora.sh", "test"},
                                    {"PATH=" + bin.Path()}, temp.Path());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err.find("sudo: command not found"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("These packages are missing: build-essential cmake"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("libsdl2-dev"), std::string::npos);
    EXPECT_NE(result.err.find("run it as root, or install sudo"), std::string::npos) << result.err;
}

}  // namespace
