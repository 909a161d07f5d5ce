/*
 * Drives the timer queue with a manual clock, so that due times are reached by advancing it and
 * not by sleeping. Callbacks run on a worker thread, so the first test flushes the queue after
 * each advance before it counts calls. The second holds a callback open with two events while
 * another thread deletes its timer, and the last provokes a refusal with a capacity of zero.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/system/Event.h"
#include "platform/system/LastError.h"
#include "platform/system/TickCount.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"

namespace {

using namespace Win;

void Count(void* parameter, bool)
{
    static_cast<std::atomic<int>*>(parameter)->fetch_add(1);
}

TEST(TimerQueueTest, ATimerRunsOnTheWorkerWhenDueAndThenEveryPeriod)
{
    struct Case {
        uint32_t due;
        uint32_t period;
        // Milliseconds to move the clock before each flush, and the calls expected by then.
        std::vector<std::pair<uint32_t, int>> steps;
    };
    const Case cases[] = {
        {100, 100, {{99, 0}, {1, 1}, {99, 1}, {1, 2}, {0, 2}}},
        {50, 0, {{50, 1}, {1000, 1}}},
        // A late worker runs a timer once and counts the next period from then.
        {10, 20, {{500, 1}, {19, 1}, {1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.due << "/" << c.period);
        // Starts 16 ticks before the wrap, so each case crosses it on its first advance.
        TestSupport::ManualTickCount clock(0xFFFFFFF0u);
        const ScopedTickClock installed(clock);
        std::atomic<int> calls{0};
        TimerQueueTimer timer = CreateTimerQueueTimer(&Count, &calls, c.due, c.period);
        ASSERT_NE(timer, nullptr);
        for (const auto& [advance, expected] : c.steps) {
            clock.Advance(advance);
            FlushTimerQueue();
            EXPECT_EQ(calls.load(), expected);
        }
        // A timer without a period is gone once it has run, so deleting it answers false; a
        // periodic one is still queued.
        EXPECT_EQ(DeleteTimerQueueTimer(timer, DeleteWait::ForCallbacks), c.period != 0);
    }
    EXPECT_EQ(CountTimerQueueTimers(), 0u);
}

struct Slow {
    Event entered;
    Event release;
    std::atomic<bool> finished{false};
};

void RunSlowly(void* parameter, bool)
{
    auto* slow = static_cast<Slow*>(parameter);
    slow->entered.Set();
    slow->release.Wait();
    slow->finished.store(true);
}

TEST(TimerQueueTest, DeletingWithWaitReturnsOnlyAfterTheRunningCallback)
{
    TestSupport::ManualTickCount clock(0);
    const ScopedTickClock installed(clock);
    Slow slow;
    TimerQueueTimer timer = CreateTimerQueueTimer(&RunSlowly, &slow, 10, 10);
    clock.Advance(10);
    // Without this wait the delete could come before the callback has started, and would have
    // nothing to wait for.
    slow.entered.Wait();
    std::atomic<bool> deleted{false};
    std::thread deleter([&] {
        EXPECT_TRUE(DeleteTimerQueueTimer(timer, DeleteWait::ForCallbacks));
        deleted.store(true);
        // The callback stores finished as its last step, so true here shows that the delete
        // outlasted it.
        EXPECT_TRUE(slow.finished.load());
    });
    // The deleter waits as long as the callback runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(deleted.load());
    slow.release.Set();
    deleter.join();
    EXPECT_TRUE(deleted.load());
    EXPECT_FALSE(DeleteTimerQueueTimer(timer, DeleteWait::None));
}

TEST(TimerQueueTest, AFullQueueRefusesANewTimer)
{
    // The capacity outlives this test, so the old value is kept and put back at the end.
    const size_t previous = SetTimerQueueCapacity(0);
    std::atomic<int> calls{0};
    SetLastError(0);
    EXPECT_EQ(CreateTimerQueueTimer(&Count, &calls, 10, 10), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    SetTimerQueueCapacity(previous);
}

}  // namespace
