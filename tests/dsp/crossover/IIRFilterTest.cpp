#include <gtest/gtest.h>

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
    return LinkwitzRileyBiquads(ButterworthKind::LowPass, 0.05);
}

using DSPTest::Noise;

using DSP::IIRFilter;

// One biquad as written, in double, rounded to float at the end: what a channel must give.
std::vector<float> Reference(const std::vector<double>& taps, int sections, const std::vector<float>& x)
{
    std::vector<double> y(x.begin(), x.end());
    for (int s = 0; s < sections; ++s) {
        const double* t = taps.data() + 6 * s;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = (t[0] * v + t[1] * x1 + t[2] * x2 - t[4] * y1 - t[5] * y2) / t[3];
            x2 = x1;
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
    const std::vector<double> taps = {0.3, 0.2, 0.1, 2.0, -0.5, 0.2, 0.05, 0.1, 0.05, 1.0, -1.6, 0.7};
    IIRFilter filter;
    filter.Init(2, taps.data(), 2, 2);
    ASSERT_TRUE(filter.IsValid());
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
    std::vector<float> once = x;
    whole.ProcessSingle(1000, once.data());

    // The conversion chunk (256, or smaller after SetMaxBlockSize) and the caller's runs both cut
    // the signal; neither may show.
    struct Case {
        uint32_t maxBlock;  // 0: as Init leaves it
        uint32_t run;
    };
    const Case cases[] = {{0, 256}, {0, 1}, {0, 999}, {64, 256}, {3, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxBlock << " / " << c.run);
        IIRFilter pieces;
        pieces.Init(2, taps.data(), 2, 1);
        if (c.maxBlock > 0)
            pieces.SetMaxBlockSize(c.maxBlock);
        std::vector<float> out(1000);
        for (uint32_t done = 0; done < 1000; done += c.run)
            pieces.ProcessSingleTo(std::min(c.run, 1000 - done), x.data() + done, out.data() + done);
        EXPECT_EQ(out, once);
    }
}

TEST(IIRFilterTest, NewCoefficientsKeepOrClearTheDelayLines)
{
    const auto taps = LowPass();
    const std::vector<float> x = Noise(512, 4);
    IIRFilter reference;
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
        filter.UpdateCoefficients(taps.data(), keep);
        filter.ProcessSingle(256, out.data() + 256);
        const std::vector<float> second(out.begin() + 256, out.end());
        EXPECT_EQ(second, keep ? std::vector<float>(continuous.begin() + 256, continuous.end()) : fromZero);
    }

    IIRFilter cleared;
    cleared.Init(2, taps.data(), 2, 1);
    std::vector<float> warm = x;
    cleared.ProcessSingle(512, warm.data());
    cleared.Reset();
    std::vector<float> silence(64, 0.0f);
    cleared.ProcessSingle(64, silence.data());
    EXPECT_EQ(silence, std::vector<float>(64, 0.0f));
}

TEST(IIRFilterTest, SectionsAreNormalisedByTheirA0)
{
    const std::vector<double> halved = {0.2, 0.35, 0.1, 1.0, -0.6, 0.25};
    const std::vector<double> doubled = {0.4, 0.7, 0.2, 2.0, -1.2, 0.5};
    const std::vector<float> x = Noise(300, 5);
    IIRFilter a, b;
    a.Init(2, nullptr, 1, 1);
    b.Init(2, nullptr, 1, 1);
    a.UpdateCoefficients(halved.data(), false);
    b.UpdateCoefficients(doubled.data(), false);
    EXPECT_EQ(b.GetCoefficients(), halved);
    std::vector<float> outA = x, outB = x;
    a.ProcessSingle(300, outA.data());
    b.ProcessSingle(300, outB.data());
    EXPECT_EQ(outA, outB);

    // A0 = 0 is handed on as it is and refused below: the channel keeps what it had.
    const std::vector<double> broken = {1.0, 0.0, 0.0, 0.0, 0.5, 0.0};
    b.UpdateCoefficients(broken.data(), true);
    EXPECT_EQ(b.GetCoefficients(), broken);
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
        filter.UpdateCoefficients(taps.data(), false);
        filter.Reset();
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
    TestSupport::AllocationCounter counter;
    filter.Process(512, channels, channels);
    filter.UpdateCoefficients(taps.data(), true);
    filter.UpdateCoefficients(nullptr, false);
    filter.Reset();
    filter.ProcessSingle(512, left.data());
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
