/*
 * Checks the analog and hybrid band designs in two ways: by evaluating the transfer functions of
 * the returned taps, and by running those taps through real filters. Values builds the input set,
 * DesignAnalogBands or DesignHybridStages fills a design from it, and Band and Decibels turn
 * analog taps into a level at a frequency. RunHybrid chains Crossover2band stages from a hybrid
 * design so that its bands can be summed in time. The analog halves of a two-band split have to
 * sum to an all-pass, the hybrid bands to a plain delay of the input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/crossover/CrossOverDesign.h"
#include "dsp/crossover/Crossover2band.h"
#include "dsp/crossover/IIRFilter.h"
#include "tests/dsp/crossover/LinkwitzRileyReference.h"

namespace {

using namespace DSP::CrossOver;
using Complex = std::complex<double>;

// Half of this rate is 24000 Hz and 8 ms of it are 384 samples; the cut-off cases and the latency
// checks depend on both.
constexpr float kRate = 48000.0f;

// With n bands the first n - 1 cut-offs separate them, and the remaining entries must not form
// bands: two bands with {1000, 2000, 10000} split at 1000 Hz alone.
CrossOverValues Values(unsigned bands, std::array<float, 3> cutoffs)
{
    CrossOverValues values;
    values.bandCount = bands;
    values.cutoffs = cutoffs;
    return values;
}

// Takes B0 B1 B2 A0 A1 A2 and evaluates them at z^-1 = e^(-j 2 pi hz / rate). A0 stays in the
// denominator, so the section need not be normalised.
Complex Section(const double* s, double hz)
{
    const Complex z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / kRate);
    return (s[0] + s[1] * z1 + s[2] * z1 * z1) / (s[3] + s[4] * z1 + s[5] * z1 * z1);
}

// The complex response of a designed band with a gain: every section of its taps in cascade.
Complex Band(const BiquadTaps& band, float gain, double hz)
{
    // The count is in coefficients, six to a section, so 12 runs the loop twice. An empty band
    // returns the gain alone, which is why a response says nothing without a check of the count.
    Complex h = gain;
    for (unsigned s = 0; s < band.count; s += 6)
        h *= Section(band.data() + s, hz);
    return h;
}

double Decibels(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

TEST(CrossOverDesignTest, TwoAnalogBandsAreLinkwitzRileyHalvesThatSumToAnAllPass)
{
    AnalogDesign design;
    DesignAnalogBands(Values(2, {1000.0f, 2000.0f, 10000.0f}), kRate, design);
    ASSERT_EQ(design.bands[0].count, 12u);
    ASSERT_EQ(design.bands[1].count, 12u);
    EXPECT_EQ(design.bands[2].count, 0u);

    // Each half has magnitude 0.5 at the cut-off, and 20 log10(0.5) = -6.02 dB. The halves are in
    // phase there, so 0.5 + 0.5 gives the flat sum that the sweep looks for.
    const float at1k[] = {1000.0f};
    for (unsigned b = 0; b < 2; ++b) {
        float curve = 0.0f;
        AnalogBandCurve(design.bands[b], design.displayGains[b], at1k, 1, kRate, &curve);
        EXPECT_NEAR(curve, -6.02, 0.01) << "band " << b;
    }
    // The step is a ratio, which spreads the points evenly over the octaves. Magnitude alone is
    // compared, because an all-pass still turns the phase.
    for (double hz = 20.0; hz <= 20000.0; hz *= 1.05) {
        const Complex sum =
            Band(design.bands[0], design.appliedGains[0], hz) + Band(design.bands[1], design.appliedGains[1], hz);
        EXPECT_NEAR(Decibels(std::abs(sum)), 0.0, 0.01) << hz << " Hz";
    }
}

TEST(CrossOverDesignTest, MiddleBandsAreLiftedByTheCutoffRatio)
{
    struct Case {
        unsigned bands;
        std::array<float, 3> cutoffs;
        unsigned band;
        double lift;
    };
    // The expected lift is 1 + 6 (lower / upper)^3. For 500 and 1000 Hz that is 1 + 6 / 8 = 1.75,
    // for a ratio of a tenth 1.006, and for equal cut-offs 7.
    const Case cases[] = {
        {3, {500.0f, 1000.0f, 0.0f}, 1, 1.75},
        {4, {100.0f, 1000.0f, 10000.0f}, 1, 1.006},
        {4, {100.0f, 1000.0f, 10000.0f}, 2, 1.006},
        {4, {120.0f, 2000.0f, 2000.0f}, 2, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        AnalogDesign design;
        DesignAnalogBands(Values(c.bands, c.cutoffs), kRate, design);
        // A middle band holds four sections, two low-pass and two high-pass, hence 24 coefficients
        // against the 12 of an outer band.
        EXPECT_EQ(design.bands[c.band].count, 24u);
        // The lift is in the applied gain and not in the display gain, so a curve drawn with the
        // display gain leaves it out.
        EXPECT_NEAR(design.appliedGains[c.band] / design.displayGains[c.band], c.lift, 1e-5);
        // Band 0 and the top band carry their plain normalisation.
        EXPECT_EQ(design.appliedGains[0], design.displayGains[0]);
        EXPECT_EQ(design.appliedGains[c.bands - 1], design.displayGains[c.bands - 1]);
    }
}

TEST(CrossOverDesignTest, CutoffsAtNyquistOrInvalidFormNoBand)
{
    struct Case {
        const char* what;
        unsigned bands;
        std::array<float, 3> cutoffs;
        unsigned effective;
        // Band 0 is designed unless valid cut-offs all lie at or above half the rate: the block
        // is then copied to it.
        bool bandZero;
    };
    // A decreasing pair or a zero brings the count down to 1, while equal neighbours still form a
    // band. A top cut-off of 30000 Hz costs just the band above it, so four bands become three.
    const Case cases[] = {
        {"one band", 1, {120.0f, 2000.0f, 10000.0f}, 1, true},
        {"decreasing", 3, {2000.0f, 120.0f, 10000.0f}, 1, true},
        {"equal neighbours", 3, {2000.0f, 2000.0f, 10000.0f}, 3, true},
        {"zero first", 2, {0.0f, 2000.0f, 10000.0f}, 1, true},
        {"at half the rate", 2, {24000.0f, 2000.0f, 10000.0f}, 1, false},
        {"top above half the rate", 4, {120.0f, 2000.0f, 30000.0f}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CrossOverValues values = Values(c.bands, c.cutoffs);
        EXPECT_EQ(EffectiveBandCount(values, kRate), c.effective);
        AnalogDesign design;
        // A marker value: finding 2 again after the design shows that the pass-through case did
        // not write the gain.
        design.displayGains = {2.0f, 2.0f, 2.0f, 2.0f};
        DesignAnalogBands(values, kRate, design);
        EXPECT_EQ(design.bands[0].count > 0, c.bandZero);
        for (unsigned b = 1; b < kMaxBands; ++b)
            EXPECT_EQ(design.bands[b].count > 0, b < c.effective) << "band " << b;
        if (c.effective == 1 && c.bandZero) {
            EXPECT_NEAR(std::abs(Band(design.bands[0], 1.0f, 1000.0)), 1.0, 1e-12);
            EXPECT_EQ(design.displayGains[0], 2.0f);  // left as it was
        }
    }
}

TEST(CrossOverDesignTest, TwoHybridBandsAtOneKilohertzReportEightMilliseconds)
{
    const CrossOverValues values = Values(2, {1000.0f, 2000.0f, 10000.0f});
    HybridDesign stages;
    DesignHybridStages(values, 2, kRate, stages);
    EXPECT_GT(stages[0].directDelay, 0u);
    EXPECT_LT(stages[0].directDelay, 384u);
    EXPECT_EQ(stages[0].outputDelay, 0u);
    // The direct delay is shorter than 8 ms here, so the latency is held at 384 samples. One band
    // needs no stage and has no latency.
    EXPECT_EQ(HybridLatency(stages, 2), 384u);
    EXPECT_EQ(HybridLatency(stages, 1), 0u);
    // The direct delay follows the low-pass's group delay at 500 Hz.
    const double w = 2.0 * std::numbers::pi * 500.0 / kRate;
    EXPECT_EQ(stages[0].directDelay,
              static_cast<uint32_t>(std::lround(BiquadPairGroupDelay(stages[0].taps.data(), w) * (0.95 - 0.5 / 48.0))));
}

TEST(CrossOverDesignTest, HybridLatencyIsTheSumOfTheDirectDelaysWhenLonger)
{
    // Low cut-offs have long group delays: 20, 25 and 30 Hz add up beyond 8 ms.
    const CrossOverValues values = Values(4, {20.0f, 25.0f, 30.0f});
    HybridDesign stages;
    DesignHybridStages(values, 4, kRate, stages);
    const uint32_t sum = stages[0].directDelay + stages[1].directDelay + stages[2].directDelay;
    ASSERT_GT(sum, 384u);
    EXPECT_EQ(stages[0].inputDelay, 0u);
    // Band 1 leaves the cascade before stage 2, so it has to wait for the delay which that stage
    // adds to the bands after it.
    EXPECT_EQ(stages[1].outputDelay, stages[2].directDelay);
    EXPECT_EQ(HybridLatency(stages, 4), sum);
}

// The cascade built from the stages: every band of a block through real Crossover2band stages.
std::vector<std::vector<float>> RunHybrid(const HybridDesign& stages, unsigned e, const std::vector<float>& input)
{
    // Splitting e bands takes e - 1 stages. Stage i gives band i and hands the rest of the signal
    // to stage i + 1.
    const auto n = static_cast<uint32_t>(input.size());
    std::vector<std::unique_ptr<DSP::Crossover2band>> cascade;
    for (unsigned i = 0; i + 1 < e; ++i) {
        cascade.push_back(std::make_unique<DSP::Crossover2band>(1, kRate, n));
        cascade.back()->Configure(stages[i].taps.data(), stages[i].directDelay, stages[i].inputDelay,
                                  stages[i].outputDelay);
    }
    std::vector<std::vector<float>> bands(e, std::vector<float>(n));
    std::vector<float> rest = input;
    std::vector<float> nextRest(n);
    for (unsigned i = 0; i + 1 < e; ++i) {
        const float* in[] = {rest.data()};
        float* low[] = {bands[i].data()};
        float* undelayed[] = {nextRest.data()};
        float* high[] = {bands[e - 1].data()};
        // The last stage, where i + 2 == e, also delivers the top band, and the earlier ones pass
        // null for it. With four bands, stage 2 fills bands 2 and 3.
        cascade[i]->Process(in, n, low, i + 2 == e ? high : nullptr, undelayed);
        // Swapping makes this stage's rest the next input and keeps the input and output buffers
        // of a call distinct.
        rest.swap(nextRest);
    }
    return bands;
}

TEST(CrossOverDesignTest, HybridBandsSumToTheDelayedInput)
{
    for (unsigned bands : {2u, 3u, 4u}) {
        SCOPED_TRACE(bands);
        const CrossOverValues values = Values(bands, {200.0f, 1500.0f, 8000.0f});
        HybridDesign stages;
        DesignHybridStages(values, bands, kRate, stages);
        const uint32_t latency = HybridLatency(stages, bands);
        std::vector<float> input(4096);
        uint32_t seed = 7;
        for (float& x : input) {
            // The seed wraps modulo 2^32. Its top 24 bits fit a float exactly, and divided by 2^24
            // less 0.5 they give noise from -0.5 up to, but not including, 0.5.
            seed = seed * 1664525u + 1013904223u;
            x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        }
        const auto out = RunHybrid(stages, bands, input);
        // Starting at the latency keeps the unsigned index t - latency from wrapping below zero.
        for (size_t t = latency; t < input.size(); t += 7) {
            double sum = 0.0;
            for (const auto& band : out)
                sum += band[t];
            ASSERT_NEAR(sum, input[t - latency], 1e-5) << "sample " << t;
        }
    }
}

TEST(CrossOverDesignTest, AnalogBandsMatchAnIndependentDoubleCascade)
{
    const CrossOverValues values = Values(4, {500.0f, 1000.0f, 6000.0f});
    AnalogDesign design;
    DesignAnalogBands(values, kRate, design);
    // Band j: the sections of its low-pass (upper cut-off) then of its high-pass (lower one).
    const double lift = 1.0 + 6.0 * std::pow(500.0 / 1000.0, 3);
    const double lift2 = 1.0 + 6.0 * std::pow(1000.0 / 6000.0, 3);
    std::vector<std::vector<DSPTest::ReferenceSection>> reference = {
        {{kRate, false, 500}, {kRate, false, 500}},
        {{kRate, false, 1000}, {kRate, false, 1000}, {kRate, true, 500}, {kRate, true, 500}},
        {{kRate, false, 6000}, {kRate, false, 6000}, {kRate, true, 1000}, {kRate, true, 1000}},
        {{kRate, true, 6000}, {kRate, true, 6000}},
    };
    const double gains[] = {1.0, lift, lift2, 1.0};

    constexpr uint32_t n = 2048;
    std::vector<float> input(n);
    for (uint32_t t = 0; t < n; ++t)
        input[t] = static_cast<float>(0.5 * std::sin(0.031 * t) + 0.3 * std::sin(0.41 * t) + (t == 10 ? 0.8 : 0.0));

    for (unsigned b = 0; b < kMaxBands; ++b) {
        SCOPED_TRACE(b);
        DSP::IIRFilter first;
        first.Init(2, design.bands[b].data(), 2, 1);
        std::vector<float> out(n);
        first.ProcessSingleTo(n, input.data(), out.data());
        // The gain falls between the two filters here and at the end in the reference. The filters
        // are linear, so the results differ by rounding alone.
        for (float& x : out)
            x *= design.appliedGains[b];
        if (design.bands[b].count == 24) {
            DSP::IIRFilter second;
            second.Init(2, design.bands[b].data() + 12, 2, 1);
            second.ProcessSingle(n, out.data());
        }
        for (uint32_t t = 0; t < n; ++t) {
            double y = input[t];
            // The reference sections keep their state from sample to sample, so every sample must
            // pass through them once and in order.
            for (DSPTest::ReferenceSection& s : reference[b])
                y = s.Run(y);
            ASSERT_NEAR(out[t], y * gains[b], 1e-5) << "sample " << t;
        }
    }
}

TEST(CrossOverDesignTest, HybridCurvesFollowTheCascade)
{
    const CrossOverValues values = Values(3, {500.0f, 4000.0f, 10000.0f});
    HybridDesign stages;
    DesignHybridStages(values, 3, kRate, stages);
    const float frequencies[] = {20.0f, 500.0f, 4000.0f, 20000.0f};
    std::array<std::array<float, 4>, 3> curves{};
    float* pointers[] = {curves[0].data(), curves[1].data(), curves[2].data()};
    HybridBandCurves(stages, 3, frequencies, 4, kRate, pointers);
    EXPECT_NEAR(curves[0][0], 0.0, 0.01);
    EXPECT_NEAR(curves[0][1], -6.02, 0.01);
    EXPECT_LT(curves[0][3], -100.0);
    EXPECT_NEAR(curves[1][2], -6.02, 0.5);
    EXPECT_LT(curves[2][0], -40.0);
    EXPECT_NEAR(curves[2][3], 0.0, 0.1);
    // A magnitude of zero has no finite logarithm, so the curves use -400 dB as its value.
    EXPECT_EQ(CurveDecibels(0.0), -400.0f);
}

}  // namespace
