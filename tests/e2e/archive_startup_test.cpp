// Start-up mounts the game folder's archives: a valid set lets frames run; a malformed archive
// or none at all ends start-up with the archive error and its code in the close box.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* what;
    // Packed in this order; an empty list leaves the game folder without archives.
    std::vector<std::pair<std::string, bool>> archives;  // file name, damaged magic
    // Compared as text with the code printed after the error message.
    const char* expected_code;                           // null: start-up goes on
};

// Standard output of a shell command.
std::string Output(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    // The empty text then fails the caller's searches for expected output, so a pipe that cannot
    // be opened does not pass unnoticed.
    if (pipe == nullptr) return {};
    std::string text;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    // The exit status is dropped; the test judges a run by its output alone.
    pclose(pipe);
    return text;
}

TEST(ArchiveStartup, MountingGatesStartUp) {
    const Case cases[] = {
        {"one valid archive", {{"data.adf", false}}, nullptr},
        {"two valid archives", {{"a.adf", false}, {"B.ADF", false}}, nullptr},
        {"a damaged archive after a valid one", {{"a.adf", false}, {"b.adf", true}}, "4"},
        {"no archive", {}, "-1"},
    };
    for (const Case& c : cases) {
        // mkdtemp writes the final name into this array, so it has to be writable and made afresh
        // for each case.
        char pattern[] = "/tmp/velmora_startup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string folder = pattern;
        std::ofstream(folder + "/readme.txt") << "hi";
        for (const auto& [name, damaged] : c.archives) {
            const std::string path = folder + "/" + name;
            ASSERT_EQ(std::system(("'" VELMORA_BIN_DIR "/adfpack' pack '" + path + "' '" + folder +
                                   "/readme.txt'")
                                      .c_str()),
                      0);
            // Opening for both reading and writing keeps the contents, so only the first byte
            // changes. An output stream alone would empty the file and test a different error.
            if (damaged) std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << 'X';
        }
        // The file was only needed as something to pack; the run should find nothing but the
        // archives.
        fs::remove(folder + "/readme.txt");
        const std::string output = Output("'" VELMORA_BIN_DIR "/velmora-replay' --game '" + folder +
                                          "' --frames 30 2>/dev/null");
        fs::remove_all(folder);
        if (c.expected_code == nullptr) {
            EXPECT_NE(output.find("frames: 30"), std::string::npos) << c.what << "\n" << output;
            EXPECT_EQ(output.find("fatal error"), std::string::npos) << c.what << "\n" << output;
        } else {
            // The line break after the code is part of the search, so an expected 4 does not match
            // a code such as 40.
            EXPECT_NE(output.find("fatal error: アーカイブファイルの初期化に失敗しました\n"
                                  "error code: " +
                                  std::string(c.expected_code) + "\n"),
                      std::string::npos)
                << c.what << "\n"
                << output;
            // The error has to come before the first frame, not during the run.
            EXPECT_NE(output.find("frames: 0"), std::string::npos) << c.what;
        }
    }
}

}  // namespace
