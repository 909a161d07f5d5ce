/*
 * Pushes two-channel noise and sines through a Crossover2band stage and checks its three outputs:
 * low band, high band and the undelayed signal. After Configure sets the coefficients and three
 * delays, StageRun feeds a whole signal block by block and collects the outputs for comparison.
 * Filter and delay state carries over between Process calls on one stage, so comparisons that
 * start from silence use a freshly built stage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/crossover/ButterworthDesign.h"
#include "dsp/crossover/Crossover2band.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSignals.h"

namespace {

using DSPTest::Noise;

using DSP::Crossover2band;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 64;

// The three outputs of a stereo stage over a whole signal, fed in blocks.
struct StageRun {
    std::vector<float> low[2], high[2], undelayed[2];

    // Both input channels must have the same length, since the block loop takes its end from
    // channel 0 alone.
    StageRun(Crossover2band& stage, const std::vector<float> (&input)[2], uint32_t block)
    {
        const size_t n = input[0].size();
        for (int c = 0; c < 2; ++c) {
            // A value the stage is not expected to produce, so that samples it fails to write
            // stand out; a zero fill would pass for silence.
            low[c].assign(n, 7.0f);
            high[c].assign(n, 7.0f);
            undelayed[c].assign(n, 7.0f);
        }
        for (size_t done = 0; done < n; done += block) {
            const uint32_t count = static_cast<uint32_t>(std::min<size_t>(block, n - done));
            const float* in[] = {input[0].data() + done, input[1].data() + done};
            float* l[] = {low[0].data() + done, low[1].data() + done};
            float* h[] = {high[0].data() + done, high[1].data() + done};
            float* u[] = {undelayed[0].data() + done, undelayed[1].data() + done};
            stage.Process(in, count, l, h, u);
        }
    }
};

struct Signal {
    std::vector<float> channels[2];
    explicit Signal(size_t n) : channels{Noise(n, 1), Noise(n, 2)} {}
};

TEST(Crossover2bandTest, PassThroughGivesTheDelayedInputAsLowBandAndSilenceAsHighBand)
{
    // Configured with pass-through coefficients, and not configured at all.
    for (bool configure : {true, false}) {
        SCOPED_TRACE(configure);
        Crossover2band stage(2, kRate, kBlock);
        if (configure)
            stage.Configure(nullptr, 0, 5, 3);
        // The direct delay of 5 and the input delay of 3 add up to 8 samples, while an
        // unconfigured stage delays nothing.
        const size_t delay = configure ? 8 : 0;
        Signal input(640);
        StageRun run(stage, input.channels, kBlock);
        for (int c = 0; c < 2; ++c) {
            for (size_t k = 0; k < 640; ++k) {
                const float expected = k >= delay ? input.channels[c][k - delay] : 0.0f;
                ASSERT_EQ(run.low[c][k], expected) << c << " " << k;
                ASSERT_EQ(run.high[c][k], 0.0f);
                ASSERT_EQ(run.undelayed[c][k], 0.0f);
            }
        }
    }
}

TEST(Crossover2bandTest, TheBandsAddUpToTheInputDelayedByTheDirectAndInputDelays)
{
    struct Case {
        uint32_t direct, input, output, block;
    };
    // The last case has an input delay of 100 and an output delay of 200, longer than its
    // 17-sample calls and the stage's maximum block of 64, so delayed samples must survive many
    // calls.
    const Case cases[] = {{0, 0, 0, 64}, {7, 0, 0, 64}, {12, 5, 9, 64}, {30, 100, 200, 17}};
    Signal input(1500);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direct << " " << c.input << " " << c.output << " " << c.block);
        Crossover2band stage(2, kRate, kBlock);
        stage.Configure(LinkwitzRileyBiquads(ButterworthKind::LowPass, 1000.0 / kRate).data(), c.direct, c.input,
                        c.output);
        StageRun run(stage, input.channels, c.block);
        // The output delay is left out because the sum is formed ahead of it: for {12, 5, 9} the
        // input reappears after 17 samples, not 26.
        const size_t total = c.direct + c.input;
        for (int ch = 0; ch < 2; ++ch) {
            // Stops early enough for the look-ahead by the output delay to stay inside the
            // buffers; with 200 the last k is 1299.
            for (size_t k = 0; k + c.output < 1500; ++k) {
                const float expected = k >= total ? input.channels[ch][k - total] : 0.0f;
                // The low band before its output delay is the low output o samples later.
                const float sum = run.undelayed[ch][k] + run.low[ch][k + c.output];
                ASSERT_NEAR(sum, expected, 1e-6f) << ch << " " << k;
                ASSERT_EQ(run.high[ch][k + c.output], run.undelayed[ch][k]);
            }
        }
    }
}

TEST(Crossover2bandTest, TheLowBandIsTheFilteredInputAndBlocksBeyondTheMaximumRunInPieces)
{
    Signal input(1000);
    Crossover2band small(2, kRate, kBlock);
    Crossover2band large(2, kRate, 1000);
    const auto taps = LinkwitzRileyBiquads(ButterworthKind::LowPass, 2000.0 / kRate);
    small.Configure(taps.data(), 4, 2, 6);
    large.Configure(taps.data(), 4, 2, 6);
    StageRun pieces(small, input.channels, 1000);  // 1000 > 64: pieces of 64 inside
    StageRun whole(large, input.channels, 1000);
    for (int c = 0; c < 2; ++c) {
        // 15 pieces of 64 and one of 40 must match a single pass bit for bit, so neither filters
        // nor delays may notice the seams.
        EXPECT_EQ(pieces.low[c], whole.low[c]);
        EXPECT_EQ(pieces.high[c], whole.high[c]);
        EXPECT_EQ(pieces.undelayed[c], whole.undelayed[c]);
    }
    // A 2 kHz low-pass passes a slow sine and stops a fast one (after the filter has settled).
    std::vector<float> slow(2000), fast(2000);
    for (size_t i = 0; i < 2000; ++i) {
        slow[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 100.0 * i / kRate));
        fast[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 15000.0 * i / kRate));
    }
    const std::vector<float> tones[2] = {slow, fast};
    Crossover2band stage(2, kRate, kBlock);
    stage.Configure(taps.data(), 0, 0, 0);
    StageRun run(stage, tones, kBlock);
    float slowPeak = 0.0f, fastPeak = 0.0f;
    // Skips about 21 ms of settling; the 1000 samples left span two periods of the 480-sample slow
    // sine, so its peak is among them.
    for (size_t i = 1000; i < 2000; ++i) {
        slowPeak = std::max(slowPeak, std::fabs(run.low[0][i]));
        fastPeak = std::max(fastPeak, std::fabs(run.low[1][i]));
    }
    EXPECT_NEAR(slowPeak, 1.0f, 0.01f);
    EXPECT_LT(fastPeak, 0.01f);
}

TEST(Crossover2bandTest, AnEmptyBlockWritesNothingAndChangesNothing)
{
    Signal input(256);
    const auto taps = LinkwitzRileyBiquads(ButterworthKind::LowPass, 0.02);
    Crossover2band a(2, kRate, kBlock), b(2, kRate, kBlock);
    a.Configure(taps.data(), 3, 4, 5);
    b.Configure(taps.data(), 3, 4, 5);
    float sentinel[2] = {7.0f, 7.0f};
    float* out[] = {&sentinel[0], &sentinel[1]};
    const float* in[] = {input.channels[0].data(), input.channels[1].data()};
    a.Process(in, 0, out, out, out);
    EXPECT_EQ(sentinel[0], 7.0f);
    EXPECT_EQ(sentinel[1], 7.0f);
    // Had the empty call advanced a filter or a delay line, this run would differ from that of the
    // untouched twin.
    StageRun afterEmpty(a, input.channels, kBlock);
    StageRun plain(b, input.channels, kBlock);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(afterEmpty.low[c], plain.low[c]);
        EXPECT_EQ(afterEmpty.high[c], plain.high[c]);
    }
}

TEST(Crossover2bandTest, ReconfiguringWithinTheReservedDelaysAndProcessingAllocateNothing)
{
    Crossover2band stage(2, kRate, 512);
    const auto taps = LinkwitzRileyBiquads(ButterworthKind::LowPass, 0.01);
    std::vector<float> left = Noise(512, 3), right = Noise(512, 4), outL(512), outR(512), highL(512), highR(512);
    const float* in[] = {left.data(), right.data()};
    float* low[] = {outL.data(), outR.data()};
    float* high[] = {highL.data(), highR.data()};
    // Counts from here, after the buffers and the stage exist, so construction may allocate but
    // Configure and Process may not.
    TestSupport::AllocationCounter counter;
    // 100 ms at 48 kHz is 4800 samples of delay on top of the block.
    stage.Configure(taps.data(), 2000, 2800, 4800);
    stage.Process(in, 512, low, high, nullptr);
    stage.Configure(taps.data(), 10, 20, 30);
    // The high and undelayed outputs may each be null; the two Process calls leave out one apiece.
    stage.Process(in, 512, low, nullptr, high);
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
