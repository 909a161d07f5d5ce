/*
 * Runs IIRFilter over noise and compares it with a plain recursion in double precision, or with a
 * second IIRFilter that gets the same signal in another way. Most of the comparisons are exact,
 * because neither the cutting into blocks, the pairing of channels nor processing in place may
 * change the result. The delay lines carry state from one call to the next, so the tests watch
 * when it is continued, cleared or left untouched. Invalid set-ups, null and unusable
 * coefficients, empty calls and allocation are covered as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "dsp/crossover/ButterworthDesign.h"
#include "dsp/crossover/IIRFilter.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSignals.h"

namespace {

// A Linkwitz-Riley low-pass at a twentieth of the sample rate.
std::array<double, 12> LowPass()
{
    // Twelve values are two biquads of six, which is why the filters below that take these taps
    // are set up with order 2 and two sections.
    return LinkwitzRileyBiquads(ButterworthKind::LowPass, 0.05);
}

using DSPTest::Noise;

using DSP::IIRFilter;

// One biquad as written, in double, rounded to float at the end: what a channel must give.
std::vector<float> Reference(const std::vector<double>& taps, int sections, const std::vector<float>& x)
{
    // The signal stays in double from section to section and each section overwrites it with its
    // output, so the next one filters that. Rounding to float happens once, on return.
    std::vector<double> y(x.begin(), x.end());
    for (int s = 0; s < sections; ++s) {
        // Each section takes six values: three for the input and its two predecessors, then three
        // for the output and its two, the first of which divides the sum.
        const double* t = taps.data() + 6 * s;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            // With 0.3, 0.2, 0.1, 2.0, -0.5, 0.2 an impulse of 1 gives 0.3 / 2 = 0.15, and then
            // (0.2 + 0.5 * 0.15) / 2 = 0.1375.
            const double out = (t[0] * v + t[1] * x1 + t[2] * x2 - t[4] * y1 - t[5] * y2) / t[3];
            x2 = x1;
            // The input has to be saved before v is overwritten with the output below, and the
            // older values have to move on before the newer ones replace them.
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return std::vector<float>(y.begin(), y.end());
}

TEST(IIRFilterTest, EveryChannelFollowsTheRecursionInDoublePrecision)
{
    // The first section's divisor is 2.0 and the second's is 1.0, so a filter that ignored the
    // divisor would differ in level.
    const std::vector<double> taps = {0.3, 0.2, 0.1, 2.0, -0.5, 0.2, 0.05, 0.1, 0.05, 1.0, -1.6, 0.7};
    IIRFilter filter;
    filter.Init(2, taps.data(), 2, 2);
    ASSERT_TRUE(filter.IsValid());
    // The channels carry different signals, so a delay line shared or swapped between them would
    // show.
    const std::vector<float> left = Noise(600, 1), right = Noise(600, 2);
    std::vector<float> outLeft(600), outRight(600);
    const float* sources[] = {left.data(), right.data()};
    float* destinations[] = {outLeft.data(), outRight.data()};
    filter.Process(600, sources, destinations);
    const std::vector<float> expectedLeft = Reference(taps, 2, left), expectedRight = Reference(taps, 2, right);
    for (size_t i = 0; i < 600; ++i) {
        ASSERT_NEAR(outLeft[i], expectedLeft[i], 1e-6f) << i;
        ASSERT_NEAR(outRight[i], expectedRight[i], 1e-6f) << i;
    }
}

TEST(IIRFilterTest, RunsOfAnyLengthGiveTheSameSignalBitForBit)
{
    const auto taps = LowPass();
    const std::vector<float> x = Noise(1000, 3);
    IIRFilter whole;
    whole.Init(2, taps.data(), 2, 1);
    // The reference runs in place in a single call, while the pieces write to a separate buffer,
    // so the comparison also covers both ways of calling.
    std::vector<float> once = x;
    whole.ProcessSingle(1000, once.data());

    // The conversion chunk (256, or smaller after SetMaxBlockSize) and the caller's runs both cut
    // the signal; neither may show.
    struct Case {
        uint32_t maxBlock;  // 0: as Init leaves it
        uint32_t run;
    };
    // The rows mix the two kinds of cut. With 3 and 100, each run is split into 33 chunks of three
    // samples and one of a single sample; with 0 and 999, one sample is left for a second run.
    const Case cases[] = {{0, 256}, {0, 1}, {0, 999}, {64, 256}, {3, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxBlock << " / " << c.run);
        IIRFilter pieces;
        pieces.Init(2, taps.data(), 2, 1);
        if (c.maxBlock > 0)
            pieces.SetMaxBlockSize(c.maxBlock);
        std::vector<float> out(1000);
        // The last run is shortened to what remains: runs of 256 end with 232 samples.
        for (uint32_t done = 0; done < 1000; done += c.run)
            pieces.ProcessSingleTo(std::min(c.run, 1000 - done), x.data() + done, out.data() + done);
        EXPECT_EQ(out, once);
    }
}

// Channels run side by side in pairs give each channel's own result bit for bit: three channels
// (a pair and one alone) against one-channel filters, over blocks that cross the conversion
// chunks, with a NaN in one channel that its delay line must drop without touching the other,
// in place, and with a channel's output written over the next one's input (as one channel after
// the other).
TEST(IIRFilterTest, ChannelsSideBySideGiveEachChannelsOwnBits)
{
    struct Case {
        const char* name;
        uint32_t sections;
        bool inPlace;
        bool chained;
    };
    const Case cases[] = {
        {"one biquad", 1, false, false},
        {"one biquad in place", 1, true, false},
        {"one biquad, output over the next input", 1, false, true},
        {"two biquads", 2, false, false},
    };
    // The rows with one biquad use only the first six values.
    const std::vector<double> taps = {0.3, 0.2, 0.1, 2.0, -0.5, 0.2, 0.05, 0.1, 0.05, 1.0, -1.6, 0.7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr uint32_t kChannels = 3;
        IIRFilter together;
        together.Init(2, taps.data(), c.sections, kChannels);
        std::vector<IIRFilter> alone(kChannels);
        for (IIRFilter& filter : alone)
            filter.Init(2, taps.data(), c.sections, 1);
        std::vector<std::vector<float>> input;
        for (uint32_t ch = 0; ch < kChannels; ++ch)
            input.push_back(Noise(1400, 10 + ch));
        // Sample 700 lies in the fourth block, which covers 657 to 1256, so the recovery is tested
        // both inside a block and across the next boundary. Channel 1 shares its pair with channel
        // 0, whose result must not change.
        input[1][700] = std::nanf("");
        std::vector<std::vector<float>> expected(kChannels, std::vector<float>(1400));
        std::vector<std::vector<float>> got = input;
        std::vector<std::vector<float>> out(kChannels, std::vector<float>(1400));
        uint32_t at = 0;
        // The lengths add up to the 1400 samples of the input. The delay lines run on from block
        // to block, both in the joint filter and in the single ones.
        for (uint32_t frames : {100u, 300u, 257u, 600u, 143u}) {
            for (uint32_t ch = 0; ch < kChannels; ++ch) {
                // Alone, in the order the channels run: with `chained` channel 0's output is
                // channel 1's input.
                const float* source = c.chained && ch == 1 ? expected[0].data() + at : input[ch].data() + at;
                // Channel 0 must be finished first, since in the chained case channel 1 reads its
                // expected output. Channel 1's own input, with its NaN, is not used then.
                alone[ch].ProcessSingleTo(frames, source, expected[ch].data() + at);
            }
            const float* sources[kChannels];
            float* destinations[kChannels];
            for (uint32_t ch = 0; ch < kChannels; ++ch) {
                sources[ch] = c.inPlace ? got[ch].data() + at : input[ch].data() + at;
                destinations[ch] = c.inPlace ? got[ch].data() + at : out[ch].data() + at;
            }
            if (c.chained) {
                // Channel 0 runs in place in the buffer that channel 1 reads. If the two advanced
                // together sample by sample, channel 1 could pick up values that channel 0 had not
                // filtered yet. Channel 2 keeps the separate buffers set in the loop above.
                std::copy_n(input[0].data() + at, frames, got[1].data() + at);
                sources[0] = got[1].data() + at;
                destinations[0] = got[1].data() + at;
                sources[1] = got[1].data() + at;
                destinations[1] = out[1].data() + at;
            }
            together.Process(frames, sources, destinations);
            at += frames;
        }
        for (uint32_t ch = 0; ch < kChannels; ++ch) {
            // Chained, channel 0's output is in the buffer that channel 1 read.
            const std::vector<float>& result = c.inPlace ? got[ch] : c.chained && ch == 0 ? got[1] : out[ch];
            for (size_t i = 0; i < 1400; ++i) {
                // NaN is unequal even to itself, so an equality check would fail where both
                // results are rightly NaN.
                if (std::isnan(expected[ch][i]))
                    ASSERT_TRUE(std::isnan(result[i])) << ch << " " << i;
                else
                    ASSERT_EQ(result[i], expected[ch][i]) << ch << " " << i;
            }
        }
    }
}

TEST(IIRFilterTest, NewCoefficientsKeepOrClearTheDelayLines)
{
    const auto taps = LowPass();
    const std::vector<float> x = Noise(512, 4);
    IIRFilter reference;
    // Two references are made for the second half of the signal: one filtered straight through,
    // with the state of the first half, and one by a new filter starting from zero.
    reference.Init(2, taps.data(), 2, 1);
    std::vector<float> continuous = x;
    reference.ProcessSingle(512, continuous.data());
    IIRFilter fresh;
    fresh.Init(2, taps.data(), 2, 1);
    std::vector<float> fromZero(x.begin() + 256, x.end());
    fresh.ProcessSingle(256, fromZero.data());

    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        IIRFilter filter;
        filter.Init(2, taps.data(), 2, 1);
        std::vector<float> out = x;
        filter.ProcessSingle(256, out.data());
        // The coefficients are the same as before, so the only thing that can change the second
        // half is whether the delay lines are kept.
        filter.UpdateCoefficients(taps.data(), keep);
        filter.ProcessSingle(256, out.data() + 256);
        const std::vector<float> second(out.begin() + 256, out.end());
        EXPECT_EQ(second, keep ? std::vector<float>(continuous.begin() + 256, continuous.end()) : fromZero);
    }

    IIRFilter cleared;
    cleared.Init(2, taps.data(), 2, 1);
    std::vector<float> warm = x;
    // The delay lines are filled with signal first. After Reset, silence must give exact zeros,
    // whereas any state left over would ring on.
    cleared.ProcessSingle(512, warm.data());
    cleared.Reset();
    std::vector<float> silence(64, 0.0f);
    cleared.ProcessSingle(64, silence.data());
    EXPECT_EQ(silence, std::vector<float>(64, 0.0f));
}

TEST(IIRFilterTest, SectionsAreNormalisedByTheirA0)
{
    // The second set is the first one times two. Dividing by 2.0 is exact in binary, so both
    // filters end up with identical coefficients and the outputs can be compared without a
    // tolerance.
    const std::vector<double> halved = {0.2, 0.35, 0.1, 1.0, -0.6, 0.25};
    const std::vector<double> doubled = {0.4, 0.7, 0.2, 2.0, -1.2, 0.5};
    const std::vector<float> x = Noise(300, 5);
    IIRFilter a, b;
    // Init with null taps sets up the filter without a response, and the coefficients follow in a
    // separate call.
    a.Init(2, nullptr, 1, 1);
    b.Init(2, nullptr, 1, 1);
    a.UpdateCoefficients(halved.data(), false);
    b.UpdateCoefficients(doubled.data(), false);
    // The stored coefficients are already divided by A0, so reading them back gives 1.0 in its
    // place, not the 2.0 that was passed in.
    EXPECT_EQ(b.GetCoefficients(), halved);
    std::vector<float> outA = x, outB = x;
    a.ProcessSingle(300, outA.data());
    b.ProcessSingle(300, outB.data());
    EXPECT_EQ(outA, outB);

    // A0 = 0 is handed on as it is and refused below: the channel keeps what it had.
    const std::vector<double> broken = {1.0, 0.0, 0.0, 0.0, 0.5, 0.0};
    b.UpdateCoefficients(broken.data(), true);
    EXPECT_EQ(b.GetCoefficients(), broken);
    // Both filters go on from the same state, so equal output shows that the refused update
    // disturbed neither the working coefficients nor the delay line.
    std::vector<float> moreA = x, moreB = x;
    a.ProcessSingle(300, moreA.data());
    b.ProcessSingle(300, moreB.data());
    EXPECT_EQ(moreA, moreB);
}

TEST(IIRFilterTest, PassThroughCopiesTheInputExactly)
{
    const std::vector<float> x = Noise(200, 6);
    IIRFilter initial;
    initial.Init(2, nullptr, 2, 1);
    IIRFilter updated;
    updated.Init(2, LowPass().data(), 2, 1);
    updated.UpdateCoefficients(nullptr, true);
    // Null stands for 1, 0, 0, 1, 0, 0 in each section, so the output equals the input and nothing
    // of the former low-pass remains.
    EXPECT_EQ(updated.GetCoefficients(), (std::vector<double>{1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
    for (IIRFilter* filter : {&initial, &updated}) {
        std::vector<float> out(200);
        filter->ProcessSingleTo(200, x.data(), out.data());
        EXPECT_EQ(out, x);
    }
}

TEST(IIRFilterTest, AnInvalidSetUpCopiesAndNoChannelWritesNothing)
{
    struct Case {
        const char* name;
        uint32_t order, sections, channels;
        bool copies;
    };
    // With at least one channel, an invalid filter passes its input through unchanged. With none
    // there is nothing to write, and the output keeps its former contents.
    const Case cases[] = {
        {"order 0", 0, 1, 1, true},
        {"several sections of order 3", 3, 2, 1, true},
        {"no sections", 2, 0, 1, true},
        {"no channel", 2, 2, 0, false},
    };
    const std::vector<double> taps(64, 0.5);
    const std::vector<float> x = Noise(50, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IIRFilter filter;
        filter.Init(c.order, taps.data(), c.sections, c.channels);
        EXPECT_FALSE(filter.IsValid());
        // Updating and resetting have to be harmless after a failed Init, and must not turn the
        // filter into a working one.
        filter.UpdateCoefficients(taps.data(), false);
        filter.Reset();
        // The buffer starts at a value of its own, so a copy, a write of zeros and no write at all
        // can be told apart.
        std::vector<float> out(50, 9.0f);
        filter.ProcessSingleTo(50, x.data(), out.data());
        EXPECT_EQ(out, c.copies ? x : std::vector<float>(50, 9.0f));
    }
}

TEST(IIRFilterTest, AnEmptyCallWritesNothingAndLeavesTheDelayLine)
{
    const auto taps = LowPass();
    const std::vector<float> x = Noise(128, 8);
    IIRFilter a, b;
    a.Init(2, taps.data(), 2, 1);
    b.Init(2, taps.data(), 2, 1);
    std::vector<float> outA = x, outB = x;
    a.ProcessSingle(64, outA.data());
    b.ProcessSingle(64, outB.data());
    // Only the first filter gets the empty call, between two halves of the same signal. If it
    // advanced the delay line, the second halves would differ.
    float untouched = 5.0f;
    a.ProcessSingle(0, &untouched);
    EXPECT_EQ(untouched, 5.0f);
    a.ProcessSingle(64, outA.data() + 64);
    b.ProcessSingle(64, outB.data() + 64);
    EXPECT_EQ(outA, outB);
}

TEST(IIRFilterTest, ProcessingAndCoefficientChangesAllocateNothing)
{
    const auto taps = LowPass();
    IIRFilter filter;
    filter.Init(2, taps.data(), 2, 2);
    filter.SetMaxBlockSize(512);
    std::vector<float> left = Noise(512, 9), right = Noise(512, 10);
    float* channels[] = {left.data(), right.data()};
    // Counting begins after Init and SetMaxBlockSize, which may allocate, and after the buffers
    // have been made. Everything below has to manage with that memory, including the switch to
    // pass-through and the reset.
    TestSupport::AllocationCounter counter;
    filter.Process(512, channels, channels);
    filter.UpdateCoefficients(taps.data(), true);
    filter.UpdateCoefficients(nullptr, false);
    filter.Reset();
    filter.ProcessSingle(512, left.data());
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
