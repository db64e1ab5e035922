/*
 * Exercises the Win32 synchronisation and time calls: critical sections, events, threads, named
 * mutexes and the millisecond clock. Waits that should fail use a timeout of a few milliseconds,
 * while a wait on a thread that is sure to end uses INFINITE. Named mutexes are backed by lock
 * files, so their fixture points the lock folder at a temporary directory. The clock can be
 * virtual or real for the whole process, and its test leaves it real.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/host_seam.h"
#include "platform/win_error.h"
#include "platform/win_sync.h"
#include "platform/win_time.h"

namespace {

TEST(KernelSync, CriticalSectionIsRecursive) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    // Entering twice on one thread would hang here if the lock were not recursive; each entry has
    // its own leave.
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
    EXPECT_EQ(section.lock, nullptr);
}

TEST(KernelSync, AutoResetEventStaysSetUntilOneWait) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 1), WAIT_TIMEOUT);
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 1), WAIT_OBJECT_0);
    // The successful wait before this one used up the signal.
    EXPECT_EQ(WaitForSingleObject(event, 1), WAIT_TIMEOUT);
    SetEvent(event);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 1), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
    // A closed handle is recognised as such: closing, waiting and setting all report failure.
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(WaitForSingleObject(event, 1), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(event));
}

TEST(KernelSync, ManualResetEventReleasesEveryWait) {
    // Created as manual-reset and already set, so no wait consumes it.
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 1), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 1), WAIT_OBJECT_0);
    CloseHandle(event);
}

// Lives on the test's stack, so the thread has to finish before the test returns. The id is atomic
// because two threads touch it.
struct ThreadArgs {
    HANDLE event;
    std::atomic<DWORD> thread_id{0};
};

unsigned WaitThenReturn(void* argument) {
    auto* args = static_cast<ThreadArgs*>(argument);
    args->thread_id = GetCurrentThreadId();
    WaitForSingleObject(args->event, INFINITE);
    return 42;
}

TEST(KernelSync, ThreadWaitJoinsAndKeepsTheExitCode) {
    ThreadArgs args;
    args.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    unsigned id = 0;
    auto thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WaitThenReturn, &args, 0, &id));
    ASSERT_NE(thread, nullptr);
    // The thread is blocked on the event, so this times out and the exit code reads STILL_ACTIVE.
    // SetEvent then lets it return 42.
    EXPECT_EQ(WaitForSingleObject(thread, 5), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    SetEvent(args.event);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    // Read only after the wait has joined the thread, when the id has certainly been stored.
    EXPECT_NE(args.thread_id.load(), GetCurrentThreadId());
    EXPECT_EQ(args.thread_id.load(), id);
    CloseHandle(thread);
    CloseHandle(args.event);
}

class NamedMutexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/velmora_mutex_XXXXXX";
        // mkdtemp writes the final name over the X's in the array, so the path is copied only
        // afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        platform::host::SetLockFolder(folder_);
    }
    void TearDown() override {
        platform::host::SetLockFolder("");
        std::system(("rm -rf " + folder_).c_str());
    }
    std::string folder_;
};

TEST_F(NamedMutexTest, SecondHolderIsRefusedUntilRelease) {
    HANDLE first = CreateMutexA(nullptr, TRUE, "VelmoraInstance");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(access((folder_ + "/VelmoraInstance.lock").c_str(), F_OK), 0);

    // A taken name still gives a valid handle; only the last error tells the caller that it does
    // not own the mutex. Releasing through that handle fails and leaves the first owner's hold in
    // place.
    HANDLE second = CreateMutexA(nullptr, TRUE, "VelmoraInstance");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(ReleaseMutex(second));
    CloseHandle(second);

    // The slash would be a folder separator in a file name, yet such a name must work too.
    HANDLE other = CreateMutexA(nullptr, TRUE, "Other/Name");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(other);

    EXPECT_TRUE(ReleaseMutex(first));
    // first is still open here, so it is the release, not the closing of the handle, that frees
    // the name.
    HANDLE third = CreateMutexA(nullptr, TRUE, "VelmoraInstance");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(third);
    CloseHandle(first);
}

TEST(Clock, VirtualClockMovesOnlyBySleep) {
    platform::host::UseVirtualClock(0xFFFFFFF0u);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10.
    Sleep(0x20);
    EXPECT_EQ(timeGetTime(), 0x10u);  // wraps at 2^32
    platform::host::UseRealClock();
    DWORD before = timeGetTime();
    Sleep(5);
    // Unsigned subtraction gives the right elapsed time even across a wrap.
    EXPECT_GE(timeGetTime() - before, 5u);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    // Each begin allows one end; a second has nothing to match.
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);
}

}  // namespace
