#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/crossover/Fir.h"
#include "dsp/crossover/LinearPhaseDesign.h"

namespace {

using namespace DSP::CrossOver;

constexpr float kRate = 48000.0f;

CrossOverValues Values(unsigned bands, std::array<float, 3> cutoffs, float q = 5.0f)
{
    CrossOverValues values;
    values.type = CrossOverType::Digital;
    values.bandCount = bands;
    values.cutoffs = cutoffs;
    values.q = q;
    return values;
}

struct DigitalDesignTest : ::testing::Test {
    DigitalDesignTest() { fir.PrepareRealFFT(kDigitalKernelLength); }

    std::vector<float> Kernel(const CrossOverValues& values, unsigned band)
    {
        std::vector<float> kernel(kDigitalKernelLength, -1.0f);
        DesignDigitalBand(fir, values, band, kRate, magnitudes.data(), kernel.data());
        return kernel;
    }

    Fir fir{nullptr, nullptr};
    std::vector<float> magnitudes = std::vector<float>(kDigitalMagnitudeCount);
};

TEST_F(DigitalDesignTest, BandsSumToAPureDelay)
{
    struct Case {
        const char* what;
        CrossOverValues values;
    };
    const Case cases[] = {
        {"four bands at the defaults", Values(4, {120.0f, 2000.0f, 10000.0f})},
        {"two steep bands", Values(2, {1000.0f, 0.0f, 0.0f}, 40.0f)},
        {"three shallow bands", Values(3, {300.0f, 3000.0f, 0.0f}, 1.0f)},
        {"equal cut-offs", Values(3, {2000.0f, 2000.0f, 0.0f})},
        {"a cut-off above half the rate", Values(3, {1000.0f, 30000.0f, 0.0f})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> sum(kDigitalKernelLength, 0.0f);
        std::vector<float> magnitudeSum(kDigitalMagnitudeCount, 0.0f);
        for (unsigned band = 0; band < c.values.bandCount; ++band) {
            ASSERT_TRUE(DigitalBandMagnitudes(c.values, band, kRate, magnitudes.data()));
            for (uint32_t k = 0; k < kDigitalMagnitudeCount; ++k)
                magnitudeSum[k] += magnitudes[k];
            const std::vector<float> kernel = Kernel(c.values, band);
            EXPECT_EQ(kernel.back(), 0.0f);
            for (uint32_t i = 0; i < kDigitalKernelLength; ++i)
                sum[i] += kernel[i];
        }
        for (uint32_t k = 0; k < kDigitalMagnitudeCount; ++k)
            ASSERT_NEAR(magnitudeSum[k], 1.0f, 1e-6) << "bin " << k;
        for (uint32_t i = 0; i < kDigitalKernelLength; ++i)
            ASSERT_NEAR(sum[i], i == 511 ? 1.0f : 0.0f, 1e-5) << "tap " << i;
        std::vector<float> spectrum(kDigitalMagnitudeCount);
        ASSERT_TRUE(fir.MagnitudeSpectrum(sum.data(), kDigitalKernelLength, kDigitalKernelLength, spectrum.data()));
        for (uint32_t k = 0; k < kDigitalMagnitudeCount; ++k)
            ASSERT_NEAR(20.0 * std::log10(spectrum[k]), 0.0, 0.01) << "bin " << k;
    }
}

TEST_F(DigitalDesignTest, SteepestBandsMeetInOneBinAboveTheCutoff)
{
    const CrossOverValues values = Values(2, {1000.0f, 0.0f, 0.0f}, 40.0f);
    const double delta = kRate / 1024.0;
    ASSERT_TRUE(DigitalBandMagnitudes(values, 0, kRate, magnitudes.data()));
    for (uint32_t k = 1; k < kDigitalMagnitudeCount; ++k) {
        const double hz = k * delta;
        if (hz <= 1000.0 / (1.0 + delta / 1000.0)) {
            EXPECT_EQ(magnitudes[k], 1.0f) << hz;
        }
        if (hz >= 1000.0 + delta) {
            EXPECT_EQ(magnitudes[k], 0.0f) << hz;
        }
    }
    EXPECT_EQ(magnitudes[0], 1.0f);
}

TEST_F(DigitalDesignTest, UnitImpulsesWhereNoBandIsFormed)
{
    struct Case {
        const char* what;
        CrossOverValues values;
        unsigned band;
    };
    const Case cases[] = {
        {"one band", Values(1, {120.0f, 2000.0f, 10000.0f}), 0},
        {"decreasing cut-offs", Values(3, {2000.0f, 120.0f, 0.0f}), 1},
        {"above the band count", Values(2, {1000.0f, 0.0f, 0.0f}), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DigitalBandMagnitudes(c.values, c.band, kRate, magnitudes.data()));
        const std::vector<float> kernel = Kernel(c.values, c.band);
        EXPECT_EQ(kernel[0], 1.0f);
        for (uint32_t i = 1; i < kDigitalKernelLength; ++i)
            ASSERT_EQ(kernel[i], 0.0f);
    }
}

TEST_F(DigitalDesignTest, LatencyFollowsTheBufferSize)
{
    EXPECT_EQ(DigitalLatency(Values(2, {1000.0f, 0.0f, 0.0f}), 6), 8702u);
    EXPECT_EQ(DigitalLatency(Values(4, {120.0f, 2000.0f, 10000.0f}), 0), 638u);
    EXPECT_EQ(DigitalLatency(Values(1, {1000.0f, 0.0f, 0.0f}), 6), 0u);
}

TEST_F(DigitalDesignTest, CurvesShowTheKernelsResponse)
{
    const CrossOverValues values = Values(2, {1000.0f, 0.0f, 0.0f});
    const float frequencies[] = {50.0f, 1000.0f, 15000.0f};
    float low[3];
    float high[3];
    DigitalBandCurve(fir, Kernel(values, 0).data(), frequencies, 3, kRate, magnitudes.data(), low);
    DigitalBandCurve(fir, Kernel(values, 1).data(), frequencies, 3, kRate, magnitudes.data(), high);
    EXPECT_NEAR(low[0], 0.0, 0.05);
    EXPECT_LT(low[2], -60.0);
    EXPECT_LT(high[0], -60.0);
    EXPECT_NEAR(high[2], 0.0, 0.05);
    EXPECT_NEAR(low[1], high[1], 1.0);
}

}  // namespace
