/*
 * Checks that log entries are held in memory and reach log.txt only when the log object is
 * destroyed. Each test points the host's executable folder at a fresh temporary directory, runs
 * the log there and compares the whole file.
 */
#include "frame/text_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host_seam_files.h"

namespace {

class TextLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/velmora_log_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        platform::SetHostExecutableFolder(folder_);
    }
    void TearDown() override {
        platform::SetHostExecutableFolder("");
        std::filesystem::remove_all(folder_);
    }
    std::string LogText() const {
        std::ifstream in(folder_ + "/log.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool LogExists() const { return std::filesystem::exists(folder_ + "/log.txt"); }

    std::string folder_;
};

TEST_F(TextLogTest, EntriesAreWrittenBetweenRulesWhenTheLogEnds) {
    const std::string rule(60, '-');
    {
        TextLog log;
        log.Add("first entry");
        log.Add("second\nentry");
    }
    EXPECT_EQ(LogText(), rule + "\nfirst entry\n" + rule + "\nsecond\nentry\n" + rule + "\n");
}

TEST_F(TextLogTest, AnEmptyLogWritesNothingAndDeletingAMissingFileIsFine) {
    { TextLog log; }
    // With no entries not even a rule is written, so the file never appears.
    EXPECT_FALSE(LogExists());
    TextLog::DeleteLogFile();
    std::ofstream(folder_ + "/log.txt") << "stale";
    TextLog::DeleteLogFile();
    EXPECT_FALSE(LogExists());
    EXPECT_NE(GetLog(), nullptr);
    EXPECT_EQ(GetLog(), GetLog());
}

// The log is a static object: it ends after the base directory's string may have gone.
TEST_F(TextLogTest, TheGamesLogIsWrittenAtProcessExit) {
    // The statement runs in a child process, where std::exit destroys the static log. The file
    // lands in the folder both processes share, so the parent can read it afterwards.
    EXPECT_EXIT(
        {
            TextLog::DeleteLogFile();
            GetLog()->Add("written at exit");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string rule(60, '-');
    EXPECT_EQ(LogText(), rule + "\nwritten at exit\n" + rule + "\n");
}

}  // namespace
