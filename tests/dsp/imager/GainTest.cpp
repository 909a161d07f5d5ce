/*
 * Checks a gain element by sending it blocks, usually of ones, and reading the output samples as
 * the factors applied. A test makes an element for one stage, sets parameters by name and runs
 * blocks through it. The element remembers its gains between blocks, so order matters: a level set
 * before the first block, or before the block after a Reset, acts at once, while a later change
 * ramps. Tests of the ramp therefore run a block first and ignore its output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp/imager/Gain.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::Gain::DecibelsToFactor;
using DSP::Gain::Gain;
using DSP::Gain::Stage;

// 10^(dB / 20), computed independently of the element.
double Factor(double decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

// A gain element of one stage on a block of ones per channel, so that each output sample is the
// factor applied to it.
class GainFixture : public ::testing::Test {
protected:
    // Replaces the element, so settings and ramp state from an earlier Make are gone. The default
    // config 1 is stereo.
    void Make(int stage, DSP::ChannelConfig config = 1)
    {
        gain_ = std::make_unique<Gain>(&host_, 48000.0f, config, String(""), std::nullopt, stage,
                                       DSP::ElementImpl::Settings{});
    }
    void Set(const char* name, float value) { gain_->SetFloatParamValue(0, gain_->GetParamIndex(name), value); }
    void SetBool(const char* name, bool value) { gain_->SetBoolParamValue(0, gain_->GetParamIndex(name), value); }

    // The factors applied to each sample of a block of `frames`, per channel.
    std::vector<std::vector<float>> Run(unsigned frames, unsigned channels = 2)
    {
        // The samples are fresh ones on each call, but the element stays the same, so a second Run
        // continues from the gains of the first.
        std::vector<std::vector<float>> blocks(channels, std::vector<float>(frames, 1.0f));
        std::vector<float*> pointers;
        for (auto& block : blocks)
            pointers.push_back(block.data());
        gain_->Process(frames, pointers.data());
        return blocks;
    }

    // Declared before gain_, so it is destroyed after the element that was given its address.
    DSPTest::TestHost host_;
    std::unique_ptr<Gain> gain_;
};

TEST_F(GainFixture, LevelsConvertToFactorsDownToTheLowestSetting)
{
    struct Case {
        float decibels;
        double expected;
    };
    // The lowest settings are tiny factors, not silence; only below -400 dB is the factor 0.
    const Case cases[] = {{0.0f, 1.0},        {-6.0f, Factor(-6)},     {10.0f, Factor(10)},
                          {-144.0f, 6.31e-8}, {-174.0f, Factor(-174)}, {-400.0f, Factor(-400)},
                          {-400.5f, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decibels);
        // The tolerance is relative, because the factors go down to 1e-20. For the expected 0 it
        // is 0 as well, so silence must be exact.
        EXPECT_NEAR(DecibelsToFactor(c.decibels), c.expected, c.expected * 2e-3);
    }
    EXPECT_GT(DecibelsToFactor(-400.0f), 0.0f);
}

TEST_F(GainFixture, TheLowestLevelsReachTheAudioAsTinyFactors)
{
    Make(Stage::Input);
    Set("Gain Input Locked", -200.0f);  // clamped to -144
    // The right channel gets the clamped level plus the offset, -144 - 30 = -174 dB, a factor of
    // about 2.0e-9: the clamp acts on the level before the offset is added and does not limit the
    // sum.
    Set("Gain Input Locked Offset", -30.0f);
    const auto out = Run(64);
    EXPECT_NEAR(out[0][63], 6.31e-8, 1e-10);
    EXPECT_NEAR(out[1][63], 2.0e-9, 1e-11);
    EXPECT_GT(out[1][63], 0.0f);
}

TEST_F(GainFixture, EachStageActsOnItsOwnParametersOnly)
{
    struct Case {
        const char* name;
        int stage;
        const char* param;
        double left;
        double right;
    };
    const Case cases[] = {
        {"input left, unlocked", Stage::Input, "Gain Input Left", Factor(-6), 1.0},
        {"input locked", Stage::Input, "Gain Input Locked", Factor(-6), Factor(-6)},
        {"input ignores output", Stage::Input, "Gain Output Locked", 1.0, 1.0},
        {"output right, unlocked", Stage::Output, "Gain Output Right", 1.0, Factor(-6)},
        {"output locked", Stage::Output, "Gain Output Locked", Factor(-6), Factor(-6)},
        {"output ignores trim", Stage::Output, "Gain Output Trim", 1.0, 1.0},
        {"bypass compensation", Stage::BypassGain, "Bypass Gain", Factor(-6), Factor(-6)},
        {"bypass ignores input", Stage::BypassGain, "Gain Input Locked", 1.0, 1.0},
        {"trim while enabled", Stage::OutputTrim, "Gain Output Trim", Factor(-6), Factor(-6)},
        {"unknown stage", 7, "Gain Input Locked", 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.stage);
        // The lock is on just for the cases that set the locked level, since the separate left and
        // right levels act only while it is off.
        SetBool("Input Lock", std::string(c.param) == "Gain Input Locked");
        SetBool("Output Lock", std::string(c.param) == "Gain Output Locked");
        // On in all cases, so the output stage is shown to ignore even an enabled trim.
        SetBool("Gain Output Trim Enable", true);
        Set(c.param, -6.0f);
        // The level was set before the first block, so it acts at once; sample 39 would lie past
        // the 32-sample ramp anyway.
        const auto out = Run(40);
        EXPECT_NEAR(out[0][39], c.left, 1e-6);
        EXPECT_NEAR(out[1][39], c.right, 1e-6);
    }
}

TEST_F(GainFixture, ALockedRightChannelAddsTheOffsetInDecibelsUnclamped)
{
    struct Case {
        float locked;
        float offset;
        double left;
        double right;
    };
    // Locked +8 with offset +6 gives +14 dB on the right: above the level range, as the panel's
    // readout shows it.
    const Case cases[] = {{-6.0f, 2.0f, Factor(-6), Factor(-4)}, {8.0f, 6.0f, Factor(8), Factor(14)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locked);
        Make(Stage::Input);
        Set("Gain Input Locked", c.locked);
        Set("Gain Input Locked Offset", c.offset);
        const auto out = Run(16);
        EXPECT_NEAR(out[0][0], c.left, c.left * 1e-5);
        EXPECT_NEAR(out[1][0], c.right, c.right * 1e-5);
        const float readout =
            gain_->GetFloatValue(0, "Gain Input Locked") + gain_->GetFloatValue(0, "Gain Input Locked Offset");
        EXPECT_NEAR(out[1][0], Factor(readout), c.right * 1e-5);
    }
}

TEST_F(GainFixture, AChangeRampsAlongTheRaisedCosineThenHoldsTheNewFactor)
{
    Make(Stage::Output);
    Run(64);  // the first block takes its gains at once
    Set("Gain Output Locked", -12.0f);
    const float to = DecibelsToFactor(-12.0f);
    const auto& shape = Gain::GetRampShape();
    // The shape comes from the element itself, so its ends are pinned by number. They fit (1 -
    // cos(pi (i + 0.5) / 32)) / 2, which is 0.0006 at i = 0 and 0.9994 at i = 31.
    EXPECT_NEAR(shape[0], 0.0006, 1e-4);
    EXPECT_NEAR(shape[31], 0.9994, 1e-4);
    const auto out = Run(100);
    for (unsigned i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        // The target is about 0.2512, so sample 0 is only 0.7488 * 0.0006 below 1, and sample 32
        // is the first at the target.
        const float expected = i < 32 ? 1.0f + (to - 1.0f) * shape[i] : to;
        EXPECT_FLOAT_EQ(out[0][i], expected);
        EXPECT_FLOAT_EQ(out[1][i], expected);
    }
    // Settled: the next block is the one factor throughout.
    EXPECT_EQ(Run(50)[0], std::vector<float>(50, to));
}

TEST_F(GainFixture, ABlockShorterThanTheRampRampsLinearlyOverItsLength)
{
    Make(Stage::Input);
    SetBool("Input Lock", false);
    // Uses up the first block, which would take its gains without a ramp.
    Run(8);
    Set("Gain Input Left", 6.0f);
    Set("Gain Input Right", -6.0f);
    const double toLeft = Factor(6), toRight = Factor(-6);
    const auto out = Run(10);
    for (unsigned i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // The ramp starts on the old gain and stops one step short of the new: for +6 dB, sample 9
        // is at 1 + 9 * 0.0995 = 1.896, and the next block opens at 1.995.
        EXPECT_NEAR(out[0][i], 1.0 + i * (toLeft - 1.0) / 10.0, 1e-6);
        EXPECT_NEAR(out[1][i], 1.0 + i * (toRight - 1.0) / 10.0, 1e-6);
    }
    const auto next = Run(10);
    EXPECT_EQ(next[0], std::vector<float>(10, DecibelsToFactor(6.0f)));
    EXPECT_EQ(next[1], std::vector<float>(10, DecibelsToFactor(-6.0f)));
}

TEST_F(GainFixture, TheLockChoosesWhichPairActs)
{
    Make(Stage::Input);
    Run(32);
    // Locked: the free levels are kept but not heard.
    Set("Gain Input Left", -6.0f);
    Set("Gain Input Right", -12.0f);
    EXPECT_EQ(Run(64)[0], std::vector<float>(64, 1.0f));
    SetBool("Input Lock", false);
    // Unlocking changes the gains that are heard and so starts a ramp. Sample 0 is already just
    // below 1, and sample 63 is past the ramp.
    const auto out = Run(64);
    EXPECT_LT(out[0][0], 1.0f);
    EXPECT_FLOAT_EQ(out[0][63], static_cast<float>(Factor(-6)));
    EXPECT_FLOAT_EQ(out[1][63], static_cast<float>(Factor(-12)));
    SetBool("Input Lock", true);
    // The locked level and offset were never set, so the return lands on 1 and not on the free
    // levels.
    EXPECT_FLOAT_EQ(Run(64)[1][63], 1.0f);
}

TEST_F(GainFixture, TheTrimIsUnityUntilEnabledAndRampsWhenSwitchedOn)
{
    Make(Stage::OutputTrim);
    Set("Gain Output Trim", -9.0f);
    EXPECT_EQ(Run(64)[0], std::vector<float>(64, 1.0f));
    SetBool("Gain Output Trim Enable", true);
    const auto out = Run(64);
    // The first ramp sample covers only 0.0006 of the way from 1 to about 0.355, so a jump would
    // fail here.
    EXPECT_GT(out[0][0], 0.99f);
    EXPECT_FLOAT_EQ(out[0][63], static_cast<float>(Factor(-9)));
    EXPECT_FLOAT_EQ(out[1][63], static_cast<float>(Factor(-9)));
}

TEST_F(GainFixture, AfterAResetTheNextBlockTakesItsGainsAtOnce)
{
    Make(Stage::Input);
    Run(64);
    Set("Gain Input Locked", -6.0f);
    // Without this the change would start a ramp from 1, and the first 32 samples would miss the
    // new factor.
    gain_->Reset();
    EXPECT_EQ(Run(64)[0], std::vector<float>(64, DecibelsToFactor(-6.0f)));
}

TEST_F(GainFixture, MonoIsScaledAndOtherChannelCountsPassUntouched)
{
    Make(Stage::Input, 0);
    Set("Gain Input Locked", -6.0f);
    EXPECT_FLOAT_EQ(Run(16, 1)[0][15], static_cast<float>(Factor(-6)));

    for (const DSP::ChannelConfig config : {5, 8}) {  // LCRS (four channels), 5.1
        SCOPED_TRACE(config);
        Make(Stage::Input, config);
        Set("Gain Input Locked", -6.0f);
        const unsigned channels = gain_->GetNumChannels();
        ASSERT_GT(channels, 2u);
        for (const auto& channel : Run(16, channels))
            EXPECT_EQ(channel, std::vector<float>(16, 1.0f));
    }
}

TEST_F(GainFixture, BypassOnlyMakesTheElementInactive)
{
    Make(Stage::Input);
    Set("Gain Input Locked", -6.0f);
    SetBool("Bypass", true);
    EXPECT_FALSE(gain_->IsActive(0));
    // Called all the same, it still applies its gain: the framework does the bypassing.
    EXPECT_FLOAT_EQ(Run(8)[0][7], static_cast<float>(Factor(-6)));
}

TEST_F(GainFixture, TheSteadyStateIsOneMultiplyPerSampleAndNothingAllocates)
{
    Make(Stage::Input);
    SetBool("Input Lock", false);
    Set("Gain Input Left", -3.0f);
    Set("Gain Input Right", 4.0f);
    std::vector<float> left(host_.GetMaxBlockSize()), right(host_.GetMaxBlockSize());
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = std::sin(0.01f * static_cast<float>(i));
        right[i] = std::cos(0.03f * static_cast<float>(i));
    }
    const std::vector<float> leftIn = left, rightIn = right;
    float* channels[] = {left.data(), right.data()};
    TestSupport::AllocationCounter counter;
    gain_->Process(static_cast<unsigned>(left.size()), channels);
    // A change in the middle of the run ramps; that allocates nothing either.
    gain_->SetFloatParamValue(0, gain_->GetParamIndex("Gain Input Left"), -20.0f);
    // Shorter than the ramp, so the left gain moves in a line from 0.708 towards 0.1 over 7
    // samples; the 300 frames after it run at the settled factor.
    gain_->Process(7, channels);
    gain_->Process(300, channels);
    EXPECT_EQ(counter.Count(), 0u);

    // The calls above scaled the samples in place, so the inputs are put back. The sizes match, so
    // the vectors keep their storage and the pointers in channels stay valid.
    left = leftIn;
    right = rightIn;
    gain_->Process(static_cast<unsigned>(left.size()), channels);
    const float factorLeft = DecibelsToFactor(-20.0f), factorRight = DecibelsToFactor(4.0f);
    for (size_t i = 0; i < left.size(); i += 97) {
        // Exact equality leaves no room for a remainder of the ramp or a second rounding step.
        EXPECT_EQ(left[i], leftIn[i] * factorLeft) << i;
        EXPECT_EQ(right[i], rightIn[i] * factorRight) << i;
    }
}

}  // namespace
