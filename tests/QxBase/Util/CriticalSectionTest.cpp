#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "QxBase/Util/CriticalSection.h"

namespace Atomic {
namespace {

// Asks from another thread, which is the only way to see whether the lock is free.
bool FreeForOtherThread(CriticalSection& lock)
{
    return std::async(std::launch::async,
                      [&lock] {
                          const CriticalSection::ScopedLock attempt(lock, CriticalSection::ScopedLock::Try);
                          return attempt.IsEntered();
                      })
        .get();
}

TEST(CriticalSectionTest, OwnerReentersAndMustLeaveAsOften)
{
    CriticalSection lock("Test CritSec");
    EXPECT_EQ(lock.GetName(), "Test CritSec");
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter());  // the owner again
    lock.Leave();
    EXPECT_FALSE(FreeForOtherThread(lock));
    lock.Leave();
    EXPECT_TRUE(FreeForOtherThread(lock));
}

TEST(CriticalSectionTest, TryingScopedLockLeavesOnlyWhatItEntered)
{
    CriticalSection lock("Test CritSec");
    {
        const CriticalSection::ScopedLock held(lock);
        // A failed try on another thread must not leave the owner's lock when it ends.
        EXPECT_FALSE(FreeForOtherThread(lock));
        EXPECT_FALSE(FreeForOtherThread(lock));
        {
            const CriticalSection::ScopedLock nested(lock, CriticalSection::ScopedLock::Try);
            EXPECT_TRUE(nested.IsEntered());
        }
        EXPECT_FALSE(FreeForOtherThread(lock));
    }
    EXPECT_TRUE(FreeForOtherThread(lock));
}

TEST(CriticalSectionTest, BlockingScopedLockWaitsForTheOwner)
{
    CriticalSection lock("Test CritSec");
    std::atomic<bool> ownerLeaving{false};
    lock.Enter();
    std::promise<bool> sawOwnerLeaving;
    std::thread waiter([&] {
        const CriticalSection::ScopedLock entered(lock);
        EXPECT_TRUE(entered.IsEntered());
        sawOwnerLeaving.set_value(ownerLeaving.load());
    });
    // Give the waiter a chance to block; correctness does not depend on it getting there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ownerLeaving = true;
    lock.Leave();
    EXPECT_TRUE(sawOwnerLeaving.get_future().get());
    waiter.join();
}

}  // namespace
}  // namespace Atomic
