#include <gtest/gtest.h>

#include <ebur128.h>

#include <cmath>
#include <vector>

#include "dsp/meter/LoudnessChannels.h"
#include "tests/dsp/meter/LevelFixture.h"
#include "tests/support/TestSignals.h"

namespace {

using namespace LevelTest;

uint64_t HistogramTotalOf(const DSP::Meter::Level::LoudnessState::Histogram& histogram)
{
    return DSP::Meter::Level::HistogramTotal(histogram.data(), static_cast<uint32_t>(histogram.size()));
}

LevelFixture& Fill(LevelFixture& f, const std::vector<std::vector<float>>& signals)
{
    f.Feed(signals);
    return f;
}

TEST(LevelMeterLoudness, AFullScaleSineInOneChannelReadsMinus3Point02)
{
    for (float rate : {48000.0f, 44100.0f}) {
        SCOPED_TRACE(rate);
        LevelFixture f(MachineWideConfig(), rate);
        Fill(f, {Sine(5.0, 997.0, 0.0, rate)});
        EXPECT_NEAR(Lufs(f.Stream().momentary), -3.02, 0.05);
        EXPECT_NEAR(Lufs(f.Stream().shortTerm), -3.02, 0.05);
    }
}

TEST(LevelMeterLoudness, SurroundLayoutsWeighTheirChannels)
{
    // 5.1 is L R C LFE Ls Rs: the low-frequency channel does not count, the surrounds 1.41 times.
    struct Case {
        unsigned channel;
        double expected;
    };
    const Case cases[] = {{0, -3.02}, {2, -3.02}, {3, -400.0}, {4, -3.02 + 10.0 * std::log10(1.41)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        LevelFixture f(MachineWideConfig(), 48000.0f, 8);
        std::vector<std::vector<float>> signals(6, std::vector<float>(5 * 48000, 0.0f));
        signals[c.channel] = Sine(5.0, 997.0, 0.0);
        f.Feed(signals);
        EXPECT_NEAR(Lufs(f.Stream().momentary), c.expected, 0.05);
        EXPECT_NEAR(Lufs(f.Stream().shortTerm), c.expected, 0.05);
    }
}

TEST(LevelMeterLoudness, BelowTheAbsoluteGateNothingIsIntegrated)
{
    LevelFixture f;
    Fill(f, {Sine(6.0, 1000.0, -75.0), Sine(6.0, 1000.0, -75.0)});
    const auto& l = f.Stream().loudness;
    EXPECT_EQ(l.gatedMomentaryCount, 0u);
    EXPECT_EQ(l.gatedShortTermCount, 0u);
    EXPECT_EQ(HistogramTotalOf(l.momentaryHistogram), 0u);
    EXPECT_EQ(f.Stream().integrated, 0.0f);
    EXPECT_EQ(f.Stream().rangeLow, -400.0f);
    EXPECT_EQ(f.Stream().rangeHigh, -400.0f);
    // Still measured, just not integrated.
    EXPECT_NEAR(Lufs(f.Stream().momentary), -75.0, 0.1);
}

TEST(LevelMeterLoudness, TheGateSwitchRecomputesAtOnce)
{
    // Ten seconds at -20 then ten at -50 (each channel): the relative gate drops the quiet part
    // (all but the windows' fall from one level to the other), the ungated mean takes it in.
    std::vector<float> x = Sine(10.0, 1000.0, -20.0);
    Append(x, Sine(10.0, 1000.0, -50.0));
    LevelFixture f;
    Fill(f, {x, x});
    const double gated = Lufs(f.Stream().integrated);
    EXPECT_NEAR(gated, -20.0, 0.2);

    f.SetBool("Enable LUFS gate", false);
    const double ungated = 10.0 * std::log10((std::pow(10.0, -2.0) + std::pow(10.0, -5.0)) / 2.0);
    EXPECT_NEAR(Lufs(f.Stream().integrated), ungated, 0.1);
    f.SetBool("Enable LUFS gate", true);
    EXPECT_NEAR(Lufs(f.Stream().integrated), gated, 1e-6);
}

TEST(LevelMeterLoudness, GeneratedTechCasesReadWithinATenthOfALoudnessUnit)
{
    // Stereo 1 kHz tones, the same in both channels, and the integrated loudness each must read.
    struct Piece {
        double seconds;
        double decibels;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        double integrated;
    };
    const Case cases[] = {
        {"1: -23 dBFS", {{20.0, -23.0}}, -23.0},
        {"2: -33 dBFS", {{20.0, -33.0}}, -33.0},
        {"3: -36, -23, -36", {{10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}}, -23.0},
        {"4: -72, -36, -23, -36, -72",
         {{10.0, -72.0}, {10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}, {10.0, -72.0}},
         -23.0},
        {"5: -26, -20, -26", {{20.0, -26.0}, {20.1, -20.0}, {20.0, -26.0}}, -23.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> x;
        for (const Piece& piece : c.pieces)
            Append(x, Sine(piece.seconds, 1000.0, piece.decibels));
        LevelFixture f;
        Fill(f, {x, x});
        f.meter.UpdateIntegrated();
        EXPECT_NEAR(Lufs(f.Stream().integrated), c.integrated, 0.1);
        if (c.pieces.size() == 1) {
            EXPECT_NEAR(Lufs(f.Stream().momentary), c.integrated, 0.1);
            EXPECT_NEAR(Lufs(f.Stream().shortTerm), c.integrated, 0.1);
        }
    }
}

// After a settle the momentary and short-term windows fill from silence; their values enter the
// gating histograms only once filled, so a steady tone reads no range and its own loudness from
// the start of a measurement: in a new meter, after the framework's reset and after a full one,
// in blocks of any size.
TEST(LevelMeterLoudness, AWindowEntersTheHistogramsOnlyOnceFilled)
{
    enum Start { kNew, kReset, kResetAll };
    struct Case {
        const char* what;
        Start start;
        unsigned block;
    };
    const Case cases[] = {
        {"new, 512", kNew, 512},
        {"new, 64", kNew, 64},
        {"new, 1000", kNew, 1000},
        {"reset, 512", kReset, 512},
        {"reset all, 333", kResetAll, 333},
    };
    // Both channels at -23 dBFS peak: -23 LUFS.
    const std::vector<float> tone = Sine(20.0, 1000.0, -23.0);
    const auto piece = [&](double from, double to) {
        return std::vector<float>(tone.begin() + std::lround(from * 48000), tone.begin() + std::lround(to * 48000));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        if (c.start != kNew) {
            // Something else first, louder and wider.
            const std::vector<float> noise = DSPTest::Noise<float>(3 * 48000, 5, 0.5f);
            f.Feed({noise, Sine(3.0, 200.0, -40.0)}, c.block);
            if (c.start == kReset)
                f.meter.Reset();
            else
                f.meter.ResetAll(true);
        }
        f.Feed({piece(0.0, 2.5), piece(0.0, 2.5)}, c.block);
        // The short-term window (2 s, then 2h + 1 smoothing chunks) has not filled yet.
        EXPECT_EQ(HistogramTotalOf(f.Stream().loudness.shortTermHistogram), 0u);
        EXPECT_GT(HistogramTotalOf(f.Stream().loudness.momentaryHistogram), 0u);
        EXPECT_EQ(f.Stream().rangeLow, -400.0f);
        double at = 2.5;
        for (double until : {5.0, 10.0, 20.0}) {
            SCOPED_TRACE(until);
            f.Feed({piece(at, until), piece(at, until)}, c.block);
            at = until;
            f.meter.UpdateIntegrated();
            EXPECT_GT(f.Stream().rangeLow, -400.0f);
            EXPECT_LT(f.Stream().rangeHigh - f.Stream().rangeLow, 0.1f);
            EXPECT_NEAR(Lufs(f.Stream().integrated), -23.0, 0.05);
        }
    }
}

TEST(LevelMeterLoudness, LeqKeepsItsOwnWeightingAndWindowsBesideLUFS)
{
    struct Meters {
        LevelFixture lufs, leq, both;
        Meters()
        {
            leq.SetBool("Enable LUFS", false);
            for (LevelFixture* f : {&leq, &both})
                f->SetBool("Enable Leq", true);
        }
    };
    // A-weighting is 0 dB at 1 kHz, the 468 curve at 2 kHz: a full-scale sine there reads a mean
    // square of 0.5, posted as sqrt(2 x 0.5) = 1.
    struct Case {
        unsigned weighting;
        double frequency;
    };
    for (const Case& c : {Case{0, 1000.0}, Case{1, 2000.0}}) {
        SCOPED_TRACE(c.weighting);
        Meters m;
        for (LevelFixture* f : {&m.lufs, &m.leq, &m.both})
            f->SetEnum("Leq Weighting Filter", c.weighting);
        std::vector<float> x = Sine(4.0, c.frequency, 0.0);
        Append(x, Sine(4.0, c.frequency, -10.0));
        for (LevelFixture* f : {&m.lufs, &m.leq, &m.both})
            f->Feed({x});
        const StreamState& lufs = m.lufs.Stream();
        const StreamState& leq = m.leq.Stream();
        const StreamState& both = m.both.Stream();
        EXPECT_NEAR(leq.leqLongTerm, 0.5 * (1.0 + 0.1) / 2.0, 0.01);
        EXPECT_NEAR(leq.leqShortTerm, 0.05, 0.005);
        EXPECT_NEAR(leq.leqMomentary, 0.05, 0.005);
        // Measuring both changes neither.
        EXPECT_FLOAT_EQ(both.leqLongTerm, leq.leqLongTerm);
        EXPECT_FLOAT_EQ(both.leqShortTerm, leq.leqShortTerm);
        EXPECT_FLOAT_EQ(both.leqMomentary, leq.leqMomentary);
        EXPECT_FLOAT_EQ(both.momentary, lufs.momentary);
        EXPECT_FLOAT_EQ(both.shortTerm, lufs.shortTerm);
        EXPECT_FLOAT_EQ(both.integrated, lufs.integrated);
    }
}

TEST(LevelMeterLoudness, OverLightsAboveTheThresholdAndClearsAfterItsHold)
{
    // A true peak of 0.905 (just above e^-0.1) with LUFS on; the over clears itself in the 75th
    // chunk after the last over at 48 kHz (round(48000 x 0.2 / 128)).
    LevelFixture f(MachineWideConfig());
    const std::vector<float> loud = Sine(128.0 / 48000.0 * 40, 375.0, 20.0 * std::log10(0.905));
    int lastOver = -1, cleared = -1;
    for (int chunk = 0; chunk < 40 + 200; ++chunk) {
        std::vector<float> block(128, 0.0f);
        if (chunk < 40)
            std::copy_n(loud.begin() + chunk * 128, 128, block.begin());
        f.Run(block);
        if (f.Stream().overCounters[0] == 1)
            lastOver = chunk;
        if (lastOver >= 0 && cleared < 0 && !f.Stream().overFlags[0])
            cleared = chunk;
    }
    ASSERT_GE(lastOver, 39);
    EXPECT_EQ(cleared - lastOver, 75);
    EXPECT_FALSE(f.Stream().overFlags[1]);

    // A settle takes the over with its hold counter: a flag left behind would never clear.
    f.Run(std::vector<float>(loud.begin(), loud.begin() + 1280));
    ASSERT_TRUE(f.Stream().overFlags[0]);
    f.meter.Reset();
    EXPECT_FALSE(f.Stream().overFlags[0]);

    // Below the threshold there is no over; without LUFS not even above it.
    LevelFixture quiet(MachineWideConfig());
    quiet.Feed({Sine(0.5, 375.0, 20.0 * std::log10(0.9))});
    EXPECT_FALSE(quiet.Stream().overFlags[0]);
    LevelFixture plain(PlainConfig());
    plain.Feed({Sine(0.5, 375.0, 0.0)});
    EXPECT_FALSE(plain.Stream().overFlags[0]);
    EXPECT_NEAR(plain.Stream().largestPeak[0], 1.0, 1e-3);
}

TEST(LevelMeterLoudness, TheLargestMomentaryIsDatedBackByTheWindowDelay)
{
    // A burst as long as the momentary window, two seconds in: the loudest momentary window is
    // the one that holds all of it, and its position points back to the burst's middle. (A
    // shorter burst gives a plateau, whose first chunk the taper of the window makes the largest.)
    std::vector<float> x(2 * 48000, 0.0f);
    Append(x, Sine(0.3, 1000.0, -10.0));
    Append(x, std::vector<float>(2 * 48000, 0.0f));
    LevelFixture f;
    f.Feed({x, x});
    const auto position = f.Stream().largestMomentaryPosition;
    ASSERT_TRUE(position.valid);
    EXPECT_NEAR(static_cast<double>(position.sample), 2.15 * 48000, 0.01 * 48000);
    // With nothing before it, the dating stops at the start.
    LevelFixture early;
    early.Feed({Sine(0.05, 1000.0, -10.0), Sine(0.05, 1000.0, -10.0)});
    EXPECT_EQ(early.Stream().largestMomentaryPosition.sample, 0u);
}

TEST(LevelMeterLoudness, RangeOfGeneratedToneSequences)
{
    // Stereo 1 kHz tones of 20 s each and the loudness range they span; a one-unit tolerance, as
    // for the range measurement's reference cases.
    struct Case {
        std::vector<double> levels;
        double range;
    };
    const Case cases[] = {
        {{-20.0, -30.0}, 10.0},
        {{-20.0, -15.0}, 5.0},
        {{-40.0, -20.0}, 20.0},
        {{-50.0, -35.0, -20.0, -35.0, -50.0}, 15.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        std::vector<float> x;
        for (double level : c.levels)
            Append(x, Sine(20.0, 1000.0, level));
        LevelFixture f;
        Fill(f, {x, x});
        f.meter.UpdateIntegrated();
        EXPECT_NEAR(f.Stream().rangeHigh - f.Stream().rangeLow, c.range, 1.0);
    }
}

TEST(LevelMeterLoudness, AutomationOutputWritesTheIntegratedLoudnessBack)
{
    LevelFixture f;
    f.SetFloat("Loudness Target", -30.0f);
    // Blocks of 16 chunks: every block ends on a chunk count that is a multiple of 16, where the
    // value is written.
    const std::vector<float> x = Sine(2048.0 * 40 / 48000.0, 1000.0, -20.0);
    f.Feed({x, x}, 2048);
    EXPECT_EQ(f.meter.GetParamValue(DSP::kDSPSide, "Integrated Loudness Value"), DSP::ElementParamValue(0.0f));
    f.SetBool("Enable Loudness Automation Output", true);
    f.Feed({x, x}, 2048);
    const float written = f.meter.GetParamValue(DSP::kDSPSide, "Integrated Loudness Value").Get<float>();
    EXPECT_NEAR(written, Lufs(f.Stream().integrated), 1e-3);
    EXPECT_NEAR(written, -20.0, 0.5);
    EXPECT_EQ(f.meter.GetParamValue(DSP::kDSPSide, "Loudness Overflow"), DSP::ElementParamValue(true));
}

// Noise through two one-pole low-passes at 4 kHz: a programme-like spectrum. White noise would
// put so much near half the rate that every interpolator reads its own true peak.
std::vector<float> ProgrammeNoise(size_t n, unsigned seed, float amplitude)
{
    std::vector<float> x = DSPTest::Noise<float>(n, seed, amplitude);
    const float a = static_cast<float>(1.0 - std::exp(-2.0 * 3.14159265358979 * 4000.0 / 48000.0));
    for (int pass = 0; pass < 2; ++pass) {
        float y = 0.0f;
        for (float& v : x)
            v = y += a * (v - y);
    }
    return x;
}

// The reference library's readings of one programme.
struct Reference {
    double integrated = 0.0;
    double range = 0.0;
    double truePeakDb = 0.0;
};

Reference Measure(const std::vector<float>& left, const std::vector<float>& right)
{
    ebur128_state* state = ebur128_init(2, 48000, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    std::vector<float> interleaved(2 * left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    ebur128_add_frames_float(state, interleaved.data(), left.size());
    Reference r;
    ebur128_loudness_global(state, &r.integrated);
    ebur128_loudness_range(state, &r.range);
    double peaks[2] = {};
    ebur128_true_peak(state, 0, &peaks[0]);
    ebur128_true_peak(state, 1, &peaks[1]);
    r.truePeakDb = 20.0 * std::log10(std::max(peaks[0], peaks[1]));
    ebur128_destroy(&state);
    return r;
}

TEST(LevelMeterLoudness, NoiseProgrammesAgreeWithTheReferenceLibrary)
{
    // Noise whose level holds for several seconds at a time, so that the two short-term windows
    // (ours 2 s with Hann smoothing, the reference's 3 s) see the same plateaus.
    struct Case {
        unsigned seed;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {1, {-20.0, -30.0, -25.0, -20.0}},
        {2, {-18.0, -24.0, -40.0, -24.0, -30.0}},
        {3, {-12.0, -12.0, -16.0, -22.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::vector<float> left, right;
        unsigned seed = c.seed * 100;
        for (double level : c.levels) {
            const float amplitude = static_cast<float>(std::pow(10.0, level / 20.0) * 3.0);
            Append(left, ProgrammeNoise(15 * 48000, ++seed, amplitude));
            Append(right, ProgrammeNoise(15 * 48000, ++seed, amplitude));
        }
        LevelFixture f;
        f.Feed({left, right});
        f.meter.UpdateIntegrated();
        const Reference reference = Measure(left, right);
        EXPECT_NEAR(Lufs(f.Stream().integrated), reference.integrated, 0.1);
        EXPECT_NEAR(f.Stream().rangeHigh - f.Stream().rangeLow, reference.range, 0.1);
        const double peak = std::max(f.Stream().largestPeak[0], f.Stream().largestPeak[1]);
        EXPECT_NEAR(20.0 * std::log10(peak), reference.truePeakDb, 0.2);
    }
}

}  // namespace
