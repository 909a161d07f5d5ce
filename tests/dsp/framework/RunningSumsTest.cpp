#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/framework/RunningSums.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSignals.h"

namespace {

// The tapered sum written out: the last n values, the newest weighing 1, each older one (1 - e)
// times the next, values before the start taken as the initial value.
double DirectSum(const std::vector<double>& x, size_t t, unsigned n, double initial, double endWeight)
{
    const double decay = std::pow(endWeight, 1.0 / n);
    double sum = 0.0;
    double weight = 1.0;
    for (unsigned k = 0; k < n; ++k, weight *= decay)
        sum += weight * (t >= k ? x[t - k] : initial);
    return sum;
}

TEST(RunningSumsTest, OnesThroughAWindowOfFourGiveTheTaperedTable)
{
    RunningSums<double> sums;
    sums.Setup(1, 4, 0.0, 0.999);
    EXPECT_EQ(sums.WindowLength(), 4u);
    const double e = 1.0 - std::pow(0.999, 0.25);
    // 1, then 1 + (1 - e), ...; from the fourth value on the window is full.
    const double full = 1.0 + (1.0 - e) + (1.0 - e) * (1.0 - e) + std::pow(1.0 - e, 3);
    const double expected[] = {1.0, 2.0 - e, 1.0 + (1.0 - e) + (1.0 - e) * (1.0 - e), full, full, full};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(sums[0].Push(1.0), expected[i], 1e-12);
    }
    EXPECT_NEAR(full, 3.9985, 1e-4);
    EXPECT_NEAR(sums[0].Current(), full, 1e-12);
}

TEST(RunningSumsTest, MatchesTheDirectSumAndStartsFromTheInitialValue)
{
    struct Case {
        unsigned n;
        double initial;
        double endWeight;
    };
    const Case cases[] = {{1, 0.0, 0.999}, {4, 0.5, 0.999}, {17, 0.0, 0.5}, {4800, 2.0, 0.999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<double> x = DSPTest::Noise<double>(3 * c.n + 50, c.n, 1.0);
        for (double& v : x)
            v = v * v;  // powers
        RunningSums<double> sums;
        sums.Setup(2, c.n, c.initial, c.endWeight);
        const double e = 1.0 - std::pow(c.endWeight, 1.0 / c.n);
        EXPECT_NEAR(sums[1].Current(), c.initial * (1.0 - c.endWeight) / e, 1e-9 * c.n);
        for (size_t t = 0; t < x.size(); ++t)
            ASSERT_NEAR(sums[1].Push(x[t]), DirectSum(x, t, c.n, c.initial, c.endWeight), 1e-9 * c.n) << t;
    }
}

// A plain add-and-subtract sum loses a rounding error with every value; the leaky pair forgets
// them.
TEST(RunningSumsTest, TenMillionConstantPushesDoNotDrift)
{
    RunningSums<double> sums;
    sums.Setup(1, 19200, 0.0, 0.999);
    const double e = 1.0 - std::pow(0.999, 1.0 / 19200);
    const double steady = 0.37 * (1.0 - 0.999) / e;
    double worst = 0.0;
    for (int i = 0; i < 10'000'000; ++i) {
        const double sum = sums[0].Push(0.37);
        if (i >= 19200)
            worst = std::max(worst, std::abs(sum - steady) / steady);
    }
    EXPECT_LT(worst, 1e-9);
}

TEST(RunningSumsTest, ResetRestartsOnlyFedSumsAndAnEmptyWindowPassesValues)
{
    RunningSums<double> sums;
    sums.Setup(2, 3, 1.0, 0.999);
    const double primed = sums[0].Current();
    sums[0].Push(5.0);
    TestSupport::AllocationCounter counter;
    sums.Reset();
    sums[1].Push(2.0);
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(sums[0].Current(), primed);
    EXPECT_NE(sums[1].Current(), primed);

    RunningSums<double> empty;
    empty.Setup(1, 0, 0.0, 0.999);
    EXPECT_EQ(empty[0].Push(3.5), 3.5);
    EXPECT_EQ(empty[0].Current(), 0.0);
}

}  // namespace
