#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

#include "dsp/crossover/Fir.h"
#include "dsp/meter/LevelWeighting.h"
#include "dsp/meter/WeightingFilters.h"

namespace {

using DSP::Meter::AWeightingTarget;
using DSP::Meter::GetWeightingFilters;
using DSP::Meter::Itu468Target;
using DSP::Meter::WeightingFilters;

double Decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// |B(e^jw) / A(e^jw)| of coefficients b0 .. bN, a0 .. aN.
double Response(const std::vector<double>& taps, double frequency, double rate)
{
    const size_t n = taps.size() / 2;
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * frequency / rate);
    std::complex<double> num = 0.0, den = 0.0, power = 1.0;
    for (size_t k = 0; k < n; ++k, power *= z) {
        num += taps[k] * power;
        den += taps[n + k] * power;
    }
    return std::abs(num / den);
}

std::vector<double> ImpulseResponse(const std::vector<double>& taps, size_t length)
{
    const size_t n = taps.size() / 2;
    std::vector<double> y(length, 0.0);
    for (size_t i = 0; i < length; ++i) {
        double v = i < n ? taps[i] : 0.0;
        for (size_t k = 1; k < n && k <= i; ++k)
            v -= taps[n + k] * y[i - k];
        y[i] = v;
    }
    return y;
}

TEST(WeightingFilters, KStagesAt48kHzAreTheListedBiquads)
{
    const WeightingFilters& set = GetWeightingFilters(48000.0f);
    EXPECT_EQ(set.order, 12u);
    EXPECT_EQ(set.impulseLength, 16384u);
    const double shelf[] = {1.54191025778242,  -2.70502287586607, 1.2044608545004, 1,
                            -1.69122266251241, 0.732570898929164};
    const double highPass[] = {0.995044297017892, -1.99008859403578, 0.995044297017892, 1,
                               -1.99007628401842, 0.990100904053144};
    ASSERT_EQ(set.kShelf.size(), 6u);
    ASSERT_EQ(set.kHighPass.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(set.kShelf[i], shelf[i], 1e-12) << i;
        EXPECT_NEAR(set.kHighPass[i], highPass[i], 1e-12) << i;
    }
    ASSERT_EQ(set.aWeighting.size(), 26u);
    ASSERT_EQ(set.itu468.size(), 26u);
    EXPECT_EQ(set.aWeighting[13], 1.0);
    EXPECT_EQ(set.itu468[13], 1.0);
}

TEST(WeightingFilters, TargetsHaveTheirReferencePoints)
{
    struct Case {
        const char* name;
        double (*target)(double);
        double frequency, decibels, tolerance;
    };
    const Case cases[] = {
        {"A 1 kHz", AWeightingTarget, 1000.0, Decibels(1.00002), 1e-4},
        {"A 100 Hz", AWeightingTarget, 100.0, -19.1, 0.05},
        {"A 10 kHz", AWeightingTarget, 10000.0, -2.5, 0.05},
        {"468 2 kHz", Itu468Target, 2000.0, 0.0, 1e-9},
        {"468 6.3 kHz", Itu468Target, 6300.0, 6.6, 1e-9},
        {"468 1 kHz", Itu468Target, 1000.0, -5.6, 1e-9},
        // Between table points the curve is linear in dB over ln(f + 10).
        {"468 1.5 kHz", Itu468Target, 1500.0,
         -5.6 + 5.6 * (std::log(1510.0) - std::log(1010.0)) / (std::log(2010.0) - std::log(1010.0)), 1e-9},
        // Beyond the table the end segments go on.
        {"468 40 kHz", Itu468Target, 40000.0,
         -22.2 - 5.6 +
             (-42.7 + 22.2) * (std::log(40010.0) - std::log(20010.0)) / (std::log(31510.0) - std::log(20010.0)),
         1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Decibels(c.target(c.frequency)), c.decibels, c.tolerance);
    }
    EXPECT_EQ(AWeightingTarget(0.0), 0.0);
}

// The fits must be stable and follow their curves across the band where the curves matter.
TEST(WeightingFilters, FittedFiltersFollowTheirCurvesAndDecay)
{
    for (float rate : {48000.0f, 44100.0f}) {
        SCOPED_TRACE(rate);
        const WeightingFilters& set = GetWeightingFilters(rate);
        struct Curve {
            const char* name;
            const std::vector<double>& taps;
            double (*target)(double);
        };
        for (const Curve& curve :
             {Curve{"A", set.aWeighting, AWeightingTarget}, Curve{"468", set.itu468, Itu468Target}}) {
            SCOPED_TRACE(curve.name);
            double worst = 0.0;
            for (double f = 31.5; f <= 16000.0; f *= std::pow(2.0, 1.0 / 12.0))
                worst = std::max(worst, std::abs(Decibels(Response(curve.taps, f, rate) / curve.target(f))));
            EXPECT_LT(worst, 0.5);
            const std::vector<double> impulse = ImpulseResponse(curve.taps, 48000);
            double tail = 0.0;
            for (size_t i = 24000; i < impulse.size(); ++i)
                tail = std::max(tail, std::abs(impulse[i]));
            EXPECT_LT(tail, 1e-9);
        }
    }
}

TEST(WeightingFilters, TheFitReproducesTheFirstSamplesOfTheMinimumPhaseResponse)
{
    const double rate = 48000.0;
    std::vector<float> grid(DSP::Meter::kWeightingGridPoints);
    for (size_t k = 0; k < grid.size(); ++k)
        grid[k] = static_cast<float>(AWeightingTarget(k * rate / 16384.0));
    Fir designer(131072);
    std::vector<float> h(16384);
    ASSERT_TRUE(designer.MakeMinimumPhaseKernel(grid.data(), 16384, 9.0, h.data(), 131072));
    std::vector<double> taps(26);
    DSP::Meter::FitIirToMagnitude(grid.data(), 9.0f, taps.data(), &designer);
    const std::vector<double> impulse = ImpulseResponse(taps, 13);
    for (size_t i = 0; i < 13; ++i)
        EXPECT_NEAR(impulse[i], h[i], 1e-6) << i;
}

// A meter at 48 kHz starts from constants instead of running the fit. Their K biquads are the
// design's to the digits they keep; their two fitted filters are a fit of their own (the
// least-squares problem is ill-conditioned, and this machine's fit lands elsewhere by up to 0.08
// in a coefficient), so they are held to what the fit is held to: the curves within 0.5 dB.
// Other rates get the designed set itself.
TEST(WeightingFilters, TheBuiltInSetHasTheDesignedBiquadsAndFollowsTheCurves)
{
    const WeightingFilters& table = DSP::Meter::Level::ChooseWeightingFilters(48000.0f);
    WeightingFilters designed;
    DSP::Meter::DesignWeightingFilters(designed, 48000.0f);
    EXPECT_EQ(table.order, designed.order);
    EXPECT_EQ(table.impulseLength, designed.impulseLength);
    struct Biquad {
        const char* name;
        const std::vector<double>& table;
        const std::vector<double>& designed;
    };
    for (const Biquad& biquad : {Biquad{"K shelf", table.kShelf, designed.kShelf},
                                 Biquad{"K high-pass", table.kHighPass, designed.kHighPass}}) {
        SCOPED_TRACE(biquad.name);
        ASSERT_EQ(biquad.table.size(), biquad.designed.size());
        for (size_t i = 0; i < biquad.table.size(); ++i)
            EXPECT_NEAR(biquad.table[i], biquad.designed[i], 1e-14 + 1e-13 * std::abs(biquad.designed[i])) << i;
    }
    struct Curve {
        const char* name;
        const std::vector<double>& taps;
        double (*target)(double);
    };
    for (const Curve& curve :
         {Curve{"A", table.aWeighting, AWeightingTarget}, Curve{"468", table.itu468, Itu468Target}}) {
        SCOPED_TRACE(curve.name);
        ASSERT_EQ(curve.taps.size(), DSP::Meter::kWeightingCoefficients);
        double worst = 0.0;
        for (double f = 31.5; f <= 16000.0; f *= std::pow(2.0, 1.0 / 12.0))
            worst = std::max(worst, std::abs(Decibels(Response(curve.taps, f, 48000.0) / curve.target(f))));
        EXPECT_LT(worst, 0.5);
    }
    EXPECT_EQ(&DSP::Meter::Level::ChooseWeightingFilters(44100.0f), &GetWeightingFilters(44100.0f));
}

TEST(WeightingFilters, StagesOutsideTheirRangeAreIdentityOrSilent)
{
    const WeightingFilters& low = GetWeightingFilters(2000.0f);
    EXPECT_EQ(low.kShelf, (std::vector<double>{1, 0, 0, 1, 0, 0}));
    EXPECT_NE(low.kHighPass, (std::vector<double>{0, 0, 0, 1, 0, 0}));
    EXPECT_NEAR(low.kHighPass[0] + low.kHighPass[1] + low.kHighPass[2], 0.0, 1e-12);  // no DC

    WeightingFilters tiny;
    DSP::Meter::DesignWeightingFilters(tiny, 60.0f);
    EXPECT_EQ(tiny.kShelf, (std::vector<double>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(tiny.kHighPass, (std::vector<double>{0, 0, 0, 1, 0, 0}));
}

TEST(WeightingFilters, TheCacheKeysEachExactRateOnceAcrossThreads)
{
    const WeightingFilters* seen[4] = {};
    std::thread first([&] { seen[0] = &GetWeightingFilters(44100.5f); });
    std::thread second([&] { seen[1] = &GetWeightingFilters(44100.5f); });
    first.join();
    second.join();
    seen[2] = &GetWeightingFilters(44100.0f);
    seen[3] = &GetWeightingFilters(44100.0f);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[2], seen[3]);
    EXPECT_NE(seen[0], seen[2]);
    EXPECT_NE(seen[0]->kShelf, seen[2]->kShelf);
    // A NaN rate is a key of its own, not any other rate's set, and its filters pass nothing.
    const WeightingFilters* nan = &GetWeightingFilters(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NE(nan, seen[0]);
    EXPECT_NE(nan, seen[2]);
    EXPECT_EQ(&GetWeightingFilters(44100.0f), seen[2]);
    EXPECT_EQ(nan->kHighPass, (std::vector<double>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(nan->aWeighting[0], 0.0);
    EXPECT_EQ(nan->itu468[13], 1.0);
}

}  // namespace
