/*
 * Feeds constant ones through a FadeSwitcher, so that without an alternate source the output
 * samples are the gain itself, and follows its cycle of fade-out, switch callback, hold, fade-in
 * and idle. The switcher works in place on a two-channel block, while Switched counts the
 * callbacks and decides whether each one releases the hold. A first block has to be processed
 * before a trigger starts a fade, because until then the switcher is disabled and switches at
 * once. The tests then trigger in the different states and compare samples, state and position
 * with the lengths given at creation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/crossover/FadeSwitcher.h"
#include "tests/support/AllocationCounter.h"

namespace {

using DSP::FadeSwitcher;

// A stereo block of ones, processed through the switcher.
struct Block {
    std::vector<float> left, right;
    float* channels[2];

    // The channel pointers refer to this object's own vectors, so the vectors must be declared
    // before them, and a copied Block would still point at the original's samples.
    explicit Block(unsigned frames) : left(frames, 1.0f), right(frames, 1.0f), channels{left.data(), right.data()} {}
};

struct Switched {
    std::unique_ptr<FadeSwitcher> switcher;
    int calls = 0;
    // When false, the callback returns without releasing, and the switcher stays silent until the
    // test calls ReleaseHold itself.
    bool release = true;

    Switched(unsigned out, unsigned hold, unsigned in) : switcher(FadeSwitcher::Create(2, out, hold, in))
    {
        // The callback captures this, so a Switched has to stay where it was built: after a move,
        // it would still count in the old object.
        switcher->SetSwitchCallback([this](FadeSwitcher& s) {
            ++calls;
            if (release)
                s.ReleaseHold();
        });
    }

    std::vector<float> Run(unsigned frames)
    {
        Block block(frames);
        switcher->Process(frames, block.channels);
        // Both channels get the same input, so any difference would be a difference in gain, and
        // returning the left one is enough.
        EXPECT_EQ(block.left, block.right);
        return block.left;
    }
};

TEST(FadeSwitcherTest, LengthsAt48kHzAreRoundedFromMilliseconds)
{
    EXPECT_EQ(DSP::FadeLengthSamples(30.0, 48000.0), 1440u);
    EXPECT_EQ(DSP::FadeLengthSamples(350.0, 48000.0), 16800u);
    EXPECT_EQ(DSP::FadeLengthSamples(150.0, 48000.0), 7200u);
    // Halves go away from zero.
    EXPECT_EQ(DSP::FadeLengthSamples(0.5, 3000.0), 2u);
    EXPECT_EQ(DSP::FadeLengthSamples(30.0, 44100.0), 1323u);
}

TEST(FadeSwitcherTest, TriggerBeforeFirstBlockSwitchesAtOnceWithoutFading)
{
    Switched s(4, 4, 4);
    EXPECT_TRUE(s.switcher->IsDisabled());
    s.switcher->Trigger();
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.switcher->GetState(), FadeSwitcher::kIdle);
    EXPECT_EQ(s.Run(16), std::vector<float>(16, 1.0f));
    EXPECT_FALSE(s.switcher->IsDisabled());
}

TEST(FadeSwitcherTest, FadesOutHoldsAndFadesInWithTheLengthsGiven)
{
    const unsigned out = 1440, hold = 16800, in = 7200;
    Switched s(out, hold, in);
    // One processed sample ends the disabled state. Without it, the trigger below would call back
    // at once and there would be no ramp to measure.
    s.Run(1);
    s.switcher->Trigger();
    EXPECT_EQ(s.calls, 0);
    // One long block: the ramp, the silence, the ramp back, then the signal unchanged.
    const std::vector<float> y = s.Run(out + hold + in + 100);
    EXPECT_EQ(s.calls, 1);
    for (unsigned i = 0; i < out; ++i) {
        // The gain starts at exactly 1 for i = 0 and passes 0.5 at i = 720. It is not yet 0 at the
        // last step, so sample 1440 is the first silent one.
        const float g = 0.5f + 0.5f * std::cos(std::numbers::pi_v<float> * static_cast<float>(i) / out);
        ASSERT_NEAR(y[i], g, 1e-6f) << i;
    }
    // The released hold counts from the next block: this one stays silent to its end.
    for (unsigned i = out; i < y.size(); ++i)
        ASSERT_EQ(y[i], 0.0f) << i;
    EXPECT_EQ(s.switcher->GetState(), FadeSwitcher::kHolding);

    // The hold counts from the start of this block: 16800 zeros, 7200 samples of ramp, then 100
    // untouched ones.
    std::vector<float> z = s.Run(hold + in + 100);
    for (unsigned i = 0; i < hold; ++i)
        ASSERT_EQ(z[i], 0.0f) << i;
    for (unsigned i = 0; i < in; ++i) {
        const float g = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * static_cast<float>(i) / in);
        ASSERT_NEAR(z[hold + i], g, 1e-6f) << i;
    }
    for (unsigned i = hold + in; i < z.size(); ++i)
        ASSERT_EQ(z[i], 1.0f) << i;
    EXPECT_EQ(s.switcher->GetState(), FadeSwitcher::kIdle);
    EXPECT_FALSE(s.switcher->IsBusy());
}

TEST(FadeSwitcherTest, HoldLastsUntilReleased)
{
    Switched s(2, 3, 2);
    s.release = false;
    s.Run(1);
    s.switcher->Trigger();
    // Two samples complete the fade-out, which is when the callback runs. It does not release the
    // hold here.
    s.Run(2);
    EXPECT_EQ(s.calls, 1);
    // Fifty samples are far more than the hold of 3, yet the position stays at 0, since an
    // unreleased hold does not count.
    EXPECT_EQ(s.Run(50), std::vector<float>(50, 0.0f));
    EXPECT_EQ(s.switcher->GetPosition(), 0u);
    s.switcher->ReleaseHold();
    // Samples 0 to 2 are the hold. Sample 3 opens the ramp with gain 0, sample 4 has 0.5, and from
    // sample 5 the signal is back.
    const std::vector<float> y = s.Run(8);
    EXPECT_EQ(y[2], 0.0f);
    EXPECT_GT(y[4], 0.0f);
    EXPECT_EQ(y[7], 1.0f);
}

TEST(FadeSwitcherTest, TriggerDuringHoldRestartsItAndSwitchesAgain)
{
    Switched s(2, 10, 2);
    s.Run(1);
    s.switcher->Trigger();
    s.Run(2);
    // Six of the ten hold samples pass, so a restart is visible as the position falling from 6 to
    // 0.
    s.Run(6);
    EXPECT_EQ(s.switcher->GetPosition(), 6u);
    s.switcher->Trigger();
    EXPECT_EQ(s.calls, 2);
    EXPECT_EQ(s.switcher->GetState(), FadeSwitcher::kHolding);
    EXPECT_EQ(s.switcher->GetPosition(), 0u);
    // Silent for a whole hold after the restart (once marked counted by the callback).
    const std::vector<float> y = s.Run(12);
    for (unsigned i = 0; i < 10; ++i)
        ASSERT_EQ(y[i], 0.0f) << i;
    // Sample 10 is the first of the fade-in and still has gain 0, so sample 11 is the first that
    // can be checked as audible.
    EXPECT_GT(y[11], 0.0f);
}

TEST(FadeSwitcherTest, TriggerDuringFadeInIsKeptForAfterIt)
{
    Switched s(2, 2, 4);
    s.Run(1);
    s.switcher->Trigger();
    s.Run(2);
    s.Run(3);  // hold, then the fade-in begins
    EXPECT_EQ(s.switcher->GetState(), FadeSwitcher::kFadingIn);
    s.switcher->Trigger();
    EXPECT_TRUE(s.switcher->IsPending());
    EXPECT_EQ(s.calls, 1);
    // The three samples left of the fade-in and a second fade-out of two fit in this block, so the
    // kept trigger reaches its switch here.
    s.Run(20);
    EXPECT_EQ(s.calls, 2);
    EXPECT_FALSE(s.switcher->IsPending());
}

TEST(FadeSwitcherTest, TriggerDuringFadeOutDoesNothingMore)
{
    Switched s(8, 2, 2);
    s.Run(1);
    s.switcher->Trigger();
    s.Run(3);
    s.switcher->Trigger();
    EXPECT_EQ(s.switcher->GetState(), FadeSwitcher::kFadingOut);
    EXPECT_EQ(s.switcher->GetPosition(), 3u);
    s.Run(5);
    EXPECT_EQ(s.calls, 1);
}

TEST(FadeSwitcherTest, ResetDuringFadeOutSwitchesAndDisables)
{
    Switched s(8, 2, 2);
    s.Run(1);
    s.switcher->Trigger();
    s.Run(3);
    s.switcher->Reset();
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.switcher->GetState(), FadeSwitcher::kIdle);
    EXPECT_TRUE(s.switcher->IsDisabled());
    // Reset has disabled the switcher again, so this trigger calls back immediately, as before the
    // first block.
    s.switcher->Trigger();
    EXPECT_EQ(s.calls, 2);
}

TEST(FadeSwitcherTest, AlternateSourceIsFadedToAndHeld)
{
    Switched s(2, 2, 2);
    std::vector<float> alt(64, 0.25f);
    float* altChannels[2] = {alt.data(), alt.data()};
    s.switcher->SetAlternateSource([&](FadeSwitcher&, unsigned offset, unsigned) {
        // The offset moves both pointers along the source, so that its samples stay aligned with
        // the part of the block being mixed.
        altChannels[0] = alt.data() + offset;
        altChannels[1] = alt.data() + offset;
        return static_cast<float* const*>(altChannels);
    });
    s.Run(1);
    s.switcher->Trigger();
    const std::vector<float> y = s.Run(4);
    EXPECT_EQ(y[0], 1.0f);
    // Halfway through a two-sample fade the gain is 0.5, which gives 0.5 * 1 + 0.5 * 0.25 = 0.625.
    EXPECT_NEAR(y[1], 0.625f, 1e-6f);
    EXPECT_EQ(y[2], 0.25f);
    EXPECT_EQ(y[3], 0.25f);
}

TEST(FadeSwitcherTest, ProcessingAFullSwitchDoesNotAllocate)
{
    Switched s(64, 64, 64);
    // One block is reused and Process is called directly, because Run allocates new vectors on
    // each call and would spoil the count.
    Block block(48);
    s.switcher->Process(48, block.channels);
    TestSupport::AllocationCounter counter;
    s.switcher->Trigger();
    // Ten blocks give 480 samples. The fade-out ends within the second block, the hold counts from
    // the third, and the fade-in is over after 224 samples.
    for (int i = 0; i < 10; ++i)
        s.switcher->Process(48, block.channels);
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.switcher->GetState(), FadeSwitcher::kIdle);
}

}  // namespace
