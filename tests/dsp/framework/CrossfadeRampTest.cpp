/*
 * Checks the bypass crossfade as a gain curve and as a state machine, mostly by mixing a processed
 * signal of 0 with a dry signal of 1 so that the output is the fade weight itself. A test asks for
 * a direction through Target, runs samples through Process, then compares the weights with the
 * ramp's table and the state with the expected one. The ramp carries its fade position from block
 * to block, so the order and sizes of the Process calls decide which table entry a sample meets.
 * No ramp is shared between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/framework/CrossfadeRamp.h"

namespace {

using DSP::CrossfadeRamp;
using State = DSP::CrossfadeRamp::State;

// Runs the ramp over `frames` samples of a processed signal of 0 and a dry signal of 1 on one
// channel, so that every output is the weight of the dry signal.
std::vector<float> DryWeights(CrossfadeRamp& ramp, unsigned frames)
{
    std::vector<float> dry(frames, 1.0f);
    std::vector<float> out(frames, 0.0f);
    const float* dryChannels[] = {dry.data()};
    float* outChannels[] = {out.data()};
    ramp.Process(frames, dryChannels, outChannels);
    return out;
}

void Target(CrossfadeRamp& ramp, bool bypassed)
{
    // UpdateState follows only a SetBypassTarget that returned true; the tests read the new state
    // after this pair of calls, not after the first alone.
    if (ramp.SetBypassTarget(bypassed))
        ramp.UpdateState();
}

TEST(CrossfadeRampTest, TheTableIsARaisedCosine)
{
    struct Case {
        int length;
        unsigned expectedLength;
    };
    // Lengths of zero and below come out as 1, which leaves a table with the single entry 0.
    const Case cases[] = {{4, 4}, {441, 441}, {1, 1}, {0, 1}, {-5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CrossfadeRamp ramp(2, c.length);
        ASSERT_EQ(ramp.GetLength(), c.expectedLength);
        for (unsigned i = 0; i < c.expectedLength; ++i) {
            // For length 4 this gives 0, 0.146, 0.5 and 0.854. The table stops short of 1; full
            // dry is reached by the state after the fade.
            const double expected = 0.5 - 0.5 * std::cos(i * M_PI / c.expectedLength);
            EXPECT_NEAR(ramp.GetTable()[i], expected, 1e-6) << i;
        }
    }
    CrossfadeRamp four(1, 4);
    EXPECT_EQ(four.GetTable()[0], 0.0f);
    EXPECT_FLOAT_EQ(four.GetTable()[2], 0.5f);
}

TEST(CrossfadeRampTest, TurningBypassedFadesToDryOverTheLengthAndBackAgain)
{
    CrossfadeRamp ramp(1, 8);
    EXPECT_EQ(DryWeights(ramp, 4), std::vector<float>(4, 0.0f)) << "idle leaves the output alone";

    Target(ramp, true);
    EXPECT_EQ(ramp.GetState(), State::FadingToDry);
    // Spanning two blocks and running on into dry within the second.
    std::vector<float> weights = DryWeights(ramp, 5);
    // The 8-sample fade ends three samples into this block, so the last four of the twelve weights
    // must be exactly 1.
    const std::vector<float> more = DryWeights(ramp, 7);
    weights.insert(weights.end(), more.begin(), more.end());
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(weights[i], ramp.GetTable()[i]) << i;
    for (unsigned i = 8; i < weights.size(); ++i)
        EXPECT_EQ(weights[i], 1.0f) << i;
    EXPECT_EQ(ramp.GetState(), State::Dry);

    Target(ramp, false);
    EXPECT_EQ(ramp.GetState(), State::FadingToProcessed);
    weights = DryWeights(ramp, 10);
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(weights[i], 1.0f - ramp.GetTable()[i]) << i;
    // Index 8 is the first sample after the fade, where the ramp is idle again and the zero
    // already in the output stays.
    EXPECT_EQ(weights[8], 0.0f);
    EXPECT_EQ(ramp.GetState(), State::Idle);
    EXPECT_FALSE(ramp.IsRunning());
}

TEST(CrossfadeRampTest, AReversalMidFadeKeepsTheGainContinuous)
{
    struct Case {
        const char* name;
        unsigned before;  // samples faded before the reversal
        bool startBypassed;
    };
    const Case cases[] = {{"to dry, reversed early", 3, false},
                          {"to dry, reversed late", 60, false},
                          {"to processed, reversed", 20, true},
                          {"to dry, reversed at once", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned length = 64;
        CrossfadeRamp ramp(1, length);
        if (c.startBypassed) {
            // Immediate mode reaches Dry without a fade; it is switched off again so that the
            // changes under test do fade.
            ramp.SetImmediate(true);
            Target(ramp, true);
            ramp.SetImmediate(false);
            ASSERT_EQ(ramp.GetState(), State::Dry);
        }
        Target(ramp, !c.startBypassed);
        std::vector<float> weights = DryWeights(ramp, c.before);
        Target(ramp, c.startBypassed);
        // Twice the length outlasts whatever fade is left, so the last weight shows the resting
        // gain.
        const std::vector<float> after = DryWeights(ramp, 2 * length);
        weights.insert(weights.end(), after.begin(), after.end());

        // Where the direction turns the position is mirrored, which lands within a sample or two
        // of the same gain: never more than three samples' worth of the steepest slope.
        const float step = static_cast<float>(3.0 * M_PI / (2.0 * length));
        float previous = c.startBypassed ? 1.0f : 0.0f;
        for (size_t i = 0; i < weights.size(); ++i) {
            ASSERT_LE(std::fabs(weights[i] - previous), step) << i;
            previous = weights[i];
        }
        EXPECT_EQ(weights.back(), c.startBypassed ? 1.0f : 0.0f);
        EXPECT_EQ(ramp.GetState(), c.startBypassed ? State::Dry : State::Idle);
    }
}

TEST(CrossfadeRampTest, AnImmediateChangeSwitchesWithoutAFade)
{
    struct Case {
        bool bypassed;
        State expected;
        float weight;
    };
    const Case cases[] = {{true, State::Dry, 1.0f}, {false, State::Idle, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bypassed);
        CrossfadeRamp ramp(1, 16);
        ramp.SetImmediate(true);
        Target(ramp, true);
        // A new ramp already rests on the processed signal, so the false case must pass through
        // dry first to have a change to make.
        if (!c.bypassed)
            Target(ramp, false);
        EXPECT_EQ(ramp.GetState(), c.expected);
        EXPECT_FALSE(ramp.IsRunning());
        EXPECT_EQ(DryWeights(ramp, 3), std::vector<float>(3, c.weight));
    }
}

TEST(CrossfadeRampTest, SnapEndsARunningFadeAtTheTarget)
{
    CrossfadeRamp ramp(1, 16);
    Target(ramp, true);
    DryWeights(ramp, 5);
    // Only 5 of 16 samples are faded here, so Dry can come from the snap alone.
    ramp.Snap();
    EXPECT_EQ(ramp.GetState(), State::Dry);
    EXPECT_FALSE(ramp.IsRunning());
    EXPECT_EQ(DryWeights(ramp, 2), std::vector<float>(2, 1.0f));
}

TEST(CrossfadeRampTest, EveryChannelFadesAndMissingChannelsAreSkipped)
{
    CrossfadeRamp ramp(3, 4);
    Target(ramp, true);
    std::vector<float> dry0(6, 1.0f), dry2(6, 2.0f);
    std::vector<float> out0(6, 0.0f), out2(6, 0.0f);
    const float* dry[] = {dry0.data(), nullptr, dry2.data()};
    float* out[] = {out0.data(), nullptr, out2.data()};
    ramp.Process(6, dry, out);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out0[i], ramp.GetTable()[i]);
        // The dry level of 2 over a processed 0 gives twice the weight, which tells this channel
        // from the first.
        EXPECT_FLOAT_EQ(out2[i], 2.0f * ramp.GetTable()[i]);
    }
    EXPECT_EQ(out0[5], 1.0f);
    EXPECT_EQ(out2[5], 2.0f);
}

}  // namespace
