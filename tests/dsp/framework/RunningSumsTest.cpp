#include <gtest/gtest.h>

#include <algorithm>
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

// Sums set up again, after they were fed, start over as new ones do: the rings they reuse hold
// the new initial value and nothing of what was pushed before, whether the window grows, shrinks
// or keeps its length and whether there are more sums or fewer.
TEST(RunningSumsTest, SettingUpAgainAfterPushesStartsLikeNewSums)
{
    struct Case {
        unsigned count, n;
        double initial;
    };
    const Case cases[] = {{3, 8, 0.5}, {2, 5, 0.25}, {4, 12, 0.0}, {2, 6, 0.0}, {1, 12, 2.0}, {0, 3, 1.0}};
    const std::vector<double> x = DSPTest::Noise<double>(40, 7, 1.0);
    RunningSums<double> reused;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.n);
        reused.Setup(c.count, c.n, c.initial, 0.999);
        RunningSums<double> fresh;
        fresh.Setup(c.count, c.n, c.initial, 0.999);
        ASSERT_EQ(reused.Size(), c.count);
        for (uint32_t s = 0; s < c.count; ++s) {
            EXPECT_EQ(reused[s].WindowLength(), c.n);
            EXPECT_EQ(reused[s].Current(), fresh[s].Current());
            for (const double v : x)
                ASSERT_EQ(reused[s].Push(v * v), fresh[s].Push(v * v));
        }
    }
}

// Two windows fed a block at a time give the bits of one push at a time: through the rings'
// wraps, the flush of the integrators below the floor, after a reset, and with an empty window
// (which takes the one-at-a-time path).
TEST(RunningSumsTest, PushingBothBlockwiseGivesTheBitsOfSinglePushes)
{
    struct Case {
        unsigned a, b;
    };
    const Case cases[] = {{4, 17}, {1, 4800}, {0, 5}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        std::vector<double> x = DSPTest::Noise<double>(12000, c.a + c.b, 1.0);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = i / 2000 % 2 == 1 ? 1e-40 * x[i] * x[i] : x[i] * x[i];
        RunningSums<double> blockwise, single;
        for (RunningSums<double>* sums : {&blockwise, &single}) {
            sums->Setup(1, c.a, 0.25, 0.999);
            (*sums)[0].Push(0.0);
        }
        RunningSum<double> blockwiseB, singleB;
        blockwiseB.Configure(c.b, 0.25, 0.5);
        singleB.Configure(c.b, 0.25, 0.5);
        size_t done = 0;
        for (size_t n = 1; done < x.size(); n = n * 3 % 1000 + 1) {
            n = std::min(n, x.size() - done);
            TestSupport::AllocationCounter counter;
            RunningSum<double>::PushBoth(blockwise[0], blockwiseB, x.data() + done, static_cast<uint32_t>(n));
            ASSERT_EQ(counter.Count(), 0u);
            for (size_t i = done; i < done + n; ++i) {
                single[0].Push(x[i]);
                singleB.Push(x[i]);
            }
            done += n;
            ASSERT_EQ(blockwise[0].Current(), single[0].Current()) << done;
            ASSERT_EQ(blockwiseB.Current(), singleB.Current()) << done;
            if (done > 6000 && done - n <= 6000) {
                for (RunningSums<double>* sums : {&blockwise, &single})
                    sums->Reset();
                blockwiseB.Reset();
                singleB.Reset();
            }
        }
    }
}

// Two channels' pairs of windows fed together give the bits of one push at a time into each,
// through the rings' wraps and the flush below the floor; a window that both channels share takes
// the first channel's values, then the second's, as two calls would.
TEST(RunningSumsTest, TwoChannelsWindowsTogetherGiveTheBitsOfSinglePushes)
{
    struct Case {
        const char* name;
        unsigned lengths[4];
        bool shared;
    };
    const Case cases[] = {
        {"apart", {5, 17, 3, 4800}, false},
        {"an empty window", {5, 0, 3, 9}, false},
        {"a shared window", {5, 17, 0, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x[2];
        for (unsigned ch = 0; ch < 2; ++ch) {
            x[ch] = DSPTest::Noise<double>(9000, 40 + ch, 1.0);
            for (size_t i = 0; i < x[ch].size(); ++i)
                x[ch][i] = (i + 700 * ch) / 1500 % 2 == 1 ? 1e-40 * x[ch][i] * x[ch][i] : x[ch][i] * x[ch][i];
        }
        RunningSum<double> together[4], single[4];
        for (unsigned k = 0; k < 4; ++k) {
            together[k].Configure(c.lengths[k], 0.25, 0.5);
            single[k].Configure(c.lengths[k], 0.25, 0.5);
        }
        // With a shared window the second channel's first sum is the first channel's.
        RunningSum<double>& together2 = c.shared ? together[0] : together[2];
        RunningSum<double>& single2 = c.shared ? single[0] : single[2];
        size_t done = 0;
        for (size_t n = 1; done < x[0].size(); n = n * 7 % 900 + 1) {
            n = std::min(n, x[0].size() - done);
            RunningSum<double>::PushBothOfTwo(together[0], together[1], x[0].data() + done, together2, together[3],
                                              x[1].data() + done, static_cast<uint32_t>(n));
            for (size_t i = done; i < done + n; ++i) {
                single[0].Push(x[0][i]);
                single[1].Push(x[0][i]);
            }
            for (size_t i = done; i < done + n; ++i) {
                single2.Push(x[1][i]);
                single[3].Push(x[1][i]);
            }
            done += n;
            for (unsigned k = 0; k < 4; ++k)
                ASSERT_EQ(together[k].Current(), single[k].Current()) << k << " " << done;
        }
    }
}

}  // namespace
