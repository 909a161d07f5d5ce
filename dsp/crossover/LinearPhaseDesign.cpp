/*
 * Draws each crossover band as magnitudes on a logarithmic frequency axis, turns them into a
 * linear-phase kernel, and reads a finished kernel back as a display curve. DesignDigitalBand gets
 * its bins from DigitalBandMagnitudes and hands them to the Fir for windowing; DigitalBandCurve
 * goes the other way and interpolates. No state is kept between calls: the caller supplies the
 * scratch, and the Fir's transform has to be prepared first.
 */
#include "dsp/crossover/LinearPhaseDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/crossover/Fir.h"

namespace DSP::CrossOver {

namespace {

constexpr uint32_t kBufferSizes[kBufferSizeCount] = {128, 256, 512, 1024, 2048, 4096, 8192};
constexpr double kKaiserBeta = 9.0;
// Stands for the bottom of band 0 on the log axis: below every bin but DC.
constexpr double kLogBottom = -10.0;

double Log(double x)
{
    // A cut-off of zero gives a huge finite negative value instead of minus infinity, so the
    // centres and widths computed from it stay numbers.
    return std::abs(x) < 1e-36 ? -1e35 : std::log(x);
}

}  // namespace

uint32_t DigitalBufferSize(unsigned bufferSizeIndex)
{
    return kBufferSizes[std::min(bufferSizeIndex, kBufferSizeCount - 1)];
}

uint32_t DigitalLatency(const CrossOverValues& values, unsigned bufferSizeIndex)
{
    return values.bandCount > 1 ? DigitalBufferSize(bufferSizeIndex) + kDigitalExtraLatency : 0;
}

bool DigitalBandMagnitudes(const CrossOverValues& values, unsigned band, float sampleRate, float* magnitudes)
{
    const unsigned bands = std::min(values.bandCount, kMaxBands);
    if (bands <= 1 || !CutoffsValid(values) || band >= bands)
        return false;
    const double fs = sampleRate;
    const double nyquist = fs / 2.0;
    const double bin = fs / kDigitalKernelLength;
    // A q of 0 gives 1, so a transition reaches as far as the nearer band centre; q = 10 gives
    // 0.5, and from q = 40 on it is 0, which leaves the one-bin minimum below.
    const double spread = 1.0 - std::min(1.0, std::sqrt(values.q / 40.0));

    const unsigned k = bands - 1;
    double c[kMaxCutoffs];
    for (unsigned j = 0; j < k; ++j) {
        c[j] = std::min(static_cast<double>(values.cutoffs[j]), nyquist);
        // Clamping to Nyquist can make cut-offs coincide; at 48000 Hz, 30000 and 35000 become
        // 24000 and 24001, still ascending.
        if (j > 0 && c[j] <= c[j - 1])
            c[j] = c[j - 1] + 1.0;
    }
    double centre[kMaxBands];
    centre[0] = Log(c[0] / 2.0);
    for (unsigned j = 1; j < k; ++j)
        centre[j] = (Log(c[j - 1]) + Log(c[j])) / 2.0;
    centre[k] = (Log(c[k - 1]) + Log(nyquist)) / 2.0;

    double lower = kLogBottom;
    double lowerWidth = 0.0;
    if (band > 0) {
        lower = Log(c[band - 1]);
        lowerWidth = std::min(lower - centre[band - 1], centre[band] - lower) * spread;
        // At least the log distance of one bin: at 48000 Hz a 1000 Hz cut-off gets ln(1046.875 /
        // 1000), about 0.046. The upper edge must keep the same formula, because this edge is the
        // complement of the lower neighbour's upper one.
        lowerWidth = std::max(lowerWidth, Log(c[band - 1] + bin) - lower);
    }
    double upper = Log(nyquist);
    double upperWidth = 0.0;
    if (band < k) {
        upper = Log(c[band]);
        upperWidth = std::min(upper - centre[band], centre[band + 1] - upper) * spread;
        upperWidth = std::max(upperWidth, Log(c[band] + bin) - upper);
    }

    const double pi = std::numbers::pi;
    // The rising edge, from 0 below it to 1 above, and the falling one, from 1 to 0, are each the
    // complement of the neighbour's edge at the same cut-off. A band is both less one: where its
    // edges are far apart that is the plain passband with raised-cosine flanks, and where close
    // cut-offs make them overlap it still leaves the bands summing to 1 at every bin.
    const auto rising = [&](double f) {
        if (f >= lower + lowerWidth)
            return 1.0;
        if (f <= lower - lowerWidth)
            return 0.0;
        return 0.5 - 0.5 * std::cos(pi * (f - (lower - lowerWidth)) / (2.0 * lowerWidth));
    };
    const auto falling = [&](double f) {
        if (f <= upper - upperWidth)
            return 1.0;
        if (f >= upper + upperWidth)
            return 0.0;
        return 0.5 + 0.5 * std::cos(pi * (f - (upper - upperWidth)) / (2.0 * upperWidth));
    };
    for (uint32_t i = 0; i < kDigitalMagnitudeCount; ++i) {
        const double f = i == 0 ? kLogBottom : Log(i * bin);
        magnitudes[i] = static_cast<float>(std::max(0.0, rising(f) + falling(f) - 1.0));
    }
    return true;
}

void DesignDigitalBand(Fir& fir, const CrossOverValues& values, unsigned band, float sampleRate, float* magnitudes,
                       float* kernel)
{
    if (!DigitalBandMagnitudes(values, band, sampleRate, magnitudes) ||
        !fir.MakeLinearPhaseKernel(magnitudes, kDigitalKernelLength, kKaiserBeta, kernel)) {
        // A unit impulse at tap 0 passes the input undelayed, which for a single band fits the
        // latency of 0 from DigitalLatency.
        std::fill(kernel, kernel + kDigitalKernelLength, 0.0f);
        kernel[0] = 1.0f;
    }
}

void DigitalBandCurve(Fir& fir, const float* kernel, const float* frequencies, unsigned count, float sampleRate,
                      float* magnitudes, float* curve)
{
    if (!fir.MagnitudeSpectrum(kernel, kDigitalKernelLength, kDigitalKernelLength, magnitudes))
        return;
    const double binsPerHz = kDigitalKernelLength / static_cast<double>(sampleRate);
    for (unsigned m = 0; m < count; ++m) {
        const double x = frequencies[m] * binsPerHz;
        // The clamp keeps i + 1 within the 513 bins. At 48000 Hz, 1000 Hz gives x = 21.33, so bin
        // 22 weighs 0.33 and bin 21 weighs 0.67.
        const auto i = static_cast<uint32_t>(std::clamp(std::floor(x), 0.0, kDigitalMagnitudeCount - 2.0));
        const double value = (x - i) * magnitudes[i + 1] + (i + 1 - x) * magnitudes[i];
        curve[m] = CurveDecibels(value);
    }
}

}  // namespace DSP::CrossOver
