#pragma once

#include <cstdint>
#include <span>

#include "dsp/spectrum/Spectrum.h"
#include "platform/vmath/RealFFTSetup.h"

namespace DSP {
namespace Meter {
namespace SpectrumMeter {

// What one analysis is configured and analysed with: the element's settings at the time.
struct AnalysisSettings {
    // Value indices of "Spectrum Type", "Spectrum Average Window Size" and "Spectrum Window Type".
    uint32_t spectrumType = 0;
    uint32_t averageIndex = 1;
    uint32_t windowType = 4;
    // Frame length N and the fraction of it kept from one frame to the next.
    uint32_t windowLength = 4096;
    float overlap = 0.5f;
    float sampleRate = 48000.0f;
};

// Lower band edges in Hz of the band spectra ("1/3 Octave", "Critical", "Full Octave"); band i
// collects the bins above edge i up to edge i + 1. Empty for "Linear".
std::span<const float> BandEdges(uint32_t spectrumType);

// [any-thread] The mean of two channels into `mid`, (first + second) x inverse, eight at a time
// when `wide` (AVX2) and four otherwise, with the two roundings of a sum and a scaling in passes of
// their own. True when every sum was finite: false when either channel held a NaN or an infinity
// (or a sum overflowed).
bool MidOfTwo(bool wide, const float* first, const float* second, float* mid, unsigned count, float inverse);

// [ui-thread] Reserves every buffer of an analysis for the largest frame, the most bands and the
// longest averaging at this sample rate, so that no configuration or frame analysis on the
// processing thread allocates.
void ReserveAnalysis(Spectrum::Analysis& analysis, float sampleRate);

// [any-thread, under the processing lock] Exchanges the buffers of two analyses (and the lane
// choice made with them), leaving every other field as it is: `analysis` takes what `prepared`
// reserved and `prepared` what `analysis` had. Never allocates or frees.
void SwapAnalysisStorage(Spectrum::Analysis& analysis, Spectrum::Analysis& prepared);

// [processing-thread] Sizes the analysis for the settings and empties it: no samples in the frame,
// cleared spectrum and averages, a fresh averaging ring, and the values marked for copying so
// that the display is cleared with the next result. Stays within ReserveAnalysis's capacities.
void ConfigureAnalysis(Spectrum::Analysis& analysis, const AnalysisSettings& settings);

// The running offsets that keep silence out of the denormal range, one for the time frames and
// one for the spectra; shared by all analyses of an element.
struct DitherCounters {
    uint8_t time = 0;
    uint8_t spectrum = 0;
};

// [processing-thread] Analyses the full frame of an analysis: windows it, transforms it with the
// given setup (its order must match the frame length) and merges the bins or bands into the
// analysis's values by the averaging mode; the frame then restarts with the retained samples.
// Without a matching transform the frame is dropped and nothing else changes. Allocates nothing.
void AnalyseFrame(Spectrum::Analysis& analysis, const AnalysisSettings& settings, const VMath::RealFFTSetup* fft,
                  uint8_t* work, DitherCounters& dither);

}  // namespace SpectrumMeter
}  // namespace Meter
}  // namespace DSP
