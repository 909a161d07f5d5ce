/*
 * Feeds known blocks to a level meter and checks what it delivers against worked-out values or
 * against a second meter fed zeros. The usual path is to set mode and delays, subscribe a probe,
 * run the mailbox rounds so that results flow, process blocks and read the probe's copies. Run
 * drains once after each block and so sees results one block late, while a test that runs the
 * mailbox rounds after each block has them all at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "dsp/meter/SimpleLevelMeter.h"
#include "tests/dsp/meter/StreamProbe.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/BadSamples.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::kDSPSide;
using DSP::SimpleLevelMeter;
using Levels = MeterTest::StreamProbe<MeterResults::SimpleStereoLevelResult>;

constexpr float kRate = 48000.0f;

// A busy host, so that every command waits for a block, and a meter whose stream flows.
struct MeteringTest : ::testing::Test {
    explicit MeteringTest(DSP::ChannelConfig config = 2) : meter(&host, kRate, config, "Meter") { host.busy = true; }

    // One block per call of the same frames on every channel; drains after each.
    void Run(unsigned frames, const std::vector<float>& left, const std::vector<float>& right)
    {
        // Process takes mutable pointers, so it gets copies and the caller can pass the same
        // vectors again. Both must hold at least `frames` samples.
        std::vector<float> l = left, r = right;
        float* channels[] = {l.data(), r.data()};
        meter.Process(frames, channels);
        meter.DrainCommands();
    }
    // After the subscription: the stream flows.
    void StartFlowing() { MeterTest::MailboxRounds(host, meter); }

    // Declared before the meter, which receives its address on construction, so the host is built
    // first and destroyed last.
    DSPTest::TestHost host;
    SimpleLevelMeter meter;
};

// The phase depends on start + i, so consecutive blocks join into one unbroken wave: a block with
// start 64 continues where 64 frames from 0 ended.
std::vector<float> Sine(unsigned frames, unsigned start, float amplitude, float hertz = 997.0f)
{
    std::vector<float> samples(frames);
    for (unsigned i = 0; i < frames; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * (start + i) / kRate));
    return samples;
}

TEST(SimpleLevelMeterResults, StreamIsNamedAfterTheMeterAndSizedForLevels)
{
    DSPTest::TestHost host;
    // The chain element's meter names end in a blank, which the stream's name keeps.
    SimpleLevelMeter meter(&host, kRate, 2, "Band 1 Pre Element Level Meter ");
    EXPECT_EQ(meter.GetResultDelegate().GetName(), String("Band 1 Pre Element Level Meter Results"));
    EXPECT_EQ(meter.GetKeyValueObjects().count("Band 1 Pre Element Level Meter Results"), 1u);
    EXPECT_EQ(meter.GetResultDelegate().ResultPoolSize(), 4096u);
    // Registration runs no change callback; the coefficient comes from the default 25 ms at once.
    EXPECT_NEAR(meter.GetCoefficient(), static_cast<float>(1.0 - std::exp(-1.0 / (0.025 * 48000.0))), 1e-7f);
}

// A full-scale sine reads 1 (0 dB) in RMS mode whatever the block length, once settled.
TEST_F(MeteringTest, RMSReadsAFullScaleSineAsOneAtAnyBlockLength)
{
    meter.SetEnumParamValue(kDSPSide, 1, SimpleLevelMeter::kRMSDetection);
    Levels probe(meter.GetResultDelegate());
    StartFlowing();
    for (const unsigned frames : {32u, 64u, 512u, 4096u}) {
        SCOPED_TRACE(frames);
        unsigned position = 0;
        // Each length restarts the sine at phase 0. Two seconds, or 80 time constants of 25 ms,
        // let the level forget that jump and the previous length.
        while (position < 2 * static_cast<unsigned>(kRate)) {
            const std::vector<float> block = Sine(frames, position, 1.0f);
            Run(frames, block, block);
            position += frames;
        }
        ASSERT_FALSE(probe.copies.empty());
        // The plain RMS of this sine would be 0.707, so a reading of 1 includes a factor of
        // sqrt(2). The tolerance leaves room for ripple in the smoothed square.
        EXPECT_NEAR(probe.copies.back().left, 1.0f, 0.02f);
        EXPECT_NEAR(probe.copies.back().right, 1.0f, 0.02f);
    }
}

TEST_F(MeteringTest, PeakModeReadsEachBlocksLargestMagnitudeAfterTheDelays)
{
    meter.SetMaxDelaySamples(256);
    // Delay 0 belongs to the left channel: the spike at sample 10 emerges at 110, index 46 of the
    // second block. The right channel stays undelayed.
    meter.GetDelays()[0].SetDelaySamples(100);
    Levels probe(meter.GetResultDelegate());
    StartFlowing();
    std::vector<float> left(64, 0.0f), right(64, 0.0f);
    left[10] = -0.8f;  // the left reading sees it 100 samples later, in the next block
    right[10] = 0.5f;
    // The largest magnitude is negative on purpose: a signed maximum would read 0.5 instead of
    // 0.6.
    right[20] = -0.6f;
    Run(64, left, right);
    const std::vector<float> silence(64, 0.0f);
    for (int block = 0; block < 3; ++block)
        Run(64, silence, silence);
    // Delivered one block behind: the first three blocks.
    ASSERT_EQ(probe.copies.size(), 3u);
    EXPECT_EQ(probe.copies[0].left, 0.0f);
    EXPECT_EQ(probe.copies[0].right, 0.6f);
    EXPECT_EQ(probe.copies[1].left, 0.8f);
    EXPECT_EQ(probe.copies[1].right, 0.0f);
    // The peak is not held: 0.8 falls straight back to 0 in the next block.
    EXPECT_EQ(probe.copies[2].left, 0.0f);
}

TEST_F(MeteringTest, WithoutSubscribersProcessingChangesNothingNotEvenTheDelays)
{
    meter.SetMaxDelaySamples(256);
    meter.GetDelays()[0].SetDelaySamples(100);
    const std::vector<float> loud(64, 0.5f);
    Run(64, loud, loud);
    float levels[2] = {-1.0f, -1.0f};
    EXPECT_FALSE(meter.GetLevels(levels));
    // The input was 0.5 throughout, so a sample written to the ring would show up as nonzero.
    const DSP::DelayLine::Ring& ring = meter.GetDelays()[0].GetRing();
    for (const float sample : ring.samples)
        ASSERT_EQ(sample, 0.0f);
    EXPECT_EQ(ring.writePosition, 0u);
}

TEST_F(MeteringTest, BypassPostsZerosAndClearsLevelsAndDelays)
{
    meter.SetMaxDelaySamples(256);
    meter.GetDelays()[0].SetDelaySamples(100);
    Levels probe(meter.GetResultDelegate());
    StartFlowing();
    const std::vector<float> loud(64, 0.5f);
    Run(64, loud, loud);
    meter.SetBoolParamValue(kDSPSide, SimpleLevelMeter::kBypassParam, true);
    // Read before any further Process call, so the clearing has to come from the parameter change
    // itself.
    const DSP::DelayLine::Ring& ring = meter.GetDelays()[0].GetRing();
    for (const float sample : ring.samples)
        ASSERT_EQ(sample, 0.0f) << "switching bypass on clears the delay lines";
    Run(64, loud, loud);
    Run(64, loud, loud);
    ASSERT_EQ(probe.copies.size(), 2u);
    // The right channel is checked because the left one, delayed by 100 samples, still reads 0 in
    // its first 64 frames.
    EXPECT_EQ(probe.copies[0].right, 0.5f);
    EXPECT_EQ(probe.copies[1].left, 0.0f);
    EXPECT_EQ(probe.copies[1].right, 0.0f);
}

struct MonoMeteringTest : MeteringTest {
    MonoMeteringTest() : MeteringTest(0) {}
};

TEST_F(MonoMeteringTest, OneChannelLeavesTheRightLevelAtZero)
{
    Levels probe(meter.GetResultDelegate());
    StartFlowing();
    const std::vector<float> loud(64, 0.25f);
    // Both channels carry signal, so a right level of 0 cannot come from silent input.
    Run(64, loud, loud);
    Run(64, loud, loud);
    ASSERT_FALSE(probe.copies.empty());
    EXPECT_EQ(probe.copies.back().left, 0.25f);
    EXPECT_EQ(probe.copies.back().right, 0.0f);
}

// A NaN or an infinity counts as silence in both modes: the meter posts exactly what it posts
// with 0 in its place, through its delays too, and the smoothed RMS level goes on measuring.
TEST(SimpleLevelMeterResults, NonFiniteSamplesCountAsSilence)
{
    using TestSupport::kInfinity;
    using TestSupport::kNaN;
    // An aggregate with a base: the inner braces fill the BadSample, the value after them the
    // mode.
    struct Case : TestSupport::BadSample {
        unsigned mode;
    };
    const Case cases[] = {
        {{"NaN left, RMS", kNaN, true, false}, SimpleLevelMeter::kRMSDetection},
        {{"NaN both, RMS", kNaN, true, true}, SimpleLevelMeter::kRMSDetection},
        {{"+inf right, RMS", kInfinity, false, true}, SimpleLevelMeter::kRMSDetection},
        {{"-inf both, RMS", -kInfinity, true, true}, SimpleLevelMeter::kRMSDetection},
        {{"NaN left, peak", kNaN, true, false}, SimpleLevelMeter::kPeakDetection},
        {{"+inf both, peak", kInfinity, true, true}, SimpleLevelMeter::kPeakDetection},
        {{"-inf right, peak", -kInfinity, false, true}, SimpleLevelMeter::kPeakDetection},
    };
    struct Meter {
        explicit Meter(unsigned mode) : meter(&host, kRate, 2, "Meter")
        {
            host.busy = true;
            meter.SetEnumParamValue(kDSPSide, 1, mode);
            meter.SetMaxDelaySamples(256);
            // Delays the right channel, so bad samples from block 10 (2560 to 2815) leave the line
            // at 2660 to 2915, reaching into block 11.
            meter.GetDelays()[1].SetDelaySamples(100);
            MeterTest::MailboxRounds(host, meter);
        }
        DSPTest::TestHost host;
        SimpleLevelMeter meter;
        // Declared last so that it subscribes to a finished meter, yet before the constructor body
        // runs the mailbox rounds.
        Levels probe{meter.GetResultDelegate()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Meter poisoned(c.mode), clean(c.mode);
        size_t allocations = 0;
        for (unsigned block = 0; block < 40; ++block) {
            for (Meter* m : {&poisoned, &clean}) {
                std::vector<float> left = Sine(256, 256 * block, 0.5f), right = Sine(256, 256 * block, 0.25f);
                // All of block 10 and one sample of block 20.
                for (unsigned i = 0; i < 256; ++i) {
                    if (block == 10 || (block == 20 && i == 5)) {
                        const float value = m == &poisoned ? c.bad : 0.0f;
                        // Only the channels flagged in the case are overwritten; the other keeps
                        // its sine.
                        left[i] = c.left ? value : left[i];
                        right[i] = c.right ? value : right[i];
                    }
                }
                float* channels[] = {left.data(), right.data()};
                TestSupport::AllocationCounter counter;
                m->meter.Process(256, channels);
                // Read before the mailbox rounds, so that only allocations made by Process count.
                allocations += counter.Count();
                MeterTest::MailboxRounds(m->host, m->meter);
            }
        }
        EXPECT_EQ(allocations, 0u);
        ASSERT_EQ(poisoned.probe.copies.size(), 40u);
        ASSERT_EQ(clean.probe.copies.size(), 40u);
        for (size_t k = 0; k < 40; ++k) {
            // Exact equality works because both meters should do identical arithmetic. A NaN that
            // got through would fail too, as it equals nothing.
            ASSERT_EQ(poisoned.probe.copies[k].left, clean.probe.copies[k].left) << k;
            ASSERT_EQ(poisoned.probe.copies[k].right, clean.probe.copies[k].right) << k;
        }
        // Equality alone would also hold if both meters were stuck at 0. The bound lies below both
        // amplitudes, 0.5 and 0.25.
        EXPECT_GT(poisoned.probe.copies.back().left, 0.1f);
        EXPECT_GT(poisoned.probe.copies.back().right, 0.1f);
    }
}

TEST_F(MeteringTest, MeasuringAllocatesNothing)
{
    meter.SetEnumParamValue(kDSPSide, 1, SimpleLevelMeter::kRMSDetection);
    meter.SetMaxDelaySamples(256);
    meter.GetDelays()[1].SetDelaySamples(30);
    Levels probe(meter.GetResultDelegate());
    StartFlowing();
    std::vector<float> left = Sine(512, 0, 0.5f), right = left;
    float* channels[] = {left.data(), right.data()};
    // Starts after the buffers, delays and subscription are set up, so the loop measures Process
    // alone.
    TestSupport::AllocationCounter counter;
    for (int block = 0; block < 4; ++block)
        meter.Process(512, channels);
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
