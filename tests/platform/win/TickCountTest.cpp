/*
 * Checks the elapsed-time test on 32-bit tick counts and the nesting of scoped clocks. TickWithin
 * runs over a table with stamps on both sides of the wrap; the second test installs two manual
 * clocks and expects each scope to hand back the clock that was there before it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/win/TickCount.h"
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
    // The window excludes its end. From 0xFFFFFF00 to 0x8C3 is 256 + 2243 = 2499 ticks, inside
    // 2500; one tick later it is exactly 2500 and outside.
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
        // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10.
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

}  // namespace
