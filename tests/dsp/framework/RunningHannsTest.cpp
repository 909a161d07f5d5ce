/*
 * Checks a running Hann-weighted mean against a slow direct sum that recomputes the whole window
 * for each sample. Typed tests run in float and double and cover the impulse response, long noise,
 * drift and zero width. The remaining tests cover block processing with a floor, flushing tiny
 * results to zero, restarting a channel with Prime, and the absence of allocations. In each test
 * Setup comes first, fixing the channel count, half width and initial value.
 */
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
    // For a half width of 1, n is 3 and the weights after division by n are 1/6, 2/3 and 1/6,
    // which add up to 1. With n = 1 the single weight would be 2, so this formula does not hold
    // for a zero width.
    const unsigned n = 2 * halfWidth + 1;
    std::vector<double> out;
    for (size_t t = 0; t < input.size(); ++t) {
        double sum = 0.0;
        for (unsigned k = 0; k < n; ++k) {
            // Testing t >= k first keeps the unsigned subtraction from wrapping around during the
            // first n - 1 outputs.
            const double x = t >= k ? input[t - k] : initial;
            sum += (1.0 - std::cos(2.0 * std::numbers::pi * (k + 0.5) / n)) * x;
        }
        out.push_back(sum / n);
    }
    return out;
}

template <typename T>
class RunningHannTyped : public testing::Test {
};
using Precisions = testing::Types<float, double>;
TYPED_TEST_SUITE(RunningHannTyped, Precisions);

// Runs for three window lengths: the first n outputs are the weights themselves, and the following
// 2n must be zero, showing that the impulse leaves the window completely.
TYPED_TEST(RunningHannTyped, AnImpulseGivesTheHannWeightsAndThenNothing)
{
    for (unsigned halfWidth : {1u, 2u}) {
        SCOPED_TRACE(halfWidth);
        const unsigned n = 2 * halfWidth + 1;
        RunningHanns<TypeParam> hann;
        hann.Setup(1, halfWidth, 0);
        for (unsigned k = 0; k < 3 * n; ++k) {
            SCOPED_TRACE(k);
            const double expected = k < n ? (1.0 - std::cos(2.0 * std::numbers::pi * (k + 0.5) / n)) / n : 0.0;
            EXPECT_NEAR(hann[0].Mean(k == 0 ? TypeParam(1) : TypeParam(0)), expected, 1e-6);
        }
    }
}

TYPED_TEST(RunningHannTyped, MatchesTheDirectWindowOverManyWraps)
{
    struct Case {
        unsigned halfWidth;
        float initial;
    };
    // h = 0 is a plain pass-through (below), not this formula.
    const Case cases[] = {{1, 0.0f}, {2, -0.5f}, {7, 0.0f}, {16, 1.0f}, {100, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.halfWidth << ", initial " << c.initial);
        // The widest case has 201 taps, so 3000 inputs still go round its ring more than 14 times.
        // The seed varies with the width, giving each case its own noise.
        const std::vector<float> input = Noise(3000, c.halfWidth + 1);
        const std::vector<double> expected = DirectHann(input, c.halfWidth, c.initial);
        RunningHanns<TypeParam> hann;
        hann.Setup(1, c.halfWidth, c.initial);
        EXPECT_EQ(hann.HalfWidth(), c.halfWidth);
        double worst = 0.0;
        for (size_t t = 0; t < input.size(); ++t)
            worst = std::max(worst, std::abs(hann[0].Mean(input[t]) - expected[t]));
        EXPECT_LT(worst, 1e-4);
    }
}

// The sliding lane alone would drift by its rounding error on every value; the lanes rebuilt from
// zero keep a constant input exactly where it belongs.
TYPED_TEST(RunningHannTyped, MillionsOfConstantPushesDoNotDrift)
{
    RunningHanns<TypeParam> hann;
    hann.Setup(1, 200, 0);
    const TypeParam value = TypeParam(0.3);
    double worst = 0.0;
    for (int i = 0; i < 10'000'000; ++i) {
        const TypeParam mean = hann[0].Mean(value);
        // The window has 2 * 200 + 1 = 401 taps, so by this point the zero initial values have all
        // been pushed out and the mean should equal the input.
        if (i >= 401)
            worst = std::max(worst, std::abs(static_cast<double>(mean) - 0.3));
    }
    // The float bound also has to absorb the difference between 0.3 as a float and as a double,
    // about 1e-8.
    EXPECT_LT(worst, sizeof(TypeParam) == 4 ? 1e-5 : 1e-12);
}

TYPED_TEST(RunningHannTyped, AWidthOfZeroPassesTheInputThrough)
{
    RunningHanns<TypeParam> hann;
    hann.Setup(1, 0, 0);
    EXPECT_EQ(hann[0].scale, TypeParam(1));
    for (TypeParam x : {TypeParam(0.5), TypeParam(-3), TypeParam(7.25), TypeParam(0)})
        EXPECT_EQ(hann[0].Push(x), x);
    const TypeParam in[] = {1, -2, 3};
    TypeParam out[3] = {};
    // The floor of -100 lies below every input, so it cannot alter the result and the block must
    // come out exactly equal.
    hann[0].SmoothBlock(in, out, 3, TypeParam(-100));
    EXPECT_EQ(std::vector<TypeParam>(out, out + 3), std::vector<TypeParam>(in, in + 3));
}

TEST(RunningHannTest, SmoothBlockAppliesTheFloorInPlace)
{
    const std::vector<float> input = Noise(300, 5);
    const std::vector<double> expected = DirectHann(input, 4, 0.0f);
    RunningHanns<float> hann;
    hann.Setup(1, 4, 0.0f);
    std::vector<float> block = input;
    // Input and output are the same buffer, so each sample must be read before its slot is
    // overwritten. The floor applies to the resulting mean, not to the samples entering the
    // window.
    hann[0].SmoothBlock(block.data(), block.data(), static_cast<uint32_t>(block.size()), 0.01f);
    for (size_t t = 0; t < block.size(); ++t)
        EXPECT_NEAR(block[t], std::max(expected[t], 0.01), 1e-5) << t;
}

TEST(RunningHannTest, FlooredMeanFlushesADecayedWindowToZero)
{
    RunningHanns<double> hann;
    hann.Setup(1, 3, 0.0);
    hann[0].Mean(1.0);
    double last = 1.0;
    // The window has 7 taps, so 20 zeros push the impulse well out. What could remain is rounding
    // residue, and the result must be exactly zero, not merely close.
    for (int i = 0; i < 20; ++i)
        last = hann[0].FlooredMean(0.0);
    EXPECT_EQ(last, 0.0);
    // The newest tap has a weight of about 0.014, so the mean here is near 1.4e-33: not zero by
    // itself, but small enough to be flushed.
    EXPECT_EQ(hann[0].FlooredMean(1e-31), 0.0);
}

TEST(RunningHannTest, ChannelsAreIndependentAndPrimeRestartsOnlyAfterUse)
{
    const std::vector<float> left = Noise(200, 1);
    const std::vector<float> right = Noise(200, 2);
    const std::vector<double> expectedLeft = DirectHann(left, 3, 0.5f);
    const std::vector<double> expectedRight = DirectHann(right, 3, 0.5f);

    RunningHanns<float> hann;
    hann.Setup(2, 3, 0.5f);
    // A prime before any value changes nothing.
    hann[1].Prime();
    for (size_t t = 0; t < left.size(); ++t) {
        EXPECT_NEAR(hann[0].Mean(left[t]), expectedLeft[t], 1e-5);
        EXPECT_NEAR(hann[1].Mean(right[t]), expectedRight[t], 1e-5);
    }
    // Mid-window, so a prime must also reset the ring position and the sums.
    hann[1].Push(9.0f);
    hann[1].Prime();
    EXPECT_TRUE(hann[1].primed);
    for (size_t t = 0; t < right.size(); ++t)
        EXPECT_NEAR(hann[1].Mean(right[t]), expectedRight[t], 1e-5);
}

TEST(RunningHannTest, ProcessingAndPrimingAllocateNothing)
{
    RunningHanns<float> hann;
    hann.Setup(2, 64, 0.25f);
    std::vector<float> block(512, 1.0f);
    // Created after Setup and the block vector, whose allocations are therefore not counted.
    TestSupport::AllocationCounter counter;
    float sum = 0.0f;
    // Each channel gets 500 pushes through a 129-tap window, so wrapping round the ring falls
    // within the counted stretch too.
    for (int i = 0; i < 1000; ++i)
        sum += hann[static_cast<unsigned>(i % 2)].Push(1.0f);
    hann[0].Prime();
    hann[1].SmoothBlock(block.data(), block.data(), 512, 0.0f);
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_GT(sum, 0.0f);
}

}  // namespace
