/*
 * Checks a level meter element that wraps an inner meter: which parameters it passes on, how it
 * applies a latency to its delay lines, and that audio runs through it untouched. Each test builds
 * its own host and two-channel meter, so no state carries over. Latency reaches the meter at once,
 * through a command object, or posted to the host, where a busy host holds it back until the next
 * processed block. The tests read the outcome from the compensation value and the delay lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/imager/PelluxLevelMeter.h"
#include "dsp/imager/SetIOMeterLatencyCommand.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParamRowCheck.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::ElementParamValue;
using DSP::kDSPSide;
using DSP::kUISide;
using DSP::PelluxLevelMeter;
using DSPTest::ParamRow;

// The limit counts samples, so the rate itself serves as the limit; the cast drops any fraction of
// a sample.
PelluxLevelMeter::MeterSettings InputSettings(float rate)
{
    return {PelluxLevelMeter::kInputMeter, static_cast<uint32_t>(rate)};
}

// An input meter with the limit the DSP set gives it (one second) unless a test says otherwise.
struct Fixture {
    explicit Fixture(PelluxLevelMeter::MeterSettings settings = InputSettings(48000.0f))
        : meter(&host, "Level Meter Input", 48000.0f, 2, settings)
    {
    }
    // The meter is built with the host's address, and members are built in the order they are
    // declared. The host must stay above the meter, which also makes it outlive the meter.
    DSPTest::TestHost host;
    PelluxLevelMeter meter;
};

TEST(PelluxLevelMeter, MirrorsSixteenParametersOfTheInnerMeter)
{
    Fixture f;
    const ParamRow rows[] = {
        {0, "Peak/RMS Scale Type", 'e', 0, 4, 1, 1},
        {1, "K-System Scale Type", 'e', 0, 2, 1, 1},
        {2, "Enable", 'b', 0, 1, 1, 1},
        {3, "Detect Intersample Peaks", 'b', 0, 1, 0, 1},
        {4, "Show Peak Hold", 'b', 0, 1, 1, 1},
        {5, "Readout Type", 'e', 0, 1, 0, 1},
        {6, "LUFS Scale Type", 'e', 0, 4, 1, 1},
        {7, "Meter Source", 'e', 0, 1, 0, 1},
        {8, "LUFS Target Type", 'e', 0, 1, 0, 1},
        {9, "Peak Target", 'f', -20, 0, 0, 1},
        {10, "Loudness Target", 'f', -46, 0, -23, 1},
        {11, "Display Type", 'e', 0, 8, 0, 1, nullptr, "RMS", "Short Term + Max Peak"},
        {12, "Peak Hold Time", 'e', 0, 6, 3, 1},
        {13, "RMS Time", 'e', 0, 6, 2, 1},
        {14, "RMS Standard", 'e', 0, 1, 0, 1},
        {15, "Enable LUFS", 'b', 0, 1, 1, 1},
    };
    EXPECT_EQ(f.meter.GetNumParams(), 16u);
    DSPTest::ExpectParamRows(f.meter, rows);
    EXPECT_EQ(f.meter.GetInnerMeter().GetName(), String("Level Meter Input"));
    EXPECT_EQ(f.meter.GetNumChildren(), 1u);
}

TEST(PelluxLevelMeter, DisplayTypeSkipsTheDialogueDisplay)
{
    Fixture f;
    // The outer value 8 must reach the inner meter as 9, because inner value 8 is left out; 0 to 7
    // map to themselves.
    const unsigned expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 9};
    for (unsigned value = 0; value < std::size(expected); ++value) {
        SCOPED_TRACE(value);
        f.meter.SetParamValue(kUISide, "Display Type", ElementParamValue(value));
        EXPECT_EQ(f.meter.GetInnerMeter().GetEnumValue(kUISide, "Display Type"), expected[value]);
    }
}

TEST(PelluxLevelMeter, CompensationIsCutToTheLimitAndTheDelayLength)
{
    struct Case {
        uint32_t limit;
        uint32_t requested;
        uint32_t compensation;
        unsigned delay;
    };
    // The compensation value is expected to keep the request in full, and the cut shows in the
    // delay lines. With a limit of 512, a request of 1024 reports 1024 but delays by 512.
    const Case cases[] = {
        {48000, 1024, 1024, 1024},
        {48000, 96000, 96000, 48000},
        {512, 1024, 1024, 512},
        {48000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        Fixture f({PelluxLevelMeter::kInputMeter, c.limit});
        // Start elsewhere, so that a request of 0 is a change.
        f.meter.SetLatency(PelluxLevelMeter::kApplyNow, 7);
        f.meter.SetLatency(PelluxLevelMeter::kApplyNow, c.requested);
        EXPECT_EQ(f.meter.GetLatencyCompensation(), c.compensation);
        // There is one delay line per channel. The assert ends the test if there are none, since
        // the loop below would pass over an empty list without checking anything.
        ASSERT_EQ(f.meter.GetDelays().size(), 2u);
        for (const DSP::DelayLine& delay : f.meter.GetDelays())
            EXPECT_EQ(delay.GetDelaySamples(), c.delay);
    }
}

TEST(PelluxLevelMeter, OutputMeterAndUnknownModesIgnoreLatency)
{
    Fixture output({PelluxLevelMeter::kOutputMeter, 0});
    output.meter.SetLatency(PelluxLevelMeter::kApplyNow, 512);
    output.meter.SetLatency(PelluxLevelMeter::kPostCommand, 512);
    EXPECT_EQ(output.meter.GetLatencyCompensation(), 0u);
    EXPECT_TRUE(output.meter.GetDelays().empty());

    Fixture input;
    // A mode that is neither of the two named ones must change nothing, even on an input meter
    // whose limit would admit 512 samples.
    input.meter.SetLatency(2, 512);
    input.meter.SetLatency(-1, 512);
    EXPECT_EQ(input.meter.GetLatencyCompensation(), 0u);
}

TEST(PelluxLevelMeter, CommandAppliesTheLatencyAndIsDone)
{
    Fixture f;
    DSP::SetIOMeterLatencyCommand command(&f.meter, 2048);
    // False is expected both after the latency has been applied and for a null meter, where there
    // is nothing to act on.
    EXPECT_FALSE(command.ExecuteLocked());
    EXPECT_EQ(f.meter.GetLatencyCompensation(), 2048u);
    DSP::SetIOMeterLatencyCommand empty(nullptr, 4096);
    EXPECT_FALSE(empty.ExecuteLocked());
}

TEST(PelluxLevelMeter, PostedLatencyWaitsForTheNextBlockWhileTheHostIsBusy)
{
    Fixture f;
    f.host.busy = true;
    f.meter.SetLatency(PelluxLevelMeter::kPostCommand, 300);
    // Posting alone must not change the value while the host is busy; Process then has to pick up
    // the pending 300.
    EXPECT_EQ(f.meter.GetLatencyCompensation(), 0u);
    std::vector<float> left(64, 0.5f), right(64, -0.5f);
    float* channels[] = {left.data(), right.data()};
    f.meter.Process(64, channels);
    EXPECT_EQ(f.meter.GetLatencyCompensation(), 300u);
    f.host.busy = false;
    f.meter.DrainCommands();

    // Idle host: the command runs as it is posted; the same value again posts nothing.
    f.meter.SetLatency(PelluxLevelMeter::kPostCommand, 600);
    EXPECT_EQ(f.meter.GetLatencyCompensation(), 600u);
    f.meter.SetLatency(PelluxLevelMeter::kPostCommand, 600);
    EXPECT_EQ(f.meter.GetLatencyCompensation(), 600u);
}

TEST(PelluxLevelMeter, AudioPassesUnchangedWithAndWithoutCompensation)
{
    for (uint32_t compensation : {0u, 100u}) {
        SCOPED_TRACE(compensation);
        Fixture f;
        f.meter.SetLatency(PelluxLevelMeter::kApplyNow, compensation);
        std::vector<float> left(1000), right(1000);
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] = std::sin(0.02f * static_cast<float>(i));
            // The right channel differs from the left in sign and size, so swapped or mixed
            // channels would show in the comparison.
            right[i] = -left[i] * 0.5f;
        }
        const std::vector<float> leftIn = left, rightIn = right;
        float* channels[] = {left.data(), right.data()};
        // Counting starts once the vectors and their copies exist, so their own allocations stay
        // out of it.
        TestSupport::AllocationCounter counter;
        f.meter.Process(1000, channels);
        // A second, shorter block would show delayed samples of the first one if they leaked into
        // the output.
        f.meter.Process(17, channels);
        EXPECT_EQ(counter.Count(), 0u);
        EXPECT_EQ(left, leftIn);
        EXPECT_EQ(right, rightIn);
    }
}

}  // namespace
