#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "dsp/meter/PhaseMeter.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"
#include "tests/support/TestSignals.h"

namespace {

using DSP::Meter::Phase::Phase;

constexpr DSP::ChannelConfig kMono = 0;
constexpr DSP::ChannelConfig kStereo = 1;
constexpr DSP::ChannelConfig kFourChannels = 5;

// The pair's correlation as the averages stand.
float Correlation(const Phase& phase, unsigned r, unsigned c)
{
    const Phase::PairStats& s = phase.GetPairStats(r, c);
    const float rmsR = std::sqrt(s.meanSquareR);
    const float rmsC = std::sqrt(s.meanSquareC);
    return rmsR > 1e-4f && rmsC > 1e-4f ? s.meanProduct / (rmsR * rmsC) : 0.0f;
}

// Channels made by a generator of (frame, channel), fed in blocks.
struct Feed {
    Feed(unsigned channels, unsigned frames, const std::function<float(unsigned, unsigned)>& sample)
        : data(channels, std::vector<float>(frames))
    {
        for (unsigned ch = 0; ch < channels; ++ch) {
            for (unsigned i = 0; i < frames; ++i)
                data[ch][i] = sample(i, ch);
            pointers.push_back(data[ch].data());
        }
    }
    void Into(Phase& phase, unsigned block = 512)
    {
        const auto frames = static_cast<unsigned>(data[0].size());
        for (unsigned at = 0; at < frames; at += block) {
            std::vector<float*> offset;
            for (float* p : pointers)
                offset.push_back(p + at);
            phase.Process(std::min(block, frames - at), offset.data());
        }
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

float Tone(unsigned i)
{
    return 0.5f * std::sin(0.05f * static_cast<float>(i));
}

TEST(PhaseMeter, RegistersItsThreeSavedSwitchesOn)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, 1, "Phase", true);
    EXPECT_EQ(phase.GetName(), String("Phase"));
    MeterTest::ExpectParams(phase, {
                                       {0, "PhaseMeter Enable Balance Meter", 1, 0, 1, 1, 0},
                                       {1, "PhaseMeter Enable Correlation Meter", 1, 0, 1, 1, 0},
                                       {2, "PhaseMeter Enable Correlation Trace Meter", 1, 0, 1, 1, 0},
                                   });
    EXPECT_TRUE(phase.IsBalanceEnabled());
    EXPECT_TRUE(phase.IsCorrelationEnabled());
    EXPECT_TRUE(phase.IsTraceEnabled());
}

TEST(PhaseMeter, FixesItsRateConstantsAtConstruction)
{
    struct Case {
        float rate;
        uint32_t decimation;
        float alpha;
    };
    // D = fs / 50 rounded half away from zero; alpha = 1 - exp(-1 / (0.05 fs)).
    const Case cases[] = {
        {44100.0f, 882, 4.53411e-4f}, {48000.0f, 960, 4.16580e-4f}, {44125.0f, 883, 4.53154e-4f},  // 882.5 rounds up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        DSPTest::TestHost host;
        Phase phase(&host, c.rate, 1, "Phase", false);
        EXPECT_EQ(phase.GetDecimation(), c.decimation);
        EXPECT_NEAR(phase.GetCorrelationCoefficient(), c.alpha, 1e-8f);
        EXPECT_FALSE(phase.HasSmoothStream());
    }
}

TEST(PhaseMeter, SwitchesFollowTheProcessingSide)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, 1, "Phase", true);
    phase.SetBoolParamValue(0, phase.GetParamIndex("PhaseMeter Enable Correlation Meter"), false);
    EXPECT_FALSE(phase.IsCorrelationEnabled());
    EXPECT_TRUE(phase.IsBalanceEnabled());
}

TEST(PhaseMeter, CorrelationOfIdenticalOppositeAndSilentChannels)
{
    struct Case {
        const char* name;
        std::function<float(unsigned, unsigned)> sample;
        float expected;
    };
    const Case cases[] = {
        {"identical", [](unsigned i, unsigned) { return Tone(i); }, 1.0f},
        {"opposite", [](unsigned i, unsigned ch) { return ch == 0 ? Tone(i) : -Tone(i); }, -1.0f},
        {"right silent", [](unsigned i, unsigned ch) { return ch == 0 ? Tone(i) : 0.0f; }, 0.0f},
        // Below the sample floor a channel counts as silence.
        {"right below the floor", [](unsigned i, unsigned ch) { return ch == 0 ? Tone(i) : 1e-13f; }, 0.0f},
        {"quadrature", [](unsigned i, unsigned ch) { return 0.5f * std::sin(0.05f * i + (ch ? 1.5707964f : 0.0f)); },
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DSPTest::TestHost host;
        Phase phase(&host, 48000.0f, kStereo, "Phase", false);
        Feed(2, 9600, c.sample).Into(phase);
        EXPECT_NEAR(Correlation(phase, 0, 1), c.expected, 0.02f);
        // Each channel is fully correlated with itself, a silent one has no correlation at all.
        EXPECT_NEAR(Correlation(phase, 0, 0), 1.0f, 1e-5f);
    }
}

TEST(PhaseMeter, MonoIsItsOwnMainPairAndHasNoBalance)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, kMono, "Phase", false);
    Feed(1, 4800, [](unsigned i, unsigned) { return Tone(i) - 0.1f; }).Into(phase);
    EXPECT_NEAR(Correlation(phase, 0, 0), 1.0f, 1e-5f);
    EXPECT_EQ(phase.GetBalance(), 0.0f);
}

TEST(PhaseMeter, FourChannelsRunAllTenPairs)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, kFourChannels, "Phase", false);
    Feed(4, 1000, [](unsigned i, unsigned ch) { return Tone(i + 7 * ch) * static_cast<float>(ch + 1); }).Into(phase);
    unsigned used = 0;
    for (unsigned r = 0; r < 4; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            const Phase::PairStats& s = phase.GetPairStats(r, c);
            if (r <= c) {
                ++used;
                EXPECT_GT(s.meanSquareR, 0.0f);
                EXPECT_EQ(s.counter, 1000u % phase.GetDecimation());
            } else {
                EXPECT_EQ(s.meanSquareR, 0.0f);
                EXPECT_EQ(s.counter, 0u);
            }
        }
    }
    EXPECT_EQ(used, 10u);
}

TEST(PhaseMeter, BalanceLeansToTheLouderChannel)
{
    struct Case {
        const char* name;
        float left, right;
        float expected;
    };
    // (sqrt(mR) - sqrt(mL)) / (sqrt(mR) + sqrt(mL)): the RMS ratio of a tone is its gain ratio.
    const Case cases[] = {
        {"centre", 0.5f, 0.5f, 0.0f},     {"right louder", 0.25f, 0.75f, 0.5f}, {"left only", 0.5f, 0.0f, -1.0f},
        {"right only", 0.0f, 0.5f, 1.0f}, {"silence", 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DSPTest::TestHost host;
        Phase phase(&host, 48000.0f, kStereo, "Phase", false);
        Feed(2, 9600, [&](unsigned i, unsigned ch) {
            return (ch == 0 ? c.left : c.right) * std::sin(0.05f * static_cast<float>(i));
        }).Into(phase);
        EXPECT_NEAR(phase.GetBalance(), c.expected, 0.01f);
    }
}

TEST(PhaseMeter, DisabledMetersStandStillAndResetClearsOnlyTheBalance)
{
    DSPTest::TestHost host;
    Phase phase(&host, 48000.0f, kStereo, "Phase", false);
    Feed feed(2, 2000, [](unsigned i, unsigned ch) { return ch == 0 ? Tone(i) : 0.3f * Tone(i); });
    feed.Into(phase);
    const Phase::PairStats before = phase.GetPairStats(0, 1);
    const float balance = phase.GetBalance();
    EXPECT_NEAR(balance, -0.7f / 1.3f, 0.01f);
    phase.SetBoolParamValue(0, phase.GetParamIndex("PhaseMeter Enable Correlation Meter"), false);
    phase.SetBoolParamValue(0, phase.GetParamIndex("PhaseMeter Enable Balance Meter"), false);
    Feed(2, 2000, [](unsigned, unsigned) { return 0.9f; }).Into(phase);
    EXPECT_EQ(phase.GetPairStats(0, 1).meanProduct, before.meanProduct);
    EXPECT_EQ(phase.GetPairStats(0, 1).counter, before.counter);
    EXPECT_EQ(phase.GetBalance(), balance);

    phase.Reset();
    EXPECT_EQ(phase.GetBalance(), 0.0f);
    EXPECT_EQ(phase.GetPairStats(0, 1).meanProduct, before.meanProduct);
    // The balance starts from silence again: one quiet right block leans hard left.
    phase.SetBoolParamValue(0, phase.GetParamIndex("PhaseMeter Enable Balance Meter"), true);
    Feed(2, 64, [](unsigned i, unsigned ch) { return ch == 0 ? Tone(i + 1) : 0.0f; }).Into(phase);
    EXPECT_NEAR(phase.GetBalance(), -1.0f, 1e-3f);
}

TEST(PhaseMeter, PassesAudioThroughWithoutAllocating)
{
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth);
        DSPTest::TestHost host;
        Phase phase(&host, 48000.0f, kStereo, "Phase", smooth);
        MeterTest::ExpectTransparentWithoutAllocation(phase, host.GetMaxBlockSize());
        EXPECT_NE(phase.GetBalance(), 0.0f);
    }
}

}  // namespace
