/*
 * Exercises the locking, signalling and lifetime helpers, with real threads where the behaviour
 * depends on them. The lock tests check nesting depth and ownership first, then mutual exclusion,
 * then the scoped guard built on the same lock. The remaining tests cover event waits, lazy
 * creation of a shared object and counted COM initialisation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "frame/com_init_guard.h"
#include "frame/critical_section.h"
#include "frame/event.h"
#include "frame/scoped_lock.h"
#include "frame/singleton_holder.h"

namespace {

TEST(CriticalSectionTest, RecursiveWithOwnerAndCount) {
    CriticalSection lock;
    EXPECT_EQ(lock.IsOwner(), 0);
    // Lock returns the new nesting depth, so every Lock needs its own Unlock before the section is
    // free.
    EXPECT_EQ(lock.Lock(), 1);
    EXPECT_EQ(lock.Lock(), 2);
    EXPECT_EQ(lock.IsOwner(), 1);
    int other_owner = -1;
    // Ownership belongs to the calling thread: another thread gets 0 even while the section is
    // held. The join makes other_owner ready to read.
    std::thread([&] { other_owner = lock.IsOwner(); }).join();
    EXPECT_EQ(other_owner, 0);
    lock.Unlock();
    EXPECT_EQ(lock.IsOwner(), 1);
    lock.Unlock();
    EXPECT_EQ(lock.IsOwner(), 0);
    EXPECT_EQ(lock.Count(), 0);
}

TEST(CriticalSectionTest, ExcludesOtherThreads) {
    CriticalSection lock;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                ScopedLock guard(&lock);
                // A plain int on purpose: if the lock let two threads in, increments could be lost
                // and the total fall short of 4 * 10000.
                ++counter;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, 40000);
}

TEST(ScopedLockTest, ReleasesExactlyWhatItTook) {
    CriticalSection lock;
    {
        ScopedLock guard(&lock);
        guard.Lock();
        EXPECT_EQ(lock.Count(), 2);
        guard.Unlock();
        guard.Unlock();
        // The guard keeps its own count, one from its constructor and one from Lock, so a third
        // Unlock must not reach the section.
        guard.Unlock();  // nothing left to release
        EXPECT_EQ(lock.Count(), 0);
        guard.Lock();
        // Leaves the scope two levels deep; the destructor has to release both.
        guard.Lock();
    }
    EXPECT_EQ(lock.Count(), 0);
    EXPECT_EQ(lock.IsOwner(), 0);
}

TEST(EventTest, WaitResults) {
    Event event;
    // Wait returns 1 when the time runs out and 0 when the event was set.
    EXPECT_EQ(event.Wait(5), 1);
    event.Set();
    EXPECT_EQ(event.Wait(5), 0);
    EXPECT_EQ(event.Wait(5), 1);  // auto-reset
    event.Set();
    event.Reset();
    EXPECT_EQ(event.Wait(5), 1);
}

TEST(EventTest, WaitOfZeroBlocksUntilSet) {
    Event event;
    std::atomic<bool> set{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Stored before Set, so seeing it true after Wait shows that a timeout of 0 waited for the
        // signal instead of polling.
        set = true;
        event.Set();
    });
    EXPECT_EQ(event.Wait(0), 0);
    EXPECT_TRUE(set);
    setter.join();
}

struct Counted {
    static std::atomic<int> made;
    Counted() {
        ++made;
        // The slow constructor widens the window in which several threads could each find no
        // object and build one.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    virtual ~Counted() { --made; }
};
std::atomic<int> Counted::made{0};

TEST(SingletonHolderTest, ConcurrentFirstUsersGetOneObject) {
    {
        SingletonHolder<Counted> holder;
        Counted* seen[4] = {};
        std::vector<std::thread> threads;
        for (auto& slot : seen) threads.emplace_back([&holder, &slot] { slot = holder.Get(); });
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(Counted::made, 1);
        for (Counted* p : seen) EXPECT_EQ(p, seen[0]);
        holder.Release();
        EXPECT_EQ(Counted::made, 0);
        // Get after Release builds a new object, which the holder must delete at the end of this
        // scope.
        EXPECT_NE(holder.Get(), nullptr);
    }
    EXPECT_EQ(Counted::made, 0);  // deleted with the holder
}

TEST(ComInitGuardTest, CountsAndReleasesOnlyWhatItInitialised) {
    ComInitGuard::Release();  // never initialised: nothing happens
    EXPECT_EQ(CoUninitializeCounted(), 0u);
    EXPECT_EQ(CoInitializeCounted(), 0);
    // Initialising returns the count before the call, uninitialising the count left after it,
    // which stays at 0.
    EXPECT_EQ(CoInitializeCounted(), 1);
    EXPECT_EQ(CoUninitializeCounted(), 1u);
    EXPECT_EQ(CoUninitializeCounted(), 0u);
    EXPECT_EQ(ComInitGuard::Init(), 1);
    EXPECT_TRUE(ComInitGuard::IsInitialised());
    ComInitGuard::Release();
    EXPECT_EQ(CoUninitializeCounted(), 0u);
}

}  // namespace
