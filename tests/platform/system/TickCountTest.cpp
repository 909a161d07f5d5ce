#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/system/TickCount.h"
#include "tests/support/ManualTickCount.h"

namespace {

TEST(TickCountTest, AWindowHoldsAcrossTheWrapOfTheCount)
{
    struct Case {
        uint32_t stamp;
        uint32_t now;
        uint32_t window;
        bool within;
    };
    const Case cases[] = {
        {1000, 1000, 2500, true},
        {1000, 3499, 2500, true},
        {1000, 3500, 2500, false},
        // Stamped just before the wrap: `now < stamp + window` would overflow and answer false.
        {0xFFFFFF00u, 0xFFFFFFFFu, 2500, true},
        {0xFFFFFF00u, 0x00000100u, 2500, true},
        {0xFFFFFF00u, 0x000008C3u, 2500, true},
        {0xFFFFFF00u, 0x000008C4u, 2500, false},
        // A stamp that lies ahead of `now` is a full wrap away, not inside the window.
        {5000, 4999, 2500, false},
        {0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stamp << " " << c.now << " " << c.window);
        EXPECT_EQ(Win::TickWithin(c.stamp, c.now, c.window), c.within);
    }
}

TEST(TickCountTest, AnInstalledClockIsReadUntilItsScopeEnds)
{
    TestSupport::ManualTickCount outer(0xFFFFFFF0u);
    TestSupport::ManualTickCount inner(7);
    {
        const Win::ScopedTickClock first(outer);
        EXPECT_EQ(Win::GetTickCount(), 0xFFFFFFF0u);
        outer.Advance(0x20);
        EXPECT_EQ(Win::GetTickCount(), 0x10u);
        {
            const Win::ScopedTickClock second(inner);
            EXPECT_EQ(Win::GetTickCount(), 7u);
            EXPECT_EQ(&Win::TickClock(), &inner);
        }
        EXPECT_EQ(&Win::TickClock(), &outer);
    }
    EXPECT_EQ(&Win::TickClock(), &Util::TickCount::System());
}

// A timer thread reads the tick while a test swaps its own clocks in and out and destroys each as
// soon as its scope ends: no read may still be inside a destroyed clock (the sanitizers see it).
TEST(TickCountTest, AClockMayBeDestroyedAsSoonAsItIsUninstalled)
{
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            [[maybe_unused]] const uint32_t now = Win::GetTickCount();
            reads.fetch_add(1);
        }
    });
    for (uint32_t round = 0; round < 2000; ++round) {
        auto clock = std::make_unique<TestSupport::ManualTickCount>(round);
        {
            const Win::ScopedTickClock installed(*clock);
            EXPECT_EQ(Win::GetTickCount(), round);
            // Let the reader into this clock at least now and then.
            const uint64_t seen = reads.load();
            while (round % 100 == 0 && reads.load() < seen + 2)
                std::this_thread::yield();
        }
        clock.reset();
    }
    stop.store(true);
    reader.join();
    EXPECT_EQ(&Win::TickClock(), &Util::TickCount::System());
}

}  // namespace
