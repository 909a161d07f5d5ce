/*
 * Turns crossover values into filter taps, gains and delays, and turns those taps back into
 * decibel curves. The parallel path builds each band from one or two Linkwitz-Riley pairs. The
 * hybrid path builds a chain of stages, each taking a low band off the signal and leaving the
 * remainder to the next. Results go into storage the caller owns, and the curve and latency
 * functions read what a design function wrote there, so the design has to run first, with the same
 * sample rate and band count.
 */
#include "dsp/crossover/CrossOverDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "dsp/crossover/ButterworthDesign.h"

namespace DSP::CrossOver {

namespace {

using Complex = std::complex<double>;

// The shortest latency the hybrid cascade reports, in seconds.
constexpr double kHybridMinimumLatency = 0.008;

double RoundToFloat(double value)
{
    return static_cast<double>(static_cast<float>(value));
}

// One section at e^{jw}, taps B0 B1 B2 A0 A1 A2.
Complex SectionResponse(const double* s, double w)
{
    const Complex z1 = std::polar(1.0, -w);
    const Complex z2 = z1 * z1;
    return (s[0] + s[1] * z1 + s[2] * z2) / (s[3] + s[4] * z1 + s[5] * z2);
}

// Writes a section twice at `out` (a Linkwitz-Riley pair), its numerator scaled, every tap
// rounded to single precision; answers the design's gain factor (1 for a refused ratio, whose
// sections then pass the signal through).
double WritePair(ButterworthKind kind, double ratio, bool foldGain, double* out)
{
    const ButterworthCoefficients design = DesignButterworthBiquad(kind, ratio);
    std::array<double, 6> section = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    double gain = 1.0;
    if (design.poleCount > 0) {
        gain = design.gainFactor;
        // The factor applies to the pair as a whole, so each of its two equal sections takes the
        // square root. Unfolded, the caller has to apply the returned gain itself.
        section = design.Section(foldGain ? std::sqrt(gain) : 1.0);
    }
    for (int k = 0; k < 6; ++k)
        out[k] = out[k + 6] = RoundToFloat(section[k]);
    return gain;
}

void SetPassThrough(BiquadTaps& band)
{
    band.taps.fill(0.0);
    for (int k : {0, 3, 6, 9})
        band.taps[k] = 1.0;
    band.count = 12;
}

}  // namespace

bool CutoffsValid(const CrossOverValues& values)
{
    if (values.bandCount == 0)
        return false;
    if (values.bandCount == 1)
        return true;
    // Equal neighbours pass. Since the order is checked first, a positive lowest cut-off proves
    // the others positive too.
    const unsigned count = std::min(values.bandCount - 1, kMaxCutoffs);
    for (unsigned i = 1; i < count; ++i)
        if (values.cutoffs[i] < values.cutoffs[i - 1])
            return false;
    return values.cutoffs[0] > 0.0f;
}

unsigned EffectiveBandCount(const CrossOverValues& values, float sampleRate)
{
    if (values.bandCount <= 1 || !CutoffsValid(values))
        return 1;
    // Sorted cut-offs put those below half the sample rate first, so the count also says which
    // bands are live. With 120, 2000 and 10000 Hz at 16 kHz, 10000 fails and the result is 3.
    const unsigned count = std::min(values.bandCount - 1, kMaxCutoffs);
    unsigned effective = 1;
    for (unsigned i = 0; i < count; ++i)
        if (sampleRate > 2.0f * values.cutoffs[i])
            ++effective;
    return effective;
}

// Works from the highest cut-off down, because a band needs a low-pass only if a band above it was
// designed. At 16 kHz with 120, 2000 and 10000 Hz, band 3 keeps count 0, band 2 is a high-pass at
// 2000 and band 1 lies between 120 and 2000.
void DesignAnalogBands(const CrossOverValues& values, float sampleRate, AnalogDesign& design)
{
    for (BiquadTaps& band : design.bands)
        band.count = 0;
    if (values.bandCount <= 1 || !CutoffsValid(values)) {
        SetPassThrough(design.bands[0]);
        return;
    }
    const double fs = sampleRate;
    const int cutoffCount = static_cast<int>(std::min(values.bandCount - 1, kMaxCutoffs));
    bool designedAbove = false;
    for (int d = cutoffCount - 1; d >= 0; --d) {
        const double lower = values.cutoffs[d];
        if (lower >= fs / 2.0)
            continue;
        BiquadTaps& band = design.bands[d + 1];
        if (!designedAbove) {
            const double g = WritePair(ButterworthKind::HighPass, lower / fs, false, band.taps.data());
            band.count = 12;
            design.displayGains[d + 1] = design.appliedGains[d + 1] = static_cast<float>(g);
        } else {
            const double upper = values.cutoffs[d + 1];
            const double gLow = WritePair(ButterworthKind::LowPass, upper / fs, false, band.taps.data());
            const double gHigh = WritePair(ButterworthKind::HighPass, lower / fs, false, band.taps.data() + 12);
            band.count = 24;
            const double gBand = gLow * gHigh;
            // Close cut-offs raise the applied gain only: 1000 and 2000 Hz give ratio 0.5 and a
            // factor of 1.75, while 120 and 2000 Hz give about 1.001.
            const double ratio = lower / upper;
            design.displayGains[d + 1] = static_cast<float>(gBand);
            design.appliedGains[d + 1] = static_cast<float>(gBand * (1.0 + 6.0 * ratio * ratio * ratio));
        }
        designedAbove = true;
    }
    if (designedAbove) {
        BiquadTaps& band = design.bands[0];
        const double g = WritePair(ButterworthKind::LowPass, values.cutoffs[0] / fs, false, band.taps.data());
        band.count = 12;
        design.displayGains[0] = design.appliedGains[0] = static_cast<float>(g);
    }
}

void DesignHybridStages(const CrossOverValues& values, unsigned effectiveBandCount, float sampleRate,
                        HybridDesign& stages)
{
    const double fs = sampleRate;
    const int stageCount = static_cast<int>(std::min(effectiveBandCount, kMaxBands)) - 1;
    for (int i = 0; i < stageCount; ++i) {
        HybridStage& stage = stages[i];
        const double f = values.cutoffs[i];
        // The gain is folded in because the high side is the delayed input minus this low-pass, so
        // the taps alone must carry the right level.
        WritePair(ButterworthKind::LowPass, f / fs, true, stage.taps.data());
        // The direct delay matches the low-pass where the stage's band below has its middle.
        const double probe = i > 0 ? std::sqrt(static_cast<double>(values.cutoffs[i - 1]) * f) : f / 2.0;
        // The share of the group delay used falls from 0.95 towards 0.45 as the probe nears half
        // the sample rate. At 2400 Hz and 48 kHz, h is 0.1, so a delay of 100 samples becomes 90.
        const double h = probe <= 0.0 ? 0.0 : probe >= fs / 2.0 ? 1.0 : probe / (fs / 2.0);
        const double delay = BiquadPairGroupDelay(stage.taps.data(), 2.0 * std::numbers::pi * probe / fs);
        stage.directDelay = static_cast<uint32_t>(std::max(0L, std::lround(delay * (0.95 - 0.5 * h))));
        stage.inputDelay = 0;
    }
    if (stageCount <= 0)
        return;
    // Runs backwards, as each output delay sums the direct delays of all later stages. Direct
    // delays 300, 40 and 6 give output delays 46, 6 and 0, a total of 346; at 48 kHz the minimum
    // is 384, so the first stage gets 38 of input delay.
    stages[stageCount - 1].outputDelay = 0;
    for (int k = stageCount - 2; k >= 0; --k)
        stages[k].outputDelay = stages[k + 1].outputDelay + stages[k + 1].directDelay;
    const uint32_t total = stages[0].directDelay + stages[0].outputDelay;
    const auto minimum = static_cast<uint32_t>(std::lround(kHybridMinimumLatency * fs));
    if (total < minimum)
        stages[0].inputDelay = minimum - total;
}

uint32_t HybridLatency(const HybridDesign& stages, unsigned effectiveBandCount)
{
    if (effectiveBandCount <= 1)
        return 0;
    // The first stage's output delay already contains the later stages' direct delays.
    return stages[0].directDelay + stages[0].inputDelay + stages[0].outputDelay;
}

// The squared magnitude of one section equals the plain magnitude of its pair, so the result is an
// amplitude and not a power.
double BiquadPairMagnitudeSquared(const double* taps, unsigned count, double w)
{
    const double first = std::norm(SectionResponse(taps, w));
    if (count != 24)
        return first;
    return first * std::norm(SectionResponse(taps + 12, w));
}

double BiquadPairGroupDelay(const double* taps, double w)
{
    constexpr double delta = 1e-4;
    // The phase step taken as the argument of the ratio cannot wrap around +-pi.
    const Complex step = SectionResponse(taps, w + delta) / SectionResponse(taps, w);
    // Doubled for the pair's two equal sections; the result is in samples, since w is in radians
    // per sample.
    return -2.0 * std::arg(step) / delta;
}

double HybridHighMagnitude(const double* taps, uint32_t directDelay, double w)
{
    const Complex low = SectionResponse(taps, w);
    // Subtracts complex values, since the phase between the delayed input and the low-pass decides
    // what remains.
    return std::abs(std::polar(1.0, -w * directDelay) - low * low);
}

float CurveDecibels(double magnitude)
{
    // The floor meets the formula at 1e-20 and keeps a zero magnitude away from the logarithm.
    if (magnitude < 1e-20)
        return -400.0f;
    return static_cast<float>(8.685889 * std::log(magnitude));
}

void AnalogBandCurve(const BiquadTaps& band, float displayGain, const float* frequencies, unsigned count,
                     float sampleRate, float* curve)
{
    // An undesigned band leaves the curve untouched, so the caller has to fill it.
    if (band.count == 0)
        return;
    const double toRadians = 2.0 * std::numbers::pi / sampleRate;
    for (unsigned m = 0; m < count; ++m)
        curve[m] = CurveDecibels(BiquadPairMagnitudeSquared(band.data(), band.count, frequencies[m] * toRadians) *
                                 displayGain);
}

void HybridBandCurves(const HybridDesign& stages, unsigned effectiveBandCount, const float* frequencies, unsigned count,
                      float sampleRate, float* const* curves)
{
    const unsigned e = std::min(effectiveBandCount, kMaxBands);
    const double toRadians = 2.0 * std::numbers::pi / sampleRate;
    for (unsigned m = 0; m < count; ++m) {
        const double w = frequencies[m] * toRadians;
        // Holds the product of the high sides passed so far. Three bands give L0, H0*L1 and H0*H1;
        // pure delays don't alter magnitude, so input and output delays are left out.
        double below = 1.0;
        for (unsigned i = 0; i < e; ++i) {
            const double own = i + 1 < e ? BiquadPairMagnitudeSquared(stages[i].taps.data(), 12, w) : 1.0;
            curves[i][m] = CurveDecibels(below * own);
            if (i + 1 < e)
                below *= HybridHighMagnitude(stages[i].taps.data(), stages[i].directDelay, w);
        }
    }
}

}  // namespace DSP::CrossOver
