#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/framework/RunningHanns.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSignals.h"

namespace {

using DSPTest::Noise;

// The weighted mean written out: the Hann weights of N taps over the last N inputs, inputs
// before the start taken as the initial value.
std::vector<double> DirectHann(const std::vector<float>& input, unsigned halfWidth, float initial)
{
    const unsigned n = 2 * halfWidth + 1;
    std::vector<double> out;
    for (size_t t = 0; t < input.size(); ++t) {
        double sum = 0.0;
        for (unsigned k = 0; k < n; ++k) {
            const double x = t >= k ? input[t - k] : initial;
            sum += (1.0 - std::cos(2.0 * std::numbers::pi * (k + 0.5) / n)) * x;
        }
        out.push_back(sum / n);
    }
    return out;
}

TEST(RunningHannsTest, AnImpulseThroughThreeTapsGivesTheHannWeights)
{
    RunningHanns<float> hann;
    hann.Setup(1, 1, 0.0f);
    const float scale = hann.GetScale(0);
    const float expected[] = {1.0f / 6, 2.0f / 3, 1.0f / 6, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(hann.ProcessSample(0, i == 0 ? 1.0f : 0.0f) * scale, expected[i], 1e-6f);
    }
}

TEST(RunningHannsTest, MatchesTheDirectWindowOverManyWraps)
{
    struct Case {
        unsigned halfWidth;
        float initial;
    };
    // w = 0 is a plain pass-through (below), not this formula.
    const Case cases[] = {{1, 0.0f}, {2, -0.5f}, {7, 0.0f}, {16, 1.0f}, {100, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "w " << c.halfWidth << ", initial " << c.initial);
        const std::vector<float> input = Noise(3000, c.halfWidth + 1);
        const std::vector<double> expected = DirectHann(input, c.halfWidth, c.initial);
        RunningHanns<float> hann;
        hann.Setup(1, c.halfWidth, c.initial);
        double worst = 0.0;
        for (size_t t = 0; t < input.size(); ++t)
            worst = std::max(worst, std::abs(hann.ProcessSample(0, input[t]) * hann.GetScale(0) - expected[t]));
        EXPECT_LT(worst, 1e-4);
    }
}

TEST(RunningHannsTest, AWidthOfZeroPassesTheInputThrough)
{
    RunningHanns<float> hann;
    hann.Setup(1, 0, 0.0f);
    EXPECT_EQ(hann.GetScale(0), 1.0f);
    for (float x : {0.5f, -3.0f, 7.25f, 0.0f})
        EXPECT_EQ(hann.ProcessSample(0, x), x);
}

TEST(RunningHannsTest, ChannelsAreIndependentAndInitChannelRestartsOnlyAfterUse)
{
    const std::vector<float> left = Noise(200, 1);
    const std::vector<float> right = Noise(200, 2);
    const std::vector<double> expectedLeft = DirectHann(left, 3, 0.5f);
    const std::vector<double> expectedRight = DirectHann(right, 3, 0.5f);

    RunningHanns<float> hann;
    hann.Setup(2, 3, 0.5f);
    // A restart before any sample changes nothing.
    hann.InitChannel(1);
    for (size_t t = 0; t < left.size(); ++t) {
        EXPECT_NEAR(hann.ProcessSample(0, left[t]) * hann.GetScale(0), expectedLeft[t], 1e-5);
        EXPECT_NEAR(hann.ProcessSample(1, right[t]) * hann.GetScale(1), expectedRight[t], 1e-5);
    }
    // Mid-window, so a restart must also reset the tap position and the sums.
    hann.ProcessSample(1, 9.0f);
    hann.InitChannel(1);
    EXPECT_TRUE(hann.GetChannel(1).pristine);
    for (size_t t = 0; t < right.size(); ++t)
        EXPECT_NEAR(hann.ProcessSample(1, right[t]) * hann.GetScale(1), expectedRight[t], 1e-5);
}

TEST(RunningHannsTest, ProcessingAllocatesNothing)
{
    RunningHanns<float> hann;
    hann.Setup(2, 64, 0.0f);
    TestSupport::AllocationCounter counter;
    float sum = 0.0f;
    for (int i = 0; i < 1000; ++i)
        sum += hann.ProcessSample(static_cast<unsigned>(i % 2), 1.0f);
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_GT(sum, 0.0f);
}

}  // namespace
