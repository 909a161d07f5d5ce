/*
 * Checks SafeLog on both sides of the band around zero where -1e35 replaces the logarithm.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/framework/SafeLog.h"

namespace {

TEST(SafeLogTest, ValuesNearZeroGetTheFloorAndTheRestTheLogarithm)
{
    struct Case {
        float x;
        float expected;
    };
    const Case cases[] = {
        {0.0f, -1e35f},
        {-0.0f, -1e35f},
        {-1e-37f, -1e35f},
        {1e-37f, -1e35f},
        {std::numeric_limits<float>::denorm_min(), -1e35f},
        {1e-36f, std::log(1e-36f)},  // the bound itself goes to the logarithm
        {1.0f, 0.0f},
        {std::exp(2.0f), 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(SafeLog(c.x), c.expected);
    }
    // Worked by hand: -36 * ln(10) = -36 * 2.302585 = -82.893, independent of std::log.
    EXPECT_NEAR(SafeLog(1e-36f), -82.893f, 1e-3f);
    // The band is open on the negative side too, so this bound reaches the logarithm, which is NaN
    // below zero.
    EXPECT_TRUE(std::isnan(SafeLog(-1e-36f)));
}

}  // namespace
