#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/meter/Level.h"
#include "tests/dsp/meter/LevelFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/BadSamples.h"
#include "tests/support/ParamRowCheck.h"
#include "tests/support/TestElementHost.h"
#include "tests/support/TestSignals.h"

namespace {

using DSP::Meter::Level::ChannelLevels;
using namespace LevelTest;
using StereoFixture = LevelFixture;

TEST(LevelMeterElement, RegistersThirtyParametersWithTheConfiguredKind)
{
    DSPTest::TestHost host;
    Level meter(&host, 48000.0f, 2, "Level Meter Input", MachineWideConfig());
    EXPECT_EQ(meter.GetNumParams(), 30u);
    // Rows with a fixed kind keep it; the rest take the configuration's (machine-wide here).
    const DSPTest::ParamRow rows[] = {
        {0, "Enable", 'b', 0, 1, 1, 1},
        {2, "Detect Intersample Peaks", 'b', 0, 1, 0, 1},
        {3, "Enable cubic interpolation for intersample peak detection", 'b', 0, 1, 1, 0},
        {6, "Enable LUFS", 'b', 0, 1, 1, 1},
        {9, "Loudness Overflow", 'b', 0, 1, 0, 0},
        {10, "Allow disabling intersample peak detection in LUFS", 'b', 0, 1, 0, 1},
        {11, "Bypass", 'b', 0, 1, 0, 1},
        {13, "Enable Loudness Automation Output", 'b', 0, 1, 0, 1},
        {14, "Peak/RMS Scale Type", 'e', 0, 4, 1, 1, nullptr, "dB (linear)", "EBU +18"},
        {15, "K-System Scale Type", 'e', 0, 2, 1, 1, nullptr, "K-20", "K-12"},
        {18, "RMS Time", 'e', 0, 6, 2, 1, nullptr, "10 (PPM)", "5000"},
        {20, "Peak Hold Time", 'e', 0, 6, 3, 1, nullptr, "5", "Infinite"},
        {22, "Display Type", 'e', 0, 9, 2, 1, nullptr, "RMS", "Short Term + Max Peak"},
        {25, "True peak detection mode", 'e', 0, 2, 2, 1, nullptr, "Minimal BS.1770-3", "Safest"},
        {26, "Integrated Loudness Value", 'f', -180, 0, 0, 0},
        {27, "Peak Target", 'f', -20, 0, 0, 1},
        {28, "Loudness Target", 'f', -46, 0, -23, 1},
        {29, "Loudness Tolerance", 'f', 0, 10, 0, 0},
    };
    DSPTest::ExpectParamRows(meter, rows);
}

TEST(LevelMeterElement, ConfigurationDecidesDefaultsAndOfferedDisplayTypes)
{
    DSPTest::TestHost host;
    LevelConfig config;
    config.noLoudness = true;
    config.loudnessTarget = -16.0f;
    config.detectIntersamplePeaks = true;
    config.truePeakMode = 1;
    config.enableLUFS = true;
    Level meter(&host, 44100.0f, 2, "Meter", config);
    const DSPTest::ParamRow rows[] = {
        {2, "Detect Intersample Peaks", 'b', 0, 1, 1, 0},
        {22, "Display Type", 'e', 0, 4, 2, 0, nullptr, "RMS", "Single Peak"},
        {25, "True peak detection mode", 'e', 0, 2, 1, 0},
        {28, "Loudness Target", 'f', -46, 0, -16, 0},
    };
    DSPTest::ExpectParamRows(meter, rows);
}

// The peak decay per 128-sample chunk at the default "RMS Time" (300 ms): the square root of the
// RMS average's (1 - c) to the 128th.
double PeakChunkDecay(double rate = 48000.0)
{
    const double c = 1.0 - std::exp(-1.0 / (0.15 * rate));
    return std::pow(std::sqrt(1.0 - c), 128.0);
}

TEST(LevelMeterBallistics, ABlockRunsInChunksOf128)
{
    // 300 frames are 128, 128 and 44: a peak decays once per chunk boundary it has behind it.
    struct Case {
        unsigned impulseAt;
        int decays;
    };
    const Case cases[] = {{0, 2}, {127, 2}, {128, 1}, {255, 1}, {256, 0}, {299, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.impulseAt);
        StereoFixture f(PlainConfig());
        std::vector<float> block(300, 0.0f);
        block[c.impulseAt] = 0.5f;
        f.Run(block);
        EXPECT_EQ(f.Stream().chunkCount, 3u);
        EXPECT_EQ(f.Stream().sampleCount, 300u);
        EXPECT_NEAR(f.Stream().currentPeak[0], 0.5 * std::pow(PeakChunkDecay(), c.decays), 1e-6);
        EXPECT_FLOAT_EQ(f.Stream().largestPeak[0], 0.5f);
        EXPECT_EQ(f.Stream().currentPeak[1], 0.0f);
    }
}

TEST(LevelMeterBallistics, HoldsExpireAfterTheHoldTimeExceptInfinite)
{
    StereoFixture finite(PlainConfig());
    finite.SetEnum("Peak Hold Time", 0);  // 5 ms: round(240 / 128) = 2 chunks
    StereoFixture infinite(PlainConfig());
    infinite.SetEnum("Peak Hold Time", 6);
    for (StereoFixture* f : {&finite, &infinite}) {
        std::vector<float> block(128, 0.0f);
        block[5] = 0.8f;
        f->Run(block);
        f->RunSilence(128);
    }
    // Two chunks of holding (the peak's own among them), then the held peak falls like the current
    // one.
    EXPECT_FLOAT_EQ(finite.Stream().heldPeak[0], 0.8f);
    finite.RunSilence(128);
    EXPECT_LT(finite.Stream().heldPeak[0], 0.8f);

    // Ten seconds later the "Infinite" hold is still where it was; the current peak is gone.
    infinite.RunSilence(8192, 60);
    EXPECT_FLOAT_EQ(infinite.Stream().heldPeak[0], 0.8f);
    EXPECT_EQ(infinite.Stream().currentPeak[0], 0.0f);
    EXPECT_FLOAT_EQ(infinite.Stream().singlePeak, 0.8f);
    infinite.meter.ResetChannel(0, 0, false);
    EXPECT_EQ(infinite.Stream().heldPeak[0], 0.0f);
}

TEST(LevelMeterBallistics, RMSFollowsAOnePoleMeanSquare)
{
    StereoFixture f(PlainConfig());
    f.Run(std::vector<float>(96000, 0.5f));
    // Two seconds of a constant 0.5 settle the 150 ms average to 0.25.
    EXPECT_NEAR(f.Stream().currentRMS[0], 0.25, 1e-4);
    EXPECT_NEAR(f.Stream().heldRMS[0], 0.25, 1e-4);
    std::vector<ChannelLevels> records(24);
    ASSERT_TRUE(f.meter.FillLevels(0, records));
    // AES-17: a full-scale sine reads 0 dB, so the RMS of a constant reads sqrt(2) higher.
    EXPECT_NEAR(records[0].rms, 0.5 * std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(records[0].kRMS, records[0].rms * std::pow(10.0, 14.0 / 20.0), 1e-3);
    f.SetEnum("RMS Standard", 1);
    ASSERT_TRUE(f.meter.FillLevels(0, records));
    EXPECT_NEAR(records[0].rms, 0.5, 1e-4);
}

TEST(LevelMeterClips, ClipsStayUntilClearedAndABadRowOrChannelIsIgnored)
{
    StereoFixture f;
    f.SetFloat("Peak Target", -6.0f);
    f.SetBool("Enable LUFS", false);
    std::vector<float> block(256, 0.1f);
    block[3] = 0.6f;
    block[200] = -0.7f;
    block[201] = 0.5f;  // below the target of 10^(-6/20)
    f.Run(block);
    f.RunSilence(512, 4);
    EXPECT_TRUE(f.Stream().clipFlags[0]);
    EXPECT_EQ(f.Stream().clipCounts[0], 2);
    EXPECT_FALSE(f.Stream().clipFlags[1]);

    f.meter.ClearClip(2, 0);
    f.meter.ClearClip(0, 2);
    f.meter.ClearClip(std::numeric_limits<uint32_t>::max(), 0);
    EXPECT_TRUE(f.Stream().clipFlags[0]);
    EXPECT_EQ(f.Stream().clipCounts[0], 2);
    f.meter.ClearClip(0, 0);
    EXPECT_FALSE(f.Stream().clipFlags[0]);
    EXPECT_EQ(f.Stream().clipCounts[0], 0);
}

TEST(LevelMeterReset, ResetChannelKeepsToItsRowAndChannel)
{
    StereoFixture f(PlainConfig());
    std::vector<float> samples(256, 0.0f);
    samples[10] = 0.9f;
    f.Feed({samples, samples});

    // Out of range: nothing happens (and nothing is written beyond the vectors).
    f.meter.ResetChannel(2, 0, true);
    f.meter.ResetChannel(0, 2, true);
    f.meter.ResetChannel(0, std::numeric_limits<uint32_t>::max(), true);
    EXPECT_FALSE(f.Stream().fullResetRequested);
    EXPECT_FLOAT_EQ(f.Stream().largestPeak[0], 0.9f);
    EXPECT_FLOAT_EQ(f.Stream().largestPeak[1], 0.9f);

    f.meter.ResetChannel(0, 1, false);
    EXPECT_FLOAT_EQ(f.Stream().largestPeak[0], 0.9f);
    EXPECT_EQ(f.Stream().largestPeak[1], 0.0f);
    EXPECT_EQ(f.Stream().heldPeak[1], 0.0f);

    // A full reset waits for the stream's next block, which starts with a full settle.
    f.meter.ResetChannel(0, 1, true);
    EXPECT_TRUE(f.Stream().fullResetRequested);
    EXPECT_FLOAT_EQ(f.Stream().largestPeak[0], 0.9f);
    f.RunSilence(64);
    EXPECT_FALSE(f.Stream().fullResetRequested);
    EXPECT_EQ(f.Stream().largestPeak[0], 0.0f);
    EXPECT_EQ(f.Stream().sampleCount, 64u);
    EXPECT_EQ(f.meter.GetTotalFrames(), 64u);
}

TEST(LevelMeterReset, ResetAllSettlesEveryStreamAndTheFrameTotal)
{
    StereoFixture f(PlainConfig());
    f.Run(std::vector<float>(1000, 0.3f));
    EXPECT_EQ(f.meter.GetTotalFrames(), 1000u);
    f.meter.ResetAll(true);
    EXPECT_EQ(f.meter.GetTotalFrames(), 0u);
    EXPECT_EQ(f.Stream().largestPeak[0], 0.0f);
    EXPECT_EQ(f.Stream().sampleCount, 0u);
    EXPECT_TRUE(f.meter.GetResultsResetFlag());
    f.RunSilence(10);
    EXPECT_FALSE(f.meter.GetResultsResetFlag());
}

// A setting whose handler settles fully starts the measurement anew whatever came between it and
// the settle before (a new meter's handlers settle it many times over, and a settle with nothing
// new to clear may be skipped, never one after a change).
TEST(LevelMeterReset, ASettlingSettingStartsAnewAfterWhateverCameSinceTheLastSettle)
{
    struct Case {
        const char* what;
        void (*between)(StereoFixture&);
    };
    const Case cases[] = {
        {"a block", [](StereoFixture& f) { f.Run(Sine(0.01, 1000.0, -6.0)); }},
        {"blocks", [](StereoFixture& f) { f.Run(Sine(0.5, 1000.0, -6.0)); }},
        {"a full channel reset", [](StereoFixture& f) { f.meter.ResetChannel(0, 0, true); }},
        {"blocks, then a new RMS time", [](StereoFixture& f) {
             f.Run(Sine(0.5, 1000.0, -6.0));
             f.SetEnum("RMS Time", 4);
         }},
        {"blocks, then the gate switched", [](StereoFixture& f) {
             f.Run(Sine(0.5, 1000.0, -6.0));
             f.SetBool("Enable LUFS gate", false);
         }},
        {"a framework reset", [](StereoFixture& f) { f.meter.Reset(); }},
    };
    const auto settle = [](StereoFixture& f, int round) { f.SetEnum("K-System Scale Type", round % 3); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StereoFixture f;
        settle(f, 2);
        c.between(f);
        settle(f, 0);
        EXPECT_EQ(f.meter.GetTotalFrames(), 0u);
        const StreamState& stream = f.Stream();
        EXPECT_EQ(stream.sampleCount, 0u);
        EXPECT_EQ(stream.chunkCount, 0u);
        EXPECT_EQ(stream.largestPeak[0], 0.0f);
        EXPECT_EQ(stream.heldPeak[0], 0.0f);
        EXPECT_EQ(stream.largestMomentary, 0.0f);
        EXPECT_EQ(stream.integrated, 0.0f);
        EXPECT_FALSE(stream.fullResetRequested);
        EXPECT_EQ(stream.loudness.gatedMomentaryCount, 0u);
        EXPECT_EQ(stream.loudness.momentaryFullChunks, 0u);
        EXPECT_EQ(std::count(stream.loudness.momentaryHistogram.begin(), stream.loudness.momentaryHistogram.end(), 0u),
                  static_cast<std::ptrdiff_t>(stream.loudness.momentaryHistogram.size()));
        // And it measures again from there.
        f.Run(Sine(0.5, 1000.0, -6.0));
        EXPECT_GT(f.Stream().largestPeak[0], 0.4f);
    }
}

TEST(LevelMeterReset, TheFrameworkResetStartsAnewUnlessSkipSettleIsOn)
{
    StereoFixture f(PlainConfig());
    f.Run(std::vector<float>(1000, 0.3f));
    f.SetBool("Skip Settle", true);
    f.meter.Reset();
    EXPECT_EQ(f.Stream().sampleCount, 1000u);
    EXPECT_FALSE(f.Stream().fullResetRequested);

    // The framework resets an element once between blocks.
    f.RunSilence(10);
    f.SetBool("Skip Settle", false);
    f.meter.Reset();
    // The partial settle keeps the largest values; the request makes the next block settle fully.
    EXPECT_EQ(f.Stream().sampleCount, 0u);
    EXPECT_FLOAT_EQ(f.Stream().largestPeak[0], 0.3f);
    EXPECT_TRUE(f.Stream().fullResetRequested);
    f.RunSilence(10);
    EXPECT_EQ(f.Stream().largestPeak[0], 0.0f);
}

TEST(LevelMeterSource, MidSideMeasuresMidAndSideWithoutLoudness)
{
    StereoFixture f(PlainConfig());
    f.SetEnum("Meter Source", 1);
    std::vector<float> left(128, 0.6f), right(128, 0.2f);
    float* channels[] = {left.data(), right.data()};
    f.meter.Process(128, channels);
    EXPECT_FLOAT_EQ(f.Stream().largestPeak[0], 0.4f);
    EXPECT_FLOAT_EQ(f.Stream().largestPeak[1], 0.2f);
    EXPECT_EQ(left, std::vector<float>(128, 0.6f));

    // Measuring loudness, the meter measures left and right whatever the source.
    f.SetBool("Enable LUFS", true);
    f.meter.Process(128, channels);
    EXPECT_GT(f.Stream().largestPeak[0], 0.59f);
}

TEST(LevelMeterResults, DisabledMeasurementsWriteConstructedValues)
{
    LevelConfig config = PlainConfig();
    config.sampleStatistics = true;
    StereoFixture f(config);
    f.Run(std::vector<float>(512, 0.5f));
    std::vector<ChannelLevels> records(24);
    ASSERT_TRUE(f.meter.FillLevels(0, records));
    EXPECT_GT(records[0].peak, 0.0f);
    EXPECT_GT(records[0].rms, 0.0f);
    EXPECT_NEAR(records[0].meanSquare, 2.0 * 0.25, 1e-6);
    EXPECT_NEAR(records[0].dc, 0.5, 1e-6);

    // The same (pooled) records again with peak and RMS off: nothing stale survives.
    f.SetBool("Enable Peak", false);
    f.SetBool("Enable RMS", false);
    f.Run(std::vector<float>(512, 0.5f));
    ASSERT_TRUE(f.meter.FillLevels(0, records));
    const ChannelLevels fresh;
    EXPECT_EQ(records[0].peak, fresh.peak);
    EXPECT_EQ(records[0].heldPeak, fresh.heldPeak);
    EXPECT_EQ(records[0].singlePeak, fresh.singlePeak);
    EXPECT_EQ(records[0].kLargestPeak, fresh.kLargestPeak);
    EXPECT_EQ(records[0].rms, fresh.rms);
    EXPECT_EQ(records[0].kHeldRMS, fresh.kHeldRMS);
    EXPECT_EQ(records[0].largestRMS, fresh.largestRMS);
    // Records beyond the channels keep their constructed values.
    for (size_t r = 2; r < records.size(); ++r)
        EXPECT_EQ(records[r], fresh);
}

TEST(LevelMeterResults, MeansOverNoSamplesAreZero)
{
    LevelConfig config = PlainConfig();
    config.sampleStatistics = true;
    StereoFixture f(config);
    std::vector<ChannelLevels> records(24);
    // Right after a settle, and in the stream that is never measured.
    f.meter.ResetAll(true);
    ASSERT_TRUE(f.meter.FillLevels(0, records));
    EXPECT_EQ(records[0].meanSquare, 0.0f);
    EXPECT_EQ(records[0].dc, 0.0f);
    f.Run(std::vector<float>(512, 0.5f));
    ASSERT_TRUE(f.meter.FillLevels(1, records));
    EXPECT_EQ(records[0].meanSquare, 0.0f);
    EXPECT_EQ(records[0].dc, 0.0f);

    std::vector<ChannelLevels> tooFew(1);
    EXPECT_FALSE(f.meter.FillLevels(0, tooFew));
    EXPECT_EQ(tooFew[0], ChannelLevels{});
    EXPECT_FALSE(f.meter.FillLevels(2, records));
}

// A NaN or an infinity from the host counts as silence: in one channel or both, a whole block of
// them or a single sample, every reading (peaks, RMS, clips, statistics, the loudness values, the
// gating histograms) ends as it does with 0 in their place, and the audio passes through as it
// came. Measured with loudness (true peaks, K-weighting, windows) and, without it, from mid and
// side.
TEST(LevelMeterElement, NonFiniteSamplesCountAsSilence)
{
    constexpr unsigned kBlock = 512;
    constexpr size_t kFrames = 470 * kBlock;  // 5 s
    const std::vector<float> left = DSPTest::Noise<float>(kFrames, 21, 0.3f);
    const std::vector<float> right = DSPTest::Noise<float>(kFrames, 22, 0.3f);
    // The bad samples: all of the block at 1.5 s and one sample at 2.5 s.
    const auto bad = [](size_t frame) { return frame / kBlock == 140 || frame == 120000; };
    LevelConfig config = MachineWideConfig();
    config.sampleStatistics = true;
    for (const bool midSide : {false, true}) {
        for (const TestSupport::BadSample& c : TestSupport::kBadSamples) {
            SCOPED_TRACE(testing::Message() << c.what << (midSide ? ", mid/side" : ", loudness"));
            StereoFixture poisoned(config), clean(config);
            for (StereoFixture* f : {&poisoned, &clean}) {
                if (midSide) {
                    f->SetBool("Enable LUFS", false);
                    f->SetEnum("Meter Source", 1);
                }
            }
            std::vector<float> blockLeft(kBlock), blockRight(kBlock);
            float* channels[] = {blockLeft.data(), blockRight.data()};
            size_t allocations = 0;
            for (size_t at = 0; at < kFrames; at += kBlock) {
                for (StereoFixture* f : {&poisoned, &clean}) {
                    const float value = f == &poisoned ? c.bad : 0.0f;
                    for (unsigned i = 0; i < kBlock; ++i) {
                        const bool hit = bad(at + i);
                        blockLeft[i] = hit && c.left ? value : left[at + i];
                        blockRight[i] = hit && c.right ? value : right[at + i];
                    }
                    const std::vector<float> before = blockLeft;
                    TestSupport::AllocationCounter counter;
                    f->meter.Process(kBlock, channels);
                    allocations += counter.Count();
                    ASSERT_EQ(std::memcmp(before.data(), blockLeft.data(), kBlock * sizeof(float)), 0);
                }
            }
            EXPECT_EQ(allocations, 0u);
            poisoned.meter.UpdateIntegrated();
            clean.meter.UpdateIntegrated();
            std::vector<ChannelLevels> poisonedRecords(24), cleanRecords(24);
            ASSERT_TRUE(poisoned.meter.FillLevels(0, poisonedRecords));
            ASSERT_TRUE(clean.meter.FillLevels(0, cleanRecords));
            for (unsigned ch = 0; ch < 2; ++ch) {
                SCOPED_TRACE(ch);
                EXPECT_EQ(poisonedRecords[ch], cleanRecords[ch]);
            }
            const StreamState& p = poisoned.Stream();
            const StreamState& q = clean.Stream();
            EXPECT_EQ(p.momentary, q.momentary);
            EXPECT_EQ(p.shortTerm, q.shortTerm);
            EXPECT_EQ(p.integrated, q.integrated);
            EXPECT_EQ(p.loudness.momentaryHistogram, q.loudness.momentaryHistogram);
            EXPECT_EQ(p.loudness.shortTermHistogram, q.loudness.shortTermHistogram);
            EXPECT_EQ(p.loudness.gatedMomentaryCount, q.loudness.gatedMomentaryCount);
            EXPECT_EQ(p.loudness.gatedShortTermSum, q.loudness.gatedShortTermSum);
            if (!midSide) {
                EXPECT_GT(p.loudness.gatedShortTermCount, 0u);
                EXPECT_GT(p.integrated, 0.0f);
            }
        }
    }
}

TEST(LevelMeterElement, NeverChangesTheAudioAndAllocatesNothing)
{
    LevelConfig config = MachineWideConfig();
    config.sampleStatistics = true;
    StereoFixture f(config);
    f.SetBool("Enable Leq", true);
    f.SetEnum("Peak Hold Time", 0);
    std::vector<float> left = DSPTest::Noise<float>(8192, 1, 0.9f), right = DSPTest::Noise<float>(8192, 2, 0.9f);
    const std::vector<float> leftBefore = left, rightBefore = right;
    float* channels[] = {left.data(), right.data()};
    {
        // Loudness with Leq, true peak, clips and statistics; then mid/side sample peaks.
        TestSupport::AllocationCounter counter;
        for (unsigned frames : {300u, 8192u, 64u, 1u})
            f.meter.Process(frames, channels);
        f.SetBool("Enable LUFS", false);
        f.SetEnum("Meter Source", 1);
        for (unsigned frames : {300u, 8192u})
            f.meter.Process(frames, channels);
        f.meter.ResetAll(true);
        EXPECT_EQ(counter.Count(), 0u);
    }
    EXPECT_EQ(left, leftBefore);
    EXPECT_EQ(right, rightBefore);
}

}  // namespace
