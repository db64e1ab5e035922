/*
 * Saves a new image over an existing one and stops the writer partway, checking that the earlier
 * file stays byte for byte the same. A hook called at each step of the write does the stopping: it
 * either kills a forked child or returns false so that the save fails. The hook and its kill point
 * are process-wide, so the kill point is set before the fork and the child inherits it.
 */
#include "save/safe_file_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "save/chunk_store.h"
#include "store_image_reader.h"
#include "temp_folder.h"

namespace {

using store_test::Bytes;
using store_test::ReadFileBytes;
using store_test::TempFolder;

// Random bytes do not pack, so the image is large enough to be written in several pieces.
void FillStore(ChunkStore* store, unsigned seed, std::uint32_t size) {
    // A fixed seed repeats the same bytes on every run, while the seeds 1 and 2 keep the old and
    // new contents apart.
    std::mt19937 random(seed);
    std::uint8_t* data = store->GetOrCreateBlock("data", size);
    for (std::uint32_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(random());
}

// Where the child kills itself: the step, and for kWrote the piece count reached.
SafeWriteStep g_killStep;
std::uint32_t g_killAtBytes;

// The byte total is compared with >=, so the kill comes at the first report that reaches the
// limit, even if no report matches it exactly. SIGKILL cannot be caught, so no cleanup runs in the
// child.
bool KillHere(SafeWriteStep step, std::uint32_t bytes) {
    if (step == g_killStep && (step != SafeWriteStep::kWrote || bytes >= g_killAtBytes)) {
        raise(SIGKILL);
    }
    return true;
}

bool FailAfterFirstPiece(SafeWriteStep step, std::uint32_t) {
    return step != SafeWriteStep::kWrote;
}

class SafeFileWriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = folder.EngineFile("save_001.sav");
        ChunkStore old;
        old.SetProgramKey();
        FillStore(&old, 1, 20000);
        ASSERT_EQ(old.SaveFile(path), kStoreOk);
        previous = ReadFileBytes(folder.PosixFile("save_001.sav"));
        ASSERT_GT(previous.size(), 20000u);
        next.SetProgramKey();
        FillStore(&next, 2, 3 * kSafeWritePiece);
        // Built here only to learn the size of the whole image, which the kill after the last byte
        // needs.
        ASSERT_EQ(next.Build(&nextSize), kStoreOk);
        next.FreeImage();
    }
    // A hook left in place would also act on the save that SetUp makes for the next test.
    void TearDown() override { SetSafeWriteHook(nullptr); }

    TempFolder folder;
    std::string path;
    Bytes previous;
    ChunkStore next;
    std::uint32_t nextSize = 0;
};

TEST_F(SafeFileWriteTest, KilledWhileSavingLeavesThePreviousFileWhole) {
    struct Point {
        const char* what;
        SafeWriteStep step;
        std::uint32_t bytes;
    };
    const Point points[] = {
        {"temporary file created", SafeWriteStep::kCreated, 0},
        {"first piece written", SafeWriteStep::kWrote, kSafeWritePiece},
        {"two pieces written", SafeWriteStep::kWrote, 2 * kSafeWritePiece},
        {"every byte written", SafeWriteStep::kWrote, 0xFFFFFFFFu},
        {"flushed, not yet renamed", SafeWriteStep::kFlushed, 0},
    };
    for (const Point& point : points) {
        g_killStep = point.step;
        // 0xFFFFFFFF marks "the whole image" and is swapped for its real size. Used as it stands,
        // the limit would not be reached, the child would exit with 0 and the signal check below
        // would fail.
        g_killAtBytes = point.bytes == 0xFFFFFFFFu ? nextSize : point.bytes;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set after the fork, so only the child has the hook and the parent's final save runs
            // to its end.
            SetSafeWriteHook(KillHere);
            next.SaveFile(path);
            _exit(0);  // not reached: the hook kills the child first
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << point.what;
        EXPECT_EQ(ReadFileBytes(folder.PosixFile("save_001.sav")), previous) << point.what;

        ChunkStore check;
        check.SetProgramKey();
        EXPECT_EQ(check.LoadFile(path), kStoreOk) << point.what;
    }

    // A save after all those deaths replaces the file, stale temporary file and all.
    ASSERT_EQ(next.SaveFile(path), kStoreOk);
    ChunkStore check;
    check.SetProgramKey();
    ASSERT_EQ(check.LoadFile(path), kStoreOk);
    EXPECT_EQ(check.FindLooseBlock("data")->DataSize(), 3 * kSafeWritePiece);
    EXPECT_FALSE(std::filesystem::exists(folder.PosixFile("save_001.sav.tmp")));
}

TEST_F(SafeFileWriteTest, FailedWriteReportsFourAndKeepsThePreviousFile) {
    SetSafeWriteHook(FailAfterFirstPiece);
    EXPECT_EQ(next.SaveFile(path), kStoreBadImage);
    EXPECT_EQ(ReadFileBytes(folder.PosixFile("save_001.sav")), previous);
    // Unlike a killed child, a process that survives the failure has to remove its temporary file
    // itself.
    EXPECT_FALSE(std::filesystem::exists(folder.PosixFile("save_001.sav.tmp")));
}

TEST_F(SafeFileWriteTest, UncreatableFileReportsTwo) {
    EXPECT_EQ(next.SaveFile(folder.EngineFile("missing_folder\\save_002.sav")), kStoreCannotOpen);
    // A folder standing where the file should be cannot be replaced.
    std::filesystem::create_directory(folder.PosixFile("save_003.sav"));
    // Here the folder exists but the target name is taken by a directory, and the result is the
    // same code as for a missing folder.
    EXPECT_EQ(next.SaveFile(folder.EngineFile("save_003.sav")), kStoreCannotOpen);
    EXPECT_TRUE(std::filesystem::is_directory(folder.PosixFile("save_003.sav")));
    EXPECT_FALSE(std::filesystem::exists(folder.PosixFile("save_003.sav.tmp")));
}

}  // namespace
