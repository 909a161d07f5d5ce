/*
 * Tests the timer registry by passing tick values straight to Set, Pump and UntilDue, so that no
 * test depends on real time. Pump runs the calling thread's due timers and returns how many ran,
 * which the tests compare with the effects of the callbacks. The cases cover catching up, the wrap
 * of the count, changes made from inside a callback and timers of other threads. The last test
 * goes through the process-wide functions and an installed clock instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "platform/system/TickCount.h"
#include "platform/win/Timer.h"
#include "tests/support/ManualTickCount.h"

namespace {

using Win::TimerRegistry;

TEST(TimerTest, ATimerRunsOnlyWhenPumpedAndDue)
{
    struct Case {
        uint32_t start;
        uint32_t interval;
        // Ticks of the clock before each pump, and the runs each pump should make.
        std::vector<std::pair<uint32_t, size_t>> pumps;
    };
    // In the wrap case 0xFFFFFFC0 is 64 ticks before the wrap, so 100 ticks later is 36, or 0x24;
    // at 0x23 the timer is not yet due. An interval of 0 is due at each pump, even twice at the
    // same tick.
    const Case cases[] = {
        {0, 100, {{0, 0}, {99, 0}, {100, 1}, {150, 0}, {200, 1}}},
        // Missed intervals run once, and the next is a full interval from that pump.
        {0, 100, {{1000, 1}, {1050, 0}, {1099, 0}, {1100, 1}}},
        // Across the wrap of the tick count.
        {0xFFFFFFC0u, 100, {{0xFFFFFFFFu, 0}, {0x00000023u, 0}, {0x00000024u, 1}, {0x00000087u, 0}, {0x00000088u, 1}}},
        {500, 0, {{500, 1}, {500, 1}, {501, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " every " << c.interval);
        TimerRegistry timers;
        int runs = 0;
        timers.Set(
            c.interval, [&] { ++runs; }, c.start);
        int expected = 0;
        for (const auto& [tick, run] : c.pumps) {
            SCOPED_TRACE(tick);
            // The returned count and the callback's own counter are checked separately, so a run
            // that is reported but not made would show.
            EXPECT_EQ(timers.Pump(tick), run);
            expected += static_cast<int>(run);
            EXPECT_EQ(runs, expected);
        }
    }
}

TEST(TimerTest, TimersRunInTheOrderTheyWereSetAndKilledOnesNever)
{
    TimerRegistry timers;
    std::vector<int> order;
    const uint32_t first = timers.Set(
        10, [&] { order.push_back(1); }, 0);
    // Declared ahead of the second timer, whose callback captures it by reference; the real number
    // is filled in before the first pump.
    uint32_t third = 0;
    // The second kills the third during the pump that made both due, and sets a fourth.
    const uint32_t second = timers.Set(
        10,
        [&] {
            order.push_back(2);
            timers.Kill(third);
            timers.Set(
                0, [&] { order.push_back(4); }, 10);
        },
        0);
    third = timers.Set(
        10, [&] { order.push_back(3); }, 0);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    // Three timers are due at 10, but the third is killed before its turn. The fourth is due at
    // once, yet it was set during this pump and has to wait for the next one.
    EXPECT_EQ(timers.Pump(10), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // Already killed from the callback, so there is nothing left to kill.
    EXPECT_FALSE(timers.Kill(third));
    EXPECT_TRUE(timers.Kill(first));
    EXPECT_TRUE(timers.Kill(second));
    order.clear();
    // With the first two killed, the fourth is the one timer left to run.
    EXPECT_EQ(timers.Pump(20), 1u);
    EXPECT_EQ(order, (std::vector<int>{4}));
    EXPECT_EQ(timers.Count(), 1u);
}

TEST(TimerTest, ATimerKillingItselfFinishesItsRun)
{
    TimerRegistry timers;
    int runs = 0;
    uint32_t id = 0;
    id = timers.Set(
        5,
        [&] {
            // The callback still uses its captures after the kill, so the registry must keep the
            // function alive until the run returns.
            EXPECT_TRUE(timers.Kill(id));
            ++runs;
        },
        0);
    EXPECT_EQ(timers.Pump(5), 1u);
    EXPECT_EQ(timers.Pump(10), 0u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(timers.Count(), 0u);
}

TEST(TimerTest, OnlyTheSettingThreadRunsATimer)
{
    TimerRegistry timers;
    std::thread::id ranOn;
    int runs = 0;
    // set tells the test that the other thread's timer exists; checked lets that thread end once
    // the pumps are over.
    std::promise<void> set, checked;
    // The other thread stays alive meanwhile, so that no thread can take over its identity.
    std::thread other([&] {
        timers.Set(
            10, [&] { ++runs; }, 0);
        set.set_value();
        checked.get_future().wait();
    });
    set.get_future().wait();
    // The timer was due at 10, but it belongs to the other thread, so this pump passes it over.
    EXPECT_EQ(timers.Pump(100), 0u);
    EXPECT_EQ(runs, 0);

    std::thread owner([&] {
        timers.Set(
            10,
            [&] {
                ++runs;
                ranOn = std::this_thread::get_id();
            },
            0);
        // Both threads' timers are due by now; a count of 1 shows that the other one was left
        // alone.
        EXPECT_EQ(timers.Pump(100), 1u);
        EXPECT_EQ(ranOn, std::this_thread::get_id());
    });
    owner.join();
    checked.set_value();
    other.join();
    EXPECT_EQ(runs, 1);
}

// What a message loop waits for: the calling thread's first timer, of either kind, at the tick it
// asks at; another thread's timers and killed ones do not count.
TEST(TimerTest, TheThreadsFirstDueTimerSaysHowLongALoopMayWait)
{
    struct Timer {
        uint32_t interval;
        uint32_t start;
        bool window;
        bool killed;
    };
    struct Case {
        const char* name;
        std::vector<Timer> timers;
        uint32_t now;
        std::optional<uint32_t> expected;
    };
    // The answer is start + interval - now, and 0 once that time has passed. For the nearest of
    // two at tick 20, the timers are due at 100 and 40, which leaves 20. Across the wrap,
    // 0xFFFFFFF0 + 32 is 0x10, which is 11 ticks after 5.
    const Case cases[] = {
        {"none", {}, 100, std::nullopt},
        {"one, not yet due", {{30, 100, false, false}}, 110, 20u},
        {"one, due to the tick", {{30, 100, false, false}}, 130, 0u},
        {"one, overdue", {{30, 100, false, false}}, 400, 0u},
        {"the nearest of two", {{100, 0, false, false}, {30, 10, true, false}}, 20, 20u},
        {"a window timer alone", {{40, 0, true, false}}, 15, 25u},
        {"across the wrap of the tick count", {{32, 0xFFFFFFF0u, false, false}}, 0x00000005u, 11u},
        {"a killed one is left out", {{5, 0, false, true}, {50, 0, false, false}}, 1, 49u},
        {"only a killed one", {{5, 0, true, true}}, 1, std::nullopt},
        {"every pump", {{0, 7, false, false}}, 7, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimerRegistry timers;
        // The distinct addresses serve as window handles. The cases hold at most two timers, so
        // four slots are enough.
        int windows[4] = {};
        for (size_t i = 0; i < c.timers.size(); ++i) {
            const Timer& timer = c.timers[i];
            if (timer.window) {
                timers.SetWindowTimer(&windows[i], 1, timer.interval, std::this_thread::get_id(), timer.start);
                if (timer.killed)
                    timers.KillWindowTimer(&windows[i], 1);
            } else {
                const uint32_t id = timers.Set(
                    timer.interval, [] {}, timer.start);
                if (timer.killed)
                    timers.Kill(id);
            }
        }
        // A timer of another thread, due at once, changes nothing.
        std::thread([&timers] {
            timers.Set(
                0, [] {}, 0);
        }).join();
        EXPECT_EQ(timers.UntilDue(c.now), c.expected);
    }
}

TEST(TimerTest, TheProcessTimersFollowTheInstalledClock)
{
    // Starts 6 ticks before the wrap, so the 100 tick interval runs across it.
    TestSupport::ManualTickCount clock(0xFFFFFFFAu);
    const Win::ScopedTickClock installed(clock);
    int runs = 0;
    const uint32_t id = Win::SetTimer(100, [&] { ++runs; });
    EXPECT_EQ(Win::PumpTimers(), 0u);
    clock.Advance(99);
    EXPECT_EQ(Win::PumpTimers(), 0u);
    clock.Advance(1);
    EXPECT_EQ(Win::PumpTimers(), 1u);
    EXPECT_TRUE(Win::KillTimer(id));
    clock.Advance(1000);
    EXPECT_EQ(Win::PumpTimers(), 0u);
    EXPECT_EQ(runs, 1);
}

}  // namespace
