#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/imager/DynamicsTransferCurve.h"

namespace {

struct Params {
    const char* name;
    double G, Te, Re, We, Tc, Rc, Wc, Tl, Rl, Wl, F;
};

// The curve written out again in double precision, straight from its definition.
struct Reference {
    Params p;

    static double Knee(double start, double d, double slope, double knee)
    {
        return start + d * (1 + slope) / 2 +
               std::sin(std::numbers::pi * d / (2 * knee)) * knee * (1 - slope) / std::numbers::pi;
    }
    double Compressor(double x) const
    {
        const double E = 1 / std::max(1.0, p.Rc);
        if (p.Rc >= 1) {
            if (x <= p.Tc - p.Wc)
                return x;
            if (x >= p.Tc + p.Wc)
                return p.Tc + (x - p.Tc) * E;
            return Knee(p.Tc - p.Wc, x - (p.Tc - p.Wc), E, p.Wc);
        }
        if (x <= p.Tc - p.Wc)
            return p.Tc + (x - p.Tc) * p.Rc;
        if (x >= p.Tc + p.Wc)
            return x;
        return Knee(p.Tc + p.Wc, x - (p.Tc + p.Wc), p.Rc, p.Wc);
    }
    double Limiter(double x) const
    {
        const double S = 1 / p.Rl + (1 - 1 / std::max(1.0, p.Rc));
        if (x <= p.Tl - p.Wl)
            return x;
        if (x >= p.Tl + p.Wl)
            return p.Tl + (x - p.Tl) * S;
        return Knee(p.Tl - p.Wl, x - (p.Tl - p.Wl), S, p.Wl);
    }
    double Expander(double x) const
    {
        const double J = 1 - std::min(1.0, p.Rc) + p.Re;
        if (x <= p.Te - p.We)
            return p.Te + (x - p.Te) * J;
        if (x >= p.Te + p.We)
            return x;
        return Knee(p.Te + p.We, x - (p.Te + p.We), J, p.We);
    }
    double Output(double x) const
    {
        const double L = p.Te - (p.Te - std::min(p.F, p.Te)) / p.Re;
        if (x < L)
            return x + p.G + (p.Te - L) * (1 - p.Re);
        if (Expander(x) + p.G - x < -100)
            return -400;
        return Compressor(x) + Limiter(x) + Expander(x) - 2 * x + p.G;
    }
};

std::vector<float> Curve(const Params& p, const std::vector<float>& inputs)
{
    std::vector<float> outputs{1.0f, 2.0f};  // resized, not appended to
    DSP::ComputeDynamicsTransferCurve(inputs, outputs, float(p.G), float(p.Te), float(p.Re), float(p.We), float(p.Tc),
                                      float(p.Rc), float(p.Wc), float(p.Tl), float(p.Rl), float(p.Wl), float(p.F));
    return outputs;
}

// The settings the curve editor draws (expander off at -130 dB), an upward compressor, hard
// knees, and an active expander whose floor lies above its threshold.
const Params kCases[] = {
    {"downward", 3, -130, 1, 0, -30, 4, 6, -6, 10, 3, -96},
    {"upward", -2, -130, 1, 0, -40, 0.5, 5, -3, 20, 2, -96},
    {"hard knees", 0, -130, 1, 0, -20, 2, 0, -10, 30, 0, -96},
    {"expander", 0, -50, 2, 4, -30, 3, 2, -8, 10, 1, -60},
};

TEST(DynamicsTransferCurve, FollowsTheReferenceAcrossTheInputRange)
{
    std::vector<float> inputs;
    for (double x = -160; x <= 20; x += 0.25)
        inputs.push_back(float(x));
    for (const Params& p : kCases) {
        SCOPED_TRACE(p.name);
        const std::vector<float> outputs = Curve(p, inputs);
        ASSERT_EQ(outputs.size(), inputs.size());
        const Reference ref{p};
        for (size_t i = 0; i < inputs.size(); ++i)
            ASSERT_NEAR(outputs[i], ref.Output(inputs[i]), 2e-4) << "at " << inputs[i];
    }
    EXPECT_TRUE(Curve(kCases[0], {}).empty());
}

// Value and slope just inside and just outside each knee end agree: no step and no kink.
TEST(DynamicsTransferCurve, EachKneeJoinsItsPiecesWithMatchingValuesAndSlopes)
{
    for (const Params& p : kCases) {
        if (p.Wc == 0 || p.Wl == 0)
            continue;
        SCOPED_TRACE(p.name);
        for (const double end : {p.Tc - p.Wc, p.Tc + p.Wc, p.Tl - p.Wl, p.Tl + p.Wl}) {
            SCOPED_TRACE(end);
            const double h = 0.01;
            const std::vector<float> y =
                Curve(p, {float(end - 2 * h), float(end - h), float(end), float(end + h), float(end + 2 * h)});
            EXPECT_NEAR(y[1] - y[0], y[2] - y[1], 1e-3) << "slope left of the joint";
            EXPECT_NEAR((y[2] - y[1]) / h, (y[3] - y[2]) / h, 0.05) << "slope across the joint";
            EXPECT_NEAR(y[4] - y[3], y[3] - y[2], 1e-3);
        }
    }
}

TEST(DynamicsTransferCurve, AboveTheLimiterTheSlopeIsOneOverItsRatioAndTheGainsAdd)
{
    for (const Params& p : kCases) {
        SCOPED_TRACE(p.name);
        const double a = p.Tl + p.Wl + 1, b = a + 8;
        const std::vector<float> y = Curve(p, {float(a), float(b)});
        EXPECT_NEAR((y[1] - y[0]) / (b - a), 1 / p.Rl, 1e-4);
        // Each stage's change of level, measured alone, adds up to the whole curve's.
        const Reference ref{p};
        for (const double x : {p.Tc, p.Tl, p.Tc + 2 * p.Wc + 1, a}) {
            const double sum = (ref.Compressor(x) - x) + (ref.Limiter(x) - x) + (ref.Expander(x) - x) + p.G;
            EXPECT_NEAR(Curve(p, {float(x)})[0] - x, sum, 2e-4) << x;
        }
    }
    // The editor's settings: unity below the compressor, 1/Rc between the thresholds.
    const Params& down = kCases[0];
    const std::vector<float> y = Curve(down, {-60.0f, -50.0f, -20.0f, -12.0f});
    EXPECT_NEAR(y[1] - y[0], 10.0, 1e-4);
    EXPECT_NEAR((y[3] - y[2]) / 8.0, 1 / down.Rc, 1e-4);
}

TEST(DynamicsTransferCurve, BelowTheFloorAndPastAHundredDecibelsOfCutTheRulesTakeOver)
{
    // The floor at -60 dB: L = -50 - 10 / 2 = -55; inputs below keep a fixed offset.
    const Params& p = kCases[3];
    const std::vector<float> y = Curve(p, {-80.0f, -60.0f});
    EXPECT_NEAR(y[0], -80.0 + p.G + (p.Te - -55.0) * (1 - p.Re), 1e-4);
    EXPECT_NEAR(y[1] - y[0], 20.0, 1e-4);
    // A steep expander with a floor far below: a cut beyond 100 dB is silence.
    const Params steep{"steep", 0, -20, 10, 0, -10, 1, 0, 0, 1, 0, -400};
    EXPECT_EQ(Curve(steep, {-40.0f})[0], -400.0f);
    EXPECT_NEAR(Curve(steep, {-25.0f})[0], -20 + (-25 + 20) * 10.0, 1e-3);
}

}  // namespace
