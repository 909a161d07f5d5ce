#pragma once

#include <array>
#include <cstdint>

// The second-order Butterworth sections from which the analog and hybrid crossovers build their
// Linkwitz-Riley band splits.

// Numbered as the designs are numbered elsewhere: 1 (band-pass) is not made here.
enum class ButterworthKind : int { LowPass = 0, HighPass = 2 };

// A designed section as the difference equation
// y[n] = x2 in[n] + x1 in[n-1] + x0 in[n-2] + y1 y[n-1] + y0 y[n-2].
struct ButterworthCoefficients {
    // numerator[k]: the coefficient of z^k of the numerator over the leading denominator
    // coefficient. Not normalised: the section's passband gain is G.
    std::array<double, 16> numerator{};
    // feedback[k]: minus the coefficient of z^k of the denominator over its leading one.
    std::array<double, 16> feedback{};
    // 1 / |G|^2, G the gain at 0 Hz (low-pass) or at the Nyquist frequency (high-pass): two
    // identical sections in cascade, each scaled by sqrt(gainFactor), have unit passband gain.
    double gainFactor = 1.0;
    // 2 and 2 for a design; 0 and 0 for a refused ratio (all other fields then as initialised).
    uint32_t poleCount = 0;
    uint32_t zeroCount = 0;

    // The section in the B0 B1 B2 A0 A1 A2 form of DSP::IIRFilter, its numerator multiplied by
    // scale (sqrt(gainFactor) folds in one section's share of the normalisation).
    std::array<double, 6> Section(double scale = 1.0) const;
};

// [any-thread] Pole placement and the bilinear transform, order 2; allocates nothing. ratio is the cut-off over the
// sample rate and must lie strictly between 0 and 0.5: outside that (or NaN) the result has pole
// and zero counts 0.
ButterworthCoefficients DesignButterworthBiquad(ButterworthKind kind, double ratio);

// [any-thread] The 12 coefficients of a fourth-order Linkwitz-Riley filter as DSP::IIRFilter takes
// them: two identical sections of the design, each carrying half of the normalisation, so that
// the pair has unit passband gain and -6.02 dB at the cut-off. Pass-through sections for a refused
// ratio.
std::array<double, 12> LinkwitzRileyBiquads(ButterworthKind kind, double ratio);
