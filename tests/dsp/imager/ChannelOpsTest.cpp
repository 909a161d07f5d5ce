/*
 * Drives a ChannelOps element through its named parameters and compares the buffers it processes
 * in place with expected samples. The stereo switches are checked with small blocks worked out by
 * hand, the phase rotation against a reference filter that runs in double. Parameters are set
 * before the audio is sent, and a change of the amount or a Reset wipes the rotation's memory.
 * Other tests cover what must stay untouched, and that processing allocates nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/imager/ChannelOps.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::ChannelOps::ChannelOps;

// The cases below fill this by position, and members left out stay false: {false, true} is swap
// alone. Changing the order of the fields would change what those lists mean without a compile
// error.
struct Switches {
    bool mono = false;
    bool swap = false;
    bool invertLeft = false;
    bool invertRight = false;
};

// Writes all four switches, the false ones too, so the result does not depend on what they held
// before. The rotation is left as it is.
void Apply(ChannelOps& element, const Switches& s)
{
    element.SetBoolParamValue(0, element.GetParamIndex("Mono"), s.mono);
    element.SetBoolParamValue(0, element.GetParamIndex("Switch L/R"), s.swap);
    element.SetBoolParamValue(0, element.GetParamIndex("Invert L"), s.invertLeft);
    element.SetBoolParamValue(0, element.GetParamIndex("Invert R"), s.invertRight);
}

TEST(ChannelOps, RegistersSixSavedParametersThatStartTransparent)
{
    DSPTest::TestHost host;
    ChannelOps element(&host, 48000.0f, 1);
    EXPECT_EQ(element.GetName(), String("ChannelOps"));
    EXPECT_FALSE(element.AcceptsSetup(96000.0f, 1));
    MeterTest::ExpectParams(element, {
                                         {0, "Phase Rotation Amount", 0, 0, 100, 0, 0},
                                         {1, "Mono", 1, 0, 1, 0, 0},
                                         {2, "Switch L/R", 1, 0, 1, 0, 0},
                                         {3, "Invert L", 1, 0, 1, 0, 0},
                                         {4, "Invert R", 1, 0, 1, 0, 0},
                                         {5, "Rotate Phase", 1, 0, 1, 0, 0},
                                     });
    MeterTest::ExpectTransparentWithoutAllocation(element, host.GetMaxBlockSize());
}

TEST(ChannelOps, StereoOperationsApplyInOrderSwapInvertFold)
{
    struct Case {
        const char* name;
        Switches switches;
        std::vector<float> left, right;  // input
        std::vector<float> outLeft, outRight;
    };
    // The numbers are exact in float, so the results can be compared for equality. Mono is the
    // mean of both channels: (1 + 3) / 2 = 2 and (2 - 4) / 2 = -1, written to left and right
    // alike.
    const Case cases[] = {
        {"all off", {}, {1, 2}, {3, 4}, {1, 2}, {3, 4}},
        {"swap", {false, true}, {1, 2}, {3, 4}, {3, 4}, {1, 2}},
        {"invert left", {false, false, true}, {1, -2}, {3, 4}, {-1, 2}, {3, 4}},
        {"invert right", {false, false, false, true}, {1, 2}, {3, -4}, {1, 2}, {-3, 4}},
        // The inversion acts on the swapped buffers: left is the right input inverted.
        {"swap and invert left", {false, true, true}, {1, 2}, {3, 4}, {-3, -4}, {1, 2}},
        {"mono", {true}, {1, 2}, {3, -4}, {2, -1}, {2, -1}},
        // Right is inverted before the fold-down: identical channels cancel.
        {"mono and invert right", {true, false, false, true}, {0.5f, -1}, {0.5f, -1}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DSPTest::TestHost host;
        ChannelOps element(&host, 48000.0f, 1);
        Apply(element, c.switches);
        std::vector<float> left = c.left, right = c.right;
        float* channels[] = {left.data(), right.data()};
        element.Process(static_cast<unsigned>(left.size()), channels);
        EXPECT_EQ(left, c.outLeft);
        EXPECT_EQ(right, c.outRight);
    }
}

TEST(ChannelOps, OtherThanTwoChannelsAndEmptyBlocksAreLeftAlone)
{
    DSPTest::TestHost host;
    // Config 0 gives one channel and monoChannels holds one pointer, so a swap or fold-down would
    // have no second channel to read.
    ChannelOps mono(&host, 48000.0f, 0);
    Apply(mono, {true, true, true, true});
    std::vector<float> only = {0.5f, -0.25f};
    float* monoChannels[] = {only.data()};
    mono.Process(2, monoChannels);
    EXPECT_EQ(only, (std::vector<float>{0.5f, -0.25f}));

    ChannelOps stereo(&host, 48000.0f, 1);
    Apply(stereo, {false, true});
    std::vector<float> left = {1}, right = {2};
    float* channels[] = {left.data(), right.data()};
    // The swap is on and the two samples differ, so touching even one frame here would show.
    stereo.Process(0, channels);
    EXPECT_EQ(left, std::vector<float>{1});
    EXPECT_EQ(right, std::vector<float>{2});
}

// The rotation's two all-pass sections, (r^2 + k z^-1 + z^-2) / (1 + k z^-1 + r^2 z^-2) each, with
// the poles at radius r and 100 Hz, run over an impulse in double.
std::vector<double> AllPassImpulse(double r, double rate, size_t n)
{
    // Puts the pole pair at r e^(+-jw) with w = 2 pi 100 / rate. For r = 0.9 at 48 kHz, k is about
    // -1.79985.
    const double k = -2.0 * r * std::cos(2.0 * std::numbers::pi * 100.0 / rate);
    std::vector<double> y(n, 0.0);
    y[0] = 1.0;
    // The sections run in series: the second pass filters what the first has written into y. The
    // first output sample is r^2 * r^2, which for r = 0.9 is 0.6561.
    for (int section = 0; section < 2; ++section) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = r * r * v + k * x1 + x2 - k * y1 - r * r * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return y;
}

TEST(ChannelOps, PhaseRotationIsAnAllPassOnEveryChannelWhileSwitchedOn)
{
    struct Case {
        const char* name;
        DSP::ChannelConfig config;
        unsigned channels;
        float amount;
        bool rotate;
        // An amount of 50 has a quarter of the full radius, 0.9 * 0.5^2 = 0.225. Zero needs its
        // own meaning, because with r = 0 the reference sections would become delays of two
        // samples each instead of passing the signal through.
        double radius;  // 0: the signal passes unchanged
    };
    const Case cases[] = {
        {"full amount, stereo", 1, 2, 100.0f, true, 0.9}, {"full amount, mono", 0, 1, 100.0f, true, 0.9},
        {"half amount", 1, 2, 50.0f, true, 0.9 * 0.25},   {"amount 0", 1, 2, 0.0f, true, 0.0},
        {"switched off", 1, 2, 100.0f, false, 0.0},
    };
    constexpr size_t kLength = 4096;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DSPTest::TestHost host;
        ChannelOps element(&host, 48000.0f, c.config);
        element.SetFloatParamValue(0, element.GetParamIndex("Phase Rotation Amount"), c.amount);
        element.SetBoolParamValue(0, element.GetParamIndex("Rotate Phase"), c.rotate);
        std::vector<float> buffers[2] = {std::vector<float>(kLength, 0.0f), std::vector<float>(kLength, 0.0f)};
        buffers[0][0] = buffers[1][0] = 1.0f;
        float* channels[] = {buffers[0].data(), buffers[1].data()};
        // The second call carries on at sample 1000 of the same buffers, so the calls of 1000 and
        // 3096 frames cover the length without a gap.
        float* rest[] = {buffers[0].data() + 1000, buffers[1].data() + 1000};
        element.Process(1000, channels);
        element.Process(static_cast<unsigned>(kLength) - 1000, rest);
        const std::vector<double> expected =
            c.radius > 0.0 ? AllPassImpulse(c.radius, 48000.0, kLength) : std::vector<double>();
        double energy = 0.0;
        for (unsigned ch = 0; ch < c.channels; ++ch) {
            for (size_t i = 0; i < kLength; ++i) {
                const double want = c.radius > 0.0 ? expected[i] : (i == 0 ? 1.0 : 0.0);
                ASSERT_NEAR(buffers[ch][i], want, 1e-6) << ch << " " << i;
                // Sums the expected values and not the output, which the line above already holds
                // to within 1e-6 of them. One channel is enough, as the reference is the same for
                // both.
                if (ch == 0)
                    energy += want * want;
            }
        }
        // An all-pass keeps the impulse's energy and only moves it in time.
        EXPECT_NEAR(energy, 1.0, 1e-3);
    }
}

TEST(ChannelOps, EveryChangeOfTheAmountClearsTheRotationFilters)
{
    DSPTest::TestHost host;
    ChannelOps element(&host, 48000.0f, 1);
    element.SetBoolParamValue(0, element.GetParamIndex("Rotate Phase"), true);
    element.SetFloatParamValue(0, element.GetParamIndex("Phase Rotation Amount"), 100.0f);
    MeterTest::StereoBlock block(512);
    for (float* channel : {block.Pointers()[0], block.Pointers()[1]})
        std::fill(channel, channel + 512, 0.5f);
    element.Process(512, block.Pointers());
    // Ringing filters, then a new amount: a silent block stays silent.
    element.SetFloatParamValue(0, element.GetParamIndex("Phase Rotation Amount"), 80.0f);
    // With silent input, anything but an exact zero in the output could only come from state left
    // in the filters.
    std::vector<float> left(64, 0.0f), right(64, 0.0f);
    float* channels[] = {left.data(), right.data()};
    element.Process(64, channels);
    EXPECT_EQ(left, std::vector<float>(64, 0.0f));
    EXPECT_EQ(right, std::vector<float>(64, 0.0f));

    // Reset clears them as well.
    element.Process(512, block.Pointers());
    element.Reset();
    element.Process(64, channels);
    EXPECT_EQ(left, std::vector<float>(64, 0.0f));
}

TEST(ChannelOps, ProcessingWithEverySwitchOnAllocatesNothing)
{
    DSPTest::TestHost host;
    ChannelOps element(&host, 48000.0f, 1);
    Apply(element, {true, true, true, true});
    element.SetBoolParamValue(0, element.GetParamIndex("Rotate Phase"), true);
    MeterTest::StereoBlock block(host.GetMaxBlockSize());
    // Looked up before the counter starts, so that only the parameter change and the processing
    // are counted.
    const unsigned amountIndex = element.GetParamIndex("Phase Rotation Amount");
    TestSupport::AllocationCounter counter;
    element.SetFloatParamValue(0, amountIndex, 60.0f);
    for (unsigned frames : {1u, 256u, host.GetMaxBlockSize()})
        element.Process(frames, block.Pointers());
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
