#pragma once

#include <cstdint>
#include <vector>

class Fir;

namespace DSP {
namespace Meter {

// The weighting filters of one sample rate: the two K-weighting biquads of loudness measurement
// and 12th-order IIR fits of the A-weighting and the ITU-R 468 noise-weighting curves. Every set
// holds its coefficients numerator first, a0 included, for y[n] = sum b_k x[n-k] - sum a_k y[n-k].
struct WeightingFilters {
    // The order of the two fitted filters.
    uint32_t order = 0;
    // The length of the minimum-phase impulse response that the fits use.
    uint32_t impulseLength = 0;
    // b0, b1, b2, a0, a1, a2.
    std::vector<double> kShelf;
    std::vector<double> kHighPass;
    // b0 .. b12, a0 .. a12 (a0 = 1).
    std::vector<double> aWeighting;
    std::vector<double> itu468;
};

// The magnitude grid of the fits: 8193 points from 0 to half the sample rate.
inline constexpr uint32_t kWeightingGridPoints = 8193;
inline constexpr uint32_t kWeightingOrder = 12;
inline constexpr uint32_t kWeightingImpulseLength = 16384;
inline constexpr uint32_t kWeightingCoefficients = 2 * (kWeightingOrder + 1);

// [any-thread, never the processing one] The filter set of a sample rate (an exact key: 44100.0
// and 44100.5 are two rates). The first request for a rate designs the set under the cache's
// mutex, which takes a while; later requests return the same object, which never changes and
// lives until the process ends.
const WeightingFilters& GetWeightingFilters(float sampleRate);

// [any-thread, never the processing one] Fills a set for the rate: the K biquads by formula, the
// two curves by FitIirToMagnitude with one FIR designer shared by both fits.
void DesignWeightingFilters(WeightingFilters& set, float sampleRate);

// [any-thread, never the processing one] Prony's fit of a 12th-order IIR filter to 8193
// magnitudes on the grid from 0 to half the rate: a minimum-phase impulse response of 16384
// samples with that magnitude (window parameter beta), a 12-pole linear predictor of it by least
// squares, and the first 13 samples of the prediction residual as the numerator. The filter
// reproduces those 13 samples exactly. Writes 26 values into out (b0 .. b12, 1, a1 .. a12);
// without a designer one is made for the call.
void FitIirToMagnitude(const float* magnitudes, float beta, double* out, Fir* designer = nullptr);

// [any-thread] The A-weighting curve at f Hz as a linear magnitude, 0 dB at 1 kHz.
double AWeightingTarget(double frequency);
// [any-thread] The ITU-R 468 curve at f Hz as a linear magnitude, 0 dB at 2 kHz.
double Itu468Target(double frequency);

}  // namespace Meter
}  // namespace DSP
