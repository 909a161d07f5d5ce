/*
 * Feeds a CrossoverAdaptation element hop by hop with signals of known spectrum and checks that
 * the cut-offs it learns glide into the spectral valley. Fixture joins the element to a real
 * CrossOver whose cut-offs are the starting point, so they are set before the blocks run. The
 * element only proposes: a test passes the learned value back to the crossover by SetCutoff, and
 * the next block starts from there. The count of analysed frames, which silence does not raise,
 * serves as the clock for several tests. SmoothWithHannWindow is checked on its own against a
 * direct sum.
 */
#include "dsp/crossover/CrossoverAdaptation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/crossover/CrossOver.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::CrossOver::CrossOver;
using DSP::CrossoverAdaptation::CrossoverAdaptation;
using DSP::CrossoverAdaptation::SmoothWithHannWindow;

constexpr float kRate = 48000.0f;
constexpr DSP::ChannelConfig kStereo = 1;
constexpr unsigned kHop = 4096;
// Equal to the frame size at 48 kHz and twice the hop, so each full frame holds exactly one period
// of the test signal and its spectrum stays the same from frame to frame.
constexpr unsigned kPeriod = 8192;

// An adaptation behind a crossover of the given band count, enabled on the processing side.
struct Fixture {
    explicit Fixture(int bands)
    {
        DSP::CrossOver::CrossOverSettings settings;
        // The band count here decides how many cut-offs are learned, although the element is made
        // for four bands: two bands give one cut-off, three give two.
        settings.defaultBands = bands;
        host.SetInitializing(true);
        crossover = std::make_shared<CrossOver>(&host, kRate, kStereo, settings);
        element = std::make_unique<CrossoverAdaptation>(&host, kRate, kStereo, crossover, 4);
        host.SetInitializing(false);
    }
    void Enable() { element->SetBoolParamValue(0, CrossoverAdaptation::kEnable, true); }
    void SetCutoff(unsigned i, float hz) { crossover->SetFloatParamValue(0, CrossOver::kCutoff1 + i, hz); }
    // One hop of the periodic signal (or silence) through the element; `spoil` may change the
    // hop's samples before they go in.
    void Block(const std::vector<float>& period, unsigned& position,
               const std::function<void(std::vector<float>&, std::vector<float>&)>& spoil = {})
    {
        // position is the caller's running sample count and wraps at the period: hop 0 takes
        // samples 0 to 4095, hop 1 takes 4096 to 8191, hop 2 starts over.
        for (unsigned j = 0; j < kHop; ++j) {
            left[j] = period.empty() ? 0.0f : period[(position + j) % kPeriod];
            right[j] = left[j];
        }
        if (spoil)
            spoil(left, right);
        position += kHop;
        float* channels[] = {left.data(), right.data()};
        element->Process(kHop, channels);
    }

    DSPTest::TestHost host;
    std::shared_ptr<CrossOver> crossover;
    std::unique_ptr<CrossoverAdaptation> element;
    std::vector<float> left = std::vector<float>(kHop);
    std::vector<float> right = std::vector<float>(kHop);
};

// Random-phase partials on every bin of an 8192-point frame up to 8 kHz, except a gap around
// the valley: a long-term spectrum whose only deep minimum lies there.
std::vector<float> SpectrumWithValley(double valleyHz, double gapHz)
{
    std::mt19937 generator(7);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
    std::vector<double> sum(kPeriod, 0.0);
    // Bins are 48000 / 8192 = 5.859 Hz apart, so the partials run from k = 1 to 1365 at about 7998
    // Hz. Each completes k whole cycles in the period, and the signal repeats without a jump.
    for (unsigned k = 1; k * kRate / kPeriod < 8000.0; ++k) {
        const double hz = k * kRate / kPeriod;
        // Drawn before the gap test, so skipping partials does not shift the phases of those that
        // follow.
        const double p = phase(generator);
        if (std::abs(hz - valleyHz) < gapHz)
            continue;
        for (unsigned t = 0; t < kPeriod; ++t)
            sum[t] += 0.01 * std::cos(2.0 * std::numbers::pi * k * t / kPeriod + p);
    }
    return std::vector<float>(sum.begin(), sum.end());
}

TEST(CrossoverAdaptation, FrameHopTiltAndGlideFollowTheSampleRate)
{
    Fixture fixture(2);
    const CrossoverAdaptation& element = *fixture.element;
    EXPECT_EQ(element.GetFrameSize(), 8192u);
    EXPECT_EQ(element.GetHop(), 4096u);
    EXPECT_EQ(element.GetTiltStartBin(), 137u);
    EXPECT_NEAR(element.GetGlideFactor(), 1.0 + 4.0 * (4096.0 / 48000.0) / 4.0, 1e-9);
    EXPECT_NEAR(element.GetGlideFactor(), 1.0853, 1e-4);
    EXPECT_EQ(element.GetName(), "CrossoverAdaptation");
    EXPECT_EQ(element.GetParamName(0), "Enable");
    EXPECT_EQ(element.GetParamName(1), "Gliding time");
    EXPECT_EQ(element.GetParamName(2), "Num Cutoffs");
    EXPECT_TRUE(element.IsIdle());
}

TEST(CrossoverAdaptation, FrameSizeByRate)
{
    struct Case {
        float rate;
        uint32_t frame;
    };
    // The frame is a power of two that keeps its duration near 171 to 186 ms: doubling the rate
    // from 48 to 96 kHz doubles it, halving 44.1 kHz halves it.
    const Case cases[] = {{44100.0f, 8192}, {48000.0f, 8192}, {96000.0f, 16384}, {22050.0f, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        DSPTest::TestHost host;
        CrossoverAdaptation element(&host, c.rate, kStereo, nullptr, 4);
        EXPECT_EQ(element.GetFrameSize(), c.frame);
    }
}

// Hops are gathered only where a cut-off can be searched: with one band the element takes the
// host's blocks whole, enabled or not, and leaves them as they are.
TEST(CrossoverAdaptation, GathersHopsOnlyWithCutoffsToSearch)
{
    struct Case {
        unsigned bands;
        unsigned fixedBlock;
    };
    const Case cases[] = {{1, 0}, {2, kHop}, {4, kHop}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bands);
        DSPTest::TestHost host;
        host.SetInitializing(true);
        CrossoverAdaptation element(&host, kRate, kStereo, nullptr, c.bands);
        host.SetInitializing(false);
        element.SetBoolParamValue(0, CrossoverAdaptation::kEnable, true);
        EXPECT_EQ(element.GetAdapter(0).GetBlockSize(), c.fixedBlock);
        std::vector<float> left(32), right(32);
        for (unsigned i = 0; i < 32; ++i) {
            left[i] = 0.01f * static_cast<float>(i);
            right[i] = -left[i];
        }
        const std::vector<float> before = left;
        float* channels[] = {left.data(), right.data()};
        for (int b = 0; b < 3; ++b)
            element.Process(32, channels);
        // Three blocks of 32 stay far below a hop, so gathering must neither delay nor withhold
        // the audio.
        EXPECT_EQ(left, before);
    }
}

TEST(CrossoverAdaptation, SilenceDoesNotCountAndKeepsTheCrossoversCutoffs)
{
    Fixture fixture(2);
    fixture.SetCutoff(0, 1000.0f);
    fixture.Enable();
    unsigned position = 0;
    for (int b = 0; b < 10; ++b)
        fixture.Block({}, position);
    EXPECT_EQ(fixture.element->GetFrameCount(), 0u);
    // Ten silent hops have passed, yet the element still waits: idling depends on analysed frames,
    // not on elapsed time.
    EXPECT_FALSE(fixture.element->IsIdle());
    ASSERT_EQ(fixture.element->GetCutoffCount(), 1u);
    EXPECT_EQ(fixture.element->GetLearnedCutoffs()[0], 1000.0f);
}

TEST(CrossoverAdaptation, GlidesTowardsTheValleyByAtMostTheFactorPerBlock)
{
    Fixture fixture(2);
    fixture.SetCutoff(0, 1000.0f);
    fixture.Enable();
    const std::vector<float> signal = SpectrumWithValley(3000.0, 200.0);
    const double glide = fixture.element->GetGlideFactor();
    unsigned position = 0;
    float previous = 1000.0f;
    bool moved = false;
    // The way from 1000 to 3000 Hz takes at least 14 steps of factor 1.0853, so 40 blocks leave
    // room to arrive and settle.
    for (int b = 0; b < 40; ++b) {
        fixture.Block(signal, position);
        const float learned = fixture.element->GetLearnedCutoffs()[0];
        EXPECT_LE(learned, previous * glide * 1.000001) << b;
        EXPECT_GE(learned, previous / glide / 1.000001) << b;
        moved = moved || learned != previous;
        // The owner's part: the proposal reaches the crossover, the next block starts from it.
        fixture.SetCutoff(0, learned);
        previous = learned;
    }
    EXPECT_TRUE(moved);
    EXPECT_NEAR(previous, 3000.0f, 200.0f);
    EXPECT_TRUE(fixture.element->HasResult());
}

// A NaN in one channel and an infinity in the other spoil the two frames whose window holds
// them; those count as silence, and the cut-off glides into the valley as without them.
TEST(CrossoverAdaptation, FramesWithNonFiniteSamplesCountAsSilence)
{
    Fixture clean(2), hit(2);
    const std::vector<float> signal = SpectrumWithValley(3000.0, 200.0);
    unsigned cleanPosition = 0, hitPosition = 0;
    for (Fixture* f : {&clean, &hit}) {
        f->SetCutoff(0, 1000.0f);
        f->Enable();
    }
    for (int b = 0; b < 40; ++b) {
        clean.Block(signal, cleanPosition);
        // Hop 5 falls while the cut-off is still on its way, so the spoiled frames hit a running
        // glide.
        if (b == 5) {
            hit.Block(signal, hitPosition, [](std::vector<float>& left, std::vector<float>& right) {
                left[100] = std::numeric_limits<float>::quiet_NaN();
                right[3000] = std::numeric_limits<float>::infinity();
            });
        } else {
            hit.Block(signal, hitPosition);
        }
        for (Fixture* f : {&clean, &hit}) {
            const float learned = f->element->GetLearnedCutoffs()[0];
            ASSERT_TRUE(std::isfinite(learned)) << b;
            f->SetCutoff(0, learned);
        }
    }
    // A frame spans two hops and advances by one, so the spoiled hop lies in two successive frames
    // and both go uncounted.
    EXPECT_EQ(hit.element->GetFrameCount() + 2, clean.element->GetFrameCount());
    EXPECT_NEAR(hit.element->GetLearnedCutoffs()[0], 3000.0f, 200.0f);
}

TEST(CrossoverAdaptation, IdleAfterSixSecondsOfAnalysedAudio)
{
    Fixture fixture(2);
    fixture.Enable();
    const std::vector<float> signal = SpectrumWithValley(3000.0, 200.0);
    unsigned position = 0;
    // The fixed-block adapter may hold the first hop back; count the analysed frames.
    while (fixture.element->GetFrameCount() < 70)
        fixture.Block(signal, position);
    // Six seconds are 288000 samples: 70 hops give 286720, just short, and the 71st brings 290816.
    EXPECT_FALSE(fixture.element->IsIdle());
    fixture.Block(signal, position);
    ASSERT_EQ(fixture.element->GetFrameCount(), 71u);
    EXPECT_TRUE(fixture.element->IsIdle());
    fixture.element->SetBoolParamValue(0, CrossoverAdaptation::kEnable, false);
    EXPECT_TRUE(fixture.element->IsIdle());
}

TEST(CrossoverAdaptation, CutoffsInTheWrongOrderComeOutSorted)
{
    Fixture fixture(3);
    fixture.SetCutoff(0, 4000.0f);
    fixture.SetCutoff(1, 150.0f);
    fixture.Enable();
    ASSERT_EQ(fixture.element->GetCutoffCount(), 2u);
    const std::vector<float> signal = SpectrumWithValley(3000.0, 200.0);
    unsigned position = 0;
    // Ends at the first analysed frame, so that exactly one glide step has been taken when the
    // values are read.
    while (fixture.element->GetFrameCount() == 0)
        fixture.Block(signal, position);
    const std::vector<float>& learned = fixture.element->GetLearnedCutoffs();
    EXPECT_LT(learned[0], learned[1]);
    const double glide = fixture.element->GetGlideFactor();
    // Sorting comes before the step: 150 Hz rises by the full factor to 162.8 and 4000 Hz falls to
    // 3685.5, both towards the valley at 3000.
    EXPECT_NEAR(learned[0], 150.0 * glide, 0.01);
    EXPECT_NEAR(learned[1], 4000.0 / glide, 0.1);
}

TEST(CrossoverAdaptation, WithoutCrossoverNothingIsMeasured)
{
    DSPTest::TestHost host;
    CrossoverAdaptation element(&host, kRate, kStereo, nullptr, 4);
    element.SetBoolParamValue(0, CrossoverAdaptation::kEnable, true);
    // A constant 0.5 is not silence, so a frame count of zero must come from the absent crossover.
    std::vector<float> left(kHop, 0.5f), right(kHop, 0.5f);
    float* channels[] = {left.data(), right.data()};
    for (int b = 0; b < 4; ++b)
        element.Process(kHop, channels);
    EXPECT_EQ(element.GetFrameCount(), 0u);
    EXPECT_FALSE(element.HasResult());
    EXPECT_EQ(left, std::vector<float>(kHop, 0.5f));
}

TEST(CrossoverAdaptation, ProcessingAllocatesNothing)
{
    Fixture fixture(4);
    fixture.Enable();
    const std::vector<float> signal = SpectrumWithValley(3000.0, 200.0);
    unsigned position = 0;
    fixture.Block(signal, position);
    TestSupport::AllocationCounter counter;
    for (int b = 0; b < 4; ++b)
        fixture.Block(signal, position);
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_GT(fixture.element->GetFrameCount(), 0u);
}

TEST(CrossoverAdaptation, RecursiveHannSmoothingMatchesTheDirectSum)
{
    struct Case {
        uint32_t m;
        uint32_t h;
    };
    const Case cases[] = {{2, 3}, {3, 1}, {5, 4}, {10, 1}, {10, 9}, {97, 5}, {4097, 17}, {500, 100}};
    std::mt19937 generator(3);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << " " << c.h);
        std::vector<float> src(c.m);
        for (float& x : src)
            x = value(generator);
        std::vector<float> dst(c.m);
        SmoothWithHannWindow(src.data(), dst.data(), c.m, c.h);
        // Too short for any window (the clamped half-width would be 0): copied, not doubled.
        const int h = c.m <= 2 ? 0 : static_cast<int>(std::min(c.h, c.m / 2 - 1));
        if (h == 0) {
            EXPECT_EQ(dst, src);
            continue;
        }
        const int m = static_cast<int>(c.m);
        // The weights 1 + cos(2 pi k / w) add up to w, so dividing by w keeps a constant input
        // unchanged: for h = 1 they are 0.5, 2 and 0.5, with sum 3.
        const double w = 2.0 * h + 1.0;
        for (int i = 0; i < m; ++i) {
            double sum = 0.0;
            for (int k = -h; k <= h; ++k) {
                int j = i + k;
                // Mirrors past the ends with the edge value repeated: -1 reads 0, -2 reads 1, and
                // m reads m - 1. One reflection is enough because h is less than half of m.
                j = j < 0 ? -1 - j : (j >= m ? 2 * m - 1 - j : j);
                sum += src[static_cast<size_t>(j)] * (1.0 + std::cos(2.0 * std::numbers::pi * k / w));
            }
            ASSERT_NEAR(dst[static_cast<size_t>(i)], sum / w, 1e-5) << i;
        }
    }
}

}  // namespace
