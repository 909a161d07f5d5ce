#pragma once

#include <array>
#include <cstdint>

// The designs of the crossover's IIR types, apart from the element so that both threads (the UI
// for edits and display curves, the processing thread for automation) run the same code. All of
// it works on the stack: nothing here allocates.

namespace DSP::CrossOver {

constexpr unsigned kMaxBands = 4;
constexpr unsigned kMaxCutoffs = kMaxBands - 1;

// The filter types in the order of the "Type" parameter.
enum class CrossOverType : unsigned { Analog = 0, Digital = 1, Hybrid = 2 };

// One side's parameter values as the designs read them.
struct CrossOverValues {
    CrossOverType type = CrossOverType::Analog;
    unsigned bandCount = 4;
    std::array<float, kMaxCutoffs> cutoffs{120.0f, 2000.0f, 10000.0f};
    float q = 5.0f;
};

// False for no bands; true for one; else the first (bands - 1) cut-offs must not decrease and
// the first must be positive.
bool CutoffsValid(const CrossOverValues& values);
// 1 for one band or invalid cut-offs, else 1 plus the cut-offs below half the sample rate.
unsigned EffectiveBandCount(const CrossOverValues& values, float sampleRate);

// The taps of one analog band: 12 (a Linkwitz-Riley pair), 24 (a low-pass pair then a high-pass
// pair: a middle band) or 0 (not designed: installing it changes nothing). Sections in the
// B0 B1 B2 A0 A1 A2 order with A0 = 1, every tap rounded to single precision.
struct BiquadTaps {
    std::array<double, 24> taps{};
    unsigned count = 0;

    const double* data() const { return taps.data(); }
};

struct AnalogDesign {
    std::array<BiquadTaps, kMaxBands> bands{};
    // The band's passband normalisation, drawn in the curves.
    std::array<float, kMaxBands> displayGains{1.0f, 1.0f, 1.0f, 1.0f};
    // The normalisation the signal gets: a middle band is lifted by 1 + 6 (lower / upper)^3 so
    // that the parallel bands of close cut-offs do not leave a dip between them.
    std::array<float, kMaxBands> appliedGains{1.0f, 1.0f, 1.0f, 1.0f};
};

// [any-thread] The parallel bands of the values' band count and cut-offs; one band or invalid
// cut-offs make band 0 pass-through and leave the gains of `design` as they are. Cut-offs at or
// above half the sample rate form no band.
void DesignAnalogBands(const CrossOverValues& values, float sampleRate, AnalogDesign& design);

// One stage of the hybrid cascade: the low-pass pair with its normalisation folded into the
// numerators, and its delays in samples.
struct HybridStage {
    std::array<double, 12> taps{};
    uint32_t directDelay = 0;
    uint32_t inputDelay = 0;
    uint32_t outputDelay = 0;
};

using HybridDesign = std::array<HybridStage, kMaxCutoffs>;

// [any-thread] The (effective - 1) stages of the cascade. The direct delays follow each
// low-pass's group delay below its cut-off; the output delays align the stages' bands; the first
// stage's input delay pads the whole cascade to at least 8 ms.
void DesignHybridStages(const CrossOverValues& values, unsigned effectiveBandCount, float sampleRate,
                        HybridDesign& stages);
// [any-thread] What the cascade delays every band: the first stage's input-line history (direct
// plus input delay) and its output delay; 0 without stages.
uint32_t HybridLatency(const HybridDesign& stages, unsigned effectiveBandCount);

// [any-thread] |H1(w)|^2 of the first section, times |H3(w)|^2 of the second pair's first
// section for a middle band: the magnitude of the whole cascade of identical pairs. w in radians
// per sample.
double BiquadPairMagnitudeSquared(const double* taps, unsigned count, double w);
// [any-thread] The group delay in samples of a pair of identical sections at w.
double BiquadPairGroupDelay(const double* taps, double w);
// [any-thread] |e^(-jwD) - H1(w)^2|: the magnitude of a stage's high band.
double HybridHighMagnitude(const double* taps, uint32_t directDelay, double w);

// [any-thread] 20 log10 of a magnitude through the natural logarithm, -400 below 1e-20.
float CurveDecibels(double magnitude);

// [ui-thread] One analog band's curve at `count` display frequencies in Hz.
void AnalogBandCurve(const BiquadTaps& band, float displayGain, const float* frequencies, unsigned count,
                     float sampleRate, float* curve);
// [ui-thread] The curves of bands 0 .. effective - 1 of the cascade (curves[i] for band i): a
// band is the product of the high bands of every stage below it and its own stage's low-pass.
void HybridBandCurves(const HybridDesign& stages, unsigned effectiveBandCount, const float* frequencies, unsigned count,
                      float sampleRate, float* const* curves);

}  // namespace DSP::CrossOver
