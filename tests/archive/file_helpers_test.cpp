/*
 * Reads files of a temporary folder through Windows-style paths, all in one test because the last
 * read size carries over from call to call.
 */
#include "archive/file_helpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string WindowsForm(const std::string& posix) {
    // "/tmp/a" becomes "Z:\tmp\a".
    std::string out = "Z:";
    for (char c : posix) out += c == '/' ? '\\' : c;
    return out;
}

TEST(FileHelpers, ReadWholeFile) {
    char pattern[] = "/tmp/velmora_file_helpers_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    // The explicit length keeps the NUL and the b after it.
    std::ofstream(root + "/Cfg.cfg", std::ios::binary) << std::string("a\0b", 3);
    std::ofstream(root + "/empty.sav", std::ios::binary);
    fs::create_directories(root + "/folder");

    auto data = ReadWholeFile(WindowsForm(root + "/cfg.cfg"));  // letter case ignored
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(GetLastReadSize(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), 3), std::string("a\0b", 3));
    EXPECT_EQ(FileExists(WindowsForm(root + "/CFG.CFG")), 1);

    data = ReadWholeFile(WindowsForm(root + "/empty.sav"));
    // An empty file gives a non-null buffer with size 0, which sets it apart from a file that
    // cannot be read.
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(GetLastReadSize(), 0u);

    // A folder counts as no file, for reading and for existence.
    for (const char* missing : {"/missing.sav", "/folder"}) {
        EXPECT_EQ(ReadWholeFile(WindowsForm(root + missing)), nullptr) << missing;
        EXPECT_EQ(FileExists(WindowsForm(root + missing)), 0) << missing;
    }
    EXPECT_EQ(GetLastReadSize(), 0u);  // unchanged by files that did not open
    fs::remove_all(root);
}

}  // namespace
