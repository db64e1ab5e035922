// Runs the built adfpack on files in a private folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "shell_command.h"

namespace {

namespace fs = std::filesystem;

// Drives the built adfpack through a shell and checks its pack, list and extract commands by exit
// status, by the listing text and by the bytes that come back. A test fills its own fresh folder
// with Put, starts the tool with Run, which changes into that folder first so that bare file names
// work, and reads results with Get. TearDown removes the folder, so no archive is carried from one
// test to the next.
class AdfpackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/velmora_adfpack_XXXXXX";
        // mkdtemp writes the real name over the six X characters, so the pattern has to be a
        // writable array, and root_ may copy it only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const {
        // A file that cannot be opened reads as an empty string, which is why callers assert the
        // exit status of extract first.
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Exit status and standard output of adfpack with the given arguments (run in the folder).
    int Run(const std::string& arguments, std::string* output = nullptr) const {
        // The arguments go to the shell unquoted, so it splits them into words and eats
        // backslashes; a caller quotes or doubles what must arrive intact.
        const std::string command =
            "cd '" + root_ + "' && '" VELMORA_BIN_DIR "/adfpack' " + arguments + " 2>/dev/null";
        std::string text;
        const int status = tool_tests::RunShell(command, &text);
        if (output != nullptr) *output = text;
        return status;
    }

    std::string root_;
};

// The fixed seed gives the same bytes on every run, so the sizes expected in the listings can be
// constants.
std::string Noise(std::size_t size) {
    std::mt19937 random(3);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(random());
    return out;
}

TEST_F(AdfpackTest, RoundTripsAnySetOfFiles) {
    std::string script;
    for (int i = 0; i < 500; ++i) script += "text " + std::to_string(i % 9) + "\n";
    const std::pair<std::string, std::string> files[] = {
        {"script.txt", script},  {"noise.bin", Noise(5000)},
        {"tiny.bin", "ab"},      {"zeros.bin", std::string(10000, '\0')},
        {"背景.png", "picture"},
    };
    for (const auto& [name, bytes] : files) Put(name, bytes);

    // Both passes write the same out.adf, so the listing checked after the loop is that of the
    // archive made with --pack-entries.
    for (const char* flags : {"", "--pack-dir --pack-entries"}) {
        ASSERT_EQ(
            Run(std::string("pack out.adf ") + flags +
                " script.txt noise.bin tiny.bin zeros.bin 背景.png sub\\\\named.bin=tiny.bin"),
            0)
            << flags;
        for (const auto& [name, bytes] : files) {
            ASSERT_EQ(Run("extract out.adf '" + name + "' back.bin"), 0) << name << flags;
            EXPECT_EQ(Get("back.bin"), bytes) << name << flags;
        }
        ASSERT_EQ(Run("extract out.adf 'sub\\named.bin' back.bin"), 0);
        EXPECT_EQ(Get("back.bin"), "ab");
    }

    std::string listing;
    ASSERT_EQ(Run("list out.adf", &listing), 0);
    // Six lines: the five files and tiny.bin again under its second name.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 6);
    EXPECT_NE(listing.find("noise.bin\t5000\t5000\tstored\n"), std::string::npos);
    EXPECT_NE(listing.find("背景.png\t7\t7\tstored\n"), std::string::npos);
    EXPECT_NE(listing.find("sub\\named.bin\t2\t2\tstored\n"), std::string::npos);
}

TEST_F(AdfpackTest, ListShowsSizesAndPacking) {
    Put("runs.bin", std::string(4000, 'r'));
    Put("noise.bin", Noise(100));
    ASSERT_EQ(Run("pack out.adf --pack-entries runs.bin Noise.BIN=noise.bin"), 0);
    std::string listing;
    ASSERT_EQ(Run("list out.adf", &listing), 0);
    // tab is the second tab of the first line, at index 13 after "runs.bin\t4000"; the stored size
    // runs from there to the third tab.
    const std::size_t tab = listing.find('\t', listing.find('\t') + 1);
    const std::string runs_stored = listing.substr(tab + 1, listing.find('\t', tab + 1) - tab - 1);
    EXPECT_LT(std::stoul(runs_stored), 500u);  // LZSS packs at most about 8.5 to 1
    EXPECT_EQ(listing,
              "runs.bin\t4000\t" + runs_stored + "\tpacked\nNoise.BIN\t100\t100\tstored\n");
}

TEST_F(AdfpackTest, RefusesBadUse) {
    Put("a.bin", "a");
    Put("junk.adf", "not an archive at all, just text");
    // A valid archive has to exist first, so that the extract cases below ask for a wrong name in
    // a real archive.
    ASSERT_EQ(Run("pack out.adf a.bin"), 0);
    EXPECT_NE(Run(""), 0);
    EXPECT_NE(Run("pack out.adf missing.bin"), 0);
    EXPECT_NE(Run("list junk.adf"), 0);
    EXPECT_NE(Run("list missing.adf"), 0);
    EXPECT_NE(Run("extract out.adf nothing.bin back.bin"), 0);
    EXPECT_NE(Run("extract out.adf A.BIN back.bin"), 0);  // names match exactly
    EXPECT_NE(Run("unpack out.adf"), 0);
}

// The engine reads only the first entry of a name: a second one would be dead weight.
TEST_F(AdfpackTest, RefusesANameGivenTwice) {
    Put("a.bin", "a");
    Put("b.bin", "b");
    EXPECT_EQ(Run("pack out.adf a.bin same.bin=a.bin same.bin=b.bin"), 1);
    EXPECT_EQ(Run("pack two.adf a.bin sub/a.bin=b.bin"), 0);  // another name
    EXPECT_EQ(Run("pack case.adf a.bin A.bin=b.bin"), 0);     // names match exactly
    EXPECT_FALSE(std::ifstream(Path("out.adf")).good());
}

}  // namespace
