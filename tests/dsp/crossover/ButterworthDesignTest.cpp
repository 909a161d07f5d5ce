#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "dsp/crossover/ButterworthDesign.h"

namespace {

using Complex = std::complex<double>;

// The response of a B0 B1 B2 A0 A1 A2 section at a frequency given as a ratio of the sample
// rate.
Complex Response(const std::array<double, 6>& s, double ratio)
{
    const Complex z1 = std::polar(1.0, -2.0 * std::numbers::pi * ratio);
    return (s[0] + s[1] * z1 + s[2] * z1 * z1) / (s[3] + s[4] * z1 + s[5] * z1 * z1);
}

// Two identical sections with the normalisation folded in: a Linkwitz-Riley filter.
Complex LinkwitzRiley(ButterworthKind kind, double cutoff, double ratio)
{
    const ButterworthCoefficients design = DesignButterworthBiquad(kind, cutoff);
    const Complex h = Response(design.Section(std::sqrt(design.gainFactor)), ratio);
    return h * h;
}

double Decibels(Complex h)
{
    return 20.0 * std::log10(std::abs(h));
}

TEST(ButterworthDesignTest, TheNumeratorsHaveTheirDoubleZeros)
{
    const ButterworthCoefficients low = DesignButterworthBiquad(ButterworthKind::LowPass, 0.25);
    EXPECT_EQ(low.poleCount, 2u);
    EXPECT_EQ(low.zeroCount, 2u);
    EXPECT_NEAR(low.numerator[0], 1.0, 1e-12);
    EXPECT_NEAR(low.numerator[1], 2.0, 1e-12);
    EXPECT_NEAR(low.numerator[2], 1.0, 1e-12);
    // At a quarter of the rate the poles sit at +-j(sqrt 2 - 1) on the imaginary axis: the
    // denominator is z^2 + (3 - 2 sqrt 2), so y1 = 0 and y0 = -(3 - 2 sqrt 2).
    EXPECT_NEAR(low.feedback[1], 0.0, 1e-12);
    EXPECT_NEAR(low.feedback[0], -(3.0 - 2.0 * std::sqrt(2.0)), 1e-12);

    for (double ratio : {0.001, 0.1, 0.25, 0.45}) {
        SCOPED_TRACE(ratio);
        const ButterworthCoefficients high = DesignButterworthBiquad(ButterworthKind::HighPass, ratio);
        EXPECT_NEAR(high.numerator[0], 1.0, 1e-12);
        EXPECT_NEAR(high.numerator[1], -2.0, 1e-12);
        EXPECT_NEAR(high.numerator[2], 1.0, 1e-12);
        const ButterworthCoefficients lowAgain = DesignButterworthBiquad(ButterworthKind::LowPass, ratio);
        EXPECT_NEAR(lowAgain.numerator[1], 2.0, 1e-12);
        // The same poles for both kinds.
        EXPECT_NEAR(lowAgain.feedback[0], high.feedback[0], 1e-12);
        EXPECT_NEAR(lowAgain.feedback[1], high.feedback[1], 1e-12);
    }
}

TEST(ButterworthDesignTest, TheGainScaledPairIsUnityInItsPassbandAndMinus6dBAtTheCutoff)
{
    for (double cutoff : {0.002, 0.05, 0.25, 0.4}) {
        SCOPED_TRACE(cutoff);
        EXPECT_NEAR(std::abs(LinkwitzRiley(ButterworthKind::LowPass, cutoff, 0.0)), 1.0, 1e-9);
        EXPECT_NEAR(std::abs(LinkwitzRiley(ButterworthKind::HighPass, cutoff, 0.5)), 1.0, 1e-9);
        EXPECT_NEAR(Decibels(LinkwitzRiley(ButterworthKind::LowPass, cutoff, cutoff)), -6.0206, 1e-3);
        EXPECT_NEAR(Decibels(LinkwitzRiley(ButterworthKind::HighPass, cutoff, cutoff)), -6.0206, 1e-3);
        // The two bands are in phase everywhere: their sum is an all-pass.
        for (double ratio : {0.0005, cutoff / 3, cutoff, std::min(0.49, cutoff * 3)}) {
            const Complex sum = LinkwitzRiley(ButterworthKind::LowPass, cutoff, ratio) +
                                LinkwitzRiley(ButterworthKind::HighPass, cutoff, ratio);
            EXPECT_NEAR(std::abs(sum), 1.0, 1e-9) << ratio;
        }
    }
}

TEST(ButterworthDesignTest, ARatioOutsideTheOpenHalfBandIsRefused)
{
    for (double ratio : {0.0, 0.5, -0.1, 0.7, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(ratio);
        for (ButterworthKind kind : {ButterworthKind::LowPass, ButterworthKind::HighPass}) {
            const ButterworthCoefficients design = DesignButterworthBiquad(kind, ratio);
            EXPECT_EQ(design.poleCount, 0u);
            EXPECT_EQ(design.zeroCount, 0u);
        }
    }
}

}  // namespace
