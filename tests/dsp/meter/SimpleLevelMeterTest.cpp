/*
 * Builds a meter for two channels at 48 kHz on a test host in each test and checks it from
 * outside. Parameters go in through the setter and come back as the coefficient; audio goes
 * through in place and is compared with a copy taken beforehand. The delay lines are inspected
 * through the meter that owns them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/meter/SimpleLevelMeter.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParamRowCheck.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::kDSPSide;
using DSP::SimpleLevelMeter;

TEST(SimpleLevelMeter, RegistersItsThreeParameters)
{
    DSPTest::TestHost host;
    SimpleLevelMeter meter(&host, 48000.0f, 2, "Meter");
    const DSPTest::ParamRow rows[] = {
        {0, "Bypass", 'b', 0, 1, 0},
        {1, "Detection Mode", 'e', 0, 1, 0, 0, nullptr, "Peak Detection", "RMS Detection"},
        {2, "RMS Time MS", 'f', 10, 2000, 25},
    };
    EXPECT_EQ(meter.GetNumParams(), 3u);
    DSPTest::ExpectParamRows(meter, rows);
    EXPECT_EQ(meter.GetDelays().size(), 2u);
    EXPECT_TRUE(meter.IsActive(0));
}

TEST(SimpleLevelMeter, RMSTimeSetsThePerSampleCoefficient)
{
    DSPTest::TestHost host;
    SimpleLevelMeter meter(&host, 48000.0f, 2, "Meter");
    // The expected value is 1 - exp(-1 / (seconds x rate)). 25 ms is 1200 samples, giving about
    // 0.00083; 1 ms is raised to 10 ms and 5000 ms lowered to 2000 ms, the ends of the parameter's
    // range.
    struct Case {
        float milliseconds;
        float expected;
    };
    // Out-of-range times are clamped by the parameter before the coefficient is formed.
    const Case cases[] = {
        {25.0f, static_cast<float>(1.0 - std::exp(-1.0 / (0.025 * 48000.0)))},
        {1.0f, static_cast<float>(1.0 - std::exp(-1.0 / (0.010 * 48000.0)))},
        {5000.0f, static_cast<float>(1.0 - std::exp(-1.0 / (2.0 * 48000.0)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        meter.SetFloatParamValue(kDSPSide, 2, c.milliseconds);
        EXPECT_NEAR(meter.GetCoefficient(), c.expected, 1e-7f);
    }
}

TEST(SimpleLevelMeter, PassesAudioThroughWithoutAllocating)
{
    DSPTest::TestHost host;
    SimpleLevelMeter meter(&host, 48000.0f, 2, "Meter");
    meter.SetMaxDelaySamples(256);
    // A delay of 100 samples is set, yet the output must equal the input sample for sample: the
    // delay must not shift the audio.
    meter.GetDelays()[0].SetDelaySamples(100);
    std::vector<float> left(512), right(512);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = std::sin(0.01f * static_cast<float>(i));
        right[i] = -0.5f * left[i];
    }
    const std::vector<float> leftIn = left, rightIn = right;
    float* channels[] = {left.data(), right.data()};
    // Counting starts after the vectors and copies exist, so only the two calls are measured.
    TestSupport::AllocationCounter counter;
    meter.Process(512, channels);
    meter.Process(0, channels);
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(left, leftIn);
    EXPECT_EQ(right, rightIn);
}

TEST(SimpleLevelMeter, DelaysCanBeGivenRoomAndStartOff)
{
    DSPTest::TestHost host;
    SimpleLevelMeter meter(&host, 48000.0f, 2, "Meter");
    meter.SetMaxDelaySamples(1024);
    for (const DSP::DelayLine& delay : meter.GetDelays()) {
        EXPECT_GE(delay.GetMaxSamples(), 1024u);
        EXPECT_LE(delay.GetMaxSamples(), 1025u);
        EXPECT_EQ(delay.GetDelaySamples(), 0u);
    }
}

}  // namespace
