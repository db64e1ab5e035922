// A save survives being killed: a child process saves a game and cfg.cfg in a loop and is
// killed with SIGKILL at random moments; after every kill both files load whole, holding either
// the last generation the child finished or the one it was writing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/host_seam_files.h"
#include "save/safe_file_write.h"
#include "save/save_context.h"
#include "save/system_data.h"
#include "script/script_tables.h"
#include "temp_folder.h"

namespace {

constexpr int kKills = 250;
constexpr char kSaveName[] = "save_000.sav";
constexpr char kGenerationSetting[] = "KillTestGeneration";

// Every word of a generation differs from the same word of any other, so a file mixing two
// generations cannot pass for one.
std::int32_t Word(std::int32_t generation, int i) {
    std::uint64_t x = (static_cast<std::uint64_t>(generation) << 32) ^ static_cast<unsigned>(i);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::int32_t>(x ^ (x >> 31));
}

[[noreturn]] void SaveForever(std::int32_t generation, int done) {
    for (;; ++generation) {
        std::int32_t* vars = CurrentSaveContext().GameVariables();
        vars[0] = generation;
        for (int i = 1; i < GameVariableCount(); ++i) vars[i] = Word(generation, i);
        *GetConfigInt(kGenerationSetting, 0) = generation;
        if (SaveGame(kSaveName) != 0 || SaveSystemData(kSystemDataFile) != 0) _exit(3);
        if (write(done, &generation, sizeof generation) != sizeof generation) _exit(4);
    }
}

class KillSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SetHostExecutableFolder(folder_.Posix());
        SetGameVariableCount(512);
        LoadSystemData();
    }
    void TearDown() override {
        ReleaseSystemData();
        platform::SetHostExecutableFolder("");
    }

    // The generation the save holds, -1 when there is none; a save that does not load whole
    // fails the test.
    std::int32_t SavedGeneration() {
        if (!std::filesystem::exists(folder_.PosixFile(kSaveName))) return -1;
        EXPECT_EQ(LoadGameIntoOther(kSaveName), 0);
        const std::int32_t* vars = OtherSaveContext().GameVariables();
        for (int i = 1; i < GameVariableCount(); ++i) {
            if (vars[i] != Word(vars[0], i)) {
                ADD_FAILURE() << "save of generation " << vars[0] << " is mixed at word " << i;
                break;
            }
        }
        return vars[0];
    }
    std::int32_t ConfigGeneration() {
        if (!std::filesystem::exists(folder_.PosixFile(kSystemDataFile))) return -1;
        EXPECT_EQ(ReadSystemData(kSystemDataFile), 0);
        return *GetConfigInt(kGenerationSetting, -1);
    }

    store_test::TempFolder folder_;
};

TEST_F(KillSaveTest, EveryKillLeavesTheLastSaveOrTheNewOneWhole) {
    std::mt19937 random(26);
    std::uniform_int_distribution<int> delay_us(0, 12000);
    std::int32_t held[2] = {-1, -1};  // what the save and cfg.cfg held at the last look
    int mid_write = 0;
    for (int kill_number = 0; kill_number < kKills; ++kill_number) {
        const std::int32_t start = std::max(held[0], held[1]) + 1;
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(done[0]);
            SaveForever(start, done[1]);
        }
        close(done[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
        std::int32_t finished = -1;  // the last generation written whole in this round
        std::int32_t generation = 0;
        while (read(done[0], &generation, sizeof generation) == sizeof generation) {
            finished = generation;
        }
        close(done[0]);
        for (const char* name : {kSaveName, kSystemDataFile}) {
            if (std::filesystem::exists(SafeWriteTemporaryPath(folder_.PosixFile(name)))) {
                ++mid_write;
                break;
            }
        }

        SCOPED_TRACE("kill " + std::to_string(kill_number));
        const std::int32_t now[2] = {SavedGeneration(), ConfigGeneration()};
        for (int file = 0; file < 2; ++file) {
            // The one being written when the kill came may be whole already, never half.
            const bool expected = finished >= 0 ? now[file] == finished || now[file] == finished + 1
                                                : now[file] == held[file] || now[file] == start;
            EXPECT_TRUE(expected) << (file == 0 ? "save" : "cfg.cfg") << " holds " << now[file]
                                  << ", held " << held[file] << ", this round began at " << start
                                  << " and finished " << finished;
            held[file] = now[file];
        }
        if (HasFailure()) break;
    }
    std::printf("%d kills, %d generations saved, %d kills in the middle of a write\n", kKills,
                std::max(held[0], held[1]) + 1, mid_write);
    EXPECT_GT(held[0], 0);
}

}  // namespace
