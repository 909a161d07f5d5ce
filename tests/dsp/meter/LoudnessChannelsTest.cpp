#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dsp/meter/LoudnessChannels.h"

namespace {

using DSP::Meter::Level::HistogramPercentile;
using DSP::Meter::Level::HistogramTotal;
using DSP::Meter::Level::WeightedChannelSum;

constexpr double kOffset = 0.8529037;

TEST(LoudnessChannelSum, WeighsSurroundsAndLeavesOutTheLowFrequencyChannel)
{
    struct Case {
        DSP::ChannelConfig config;
        std::vector<double> powers;
        double expected;
    };
    const Case cases[] = {
        {0, {2.0}, 2.0 * kOffset},
        {1, {1.0, 0.5}, 1.5 * kOffset},
        // 5.1: L R C LFE Ls Rs.
        {8, {1.0, 1.0, 1.0, 100.0, 1.0, 1.0}, (3.0 + 1.41 * 2.0) * kOffset},
        // The other 5.1 layouts order L C R LFE Ls Rs and L C R Ls Rs LFE.
        {40, {1.0, 1.0, 1.0, 100.0, 1.0, 1.0}, (3.0 + 1.41 * 2.0) * kOffset},
        {42, {1.0, 1.0, 1.0, 1.0, 1.0, 100.0}, (3.0 + 1.41 * 2.0) * kOffset},
        // Mid-side: the side counts as a surround.
        {2, {1.0, 1.0}, (1.0 + 1.41) * kOffset},
        // Discrete layouts: every channel plain.
        {15, {1.0, 1.0, 1.0}, 3.0 * kOffset},
        // No role list, or no channels: no loudness.
        {37, {}, 0.0},
        {-1, {}, 0.0},
        {99, {}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        ASSERT_EQ(c.powers.size(), DSP::GetChannelCount(c.config));
        EXPECT_NEAR(WeightedChannelSum(c.config, c.powers.data()), c.expected, 1e-12);
        std::vector<float> single(c.powers.begin(), c.powers.end());
        EXPECT_NEAR(WeightedChannelSum(c.config, single.data()), c.expected, 1e-5);
    }
}

TEST(LoudnessChannelSum, EveryNamedLayoutHasARoleForEachChannel)
{
    for (DSP::ChannelConfig config = 0; config <= 46; ++config) {
        SCOPED_TRACE(config);
        const auto roles = DSP::GetChannelRoles(config);
        ASSERT_EQ(roles.size(), config == 37 ? 0u : DSP::GetChannelCount(config));
        // The mid of a mid-side pair (role 2) is the one role outside the groups.
        for (uint8_t role : roles)
            EXPECT_TRUE(role == 2 || DSP::GetRoleGroup(role) != 0) << int(role);
    }
}

TEST(LoudnessHistogram, PercentilesInterpolateWithinTheBin)
{
    const uint64_t counts[] = {0, 2, 0, 6, 2};
    EXPECT_EQ(HistogramTotal(counts, 5), 10u);
    struct Case {
        float percent;
        float expected;
    };
    // b = percent% of 10: 1 lies halfway into bin 1 (2 counts), 5 half into bin 3 (6 counts).
    const Case cases[] = {{10.0f, 1.5f}, {50.0f, 3.5f}, {95.0f, 4.75f}, {0.0f, 1.0f}, {100.0f, 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_FLOAT_EQ(HistogramPercentile(counts, 5, c.percent, 0), c.expected);
        EXPECT_FLOAT_EQ(HistogramPercentile(counts, 5, c.percent, 10), c.expected);
    }
    const uint64_t empty[4] = {};
    EXPECT_FLOAT_EQ(HistogramPercentile(empty, 4, 10.0f, 0), 3.0f);
}

}  // namespace
