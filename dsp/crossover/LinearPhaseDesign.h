#pragma once

#include <cstdint>

#include "dsp/crossover/CrossOverDesign.h"

class Fir;

// The crossover's "Digital" type: linear-phase FIR bands drawn on a logarithmic frequency axis
// with raised-cosine transitions. Neighbouring bands share their transition, so at every bin the
// band magnitudes add up to 1 and, all kernels sharing one length, window and centre, the bands
// add up to the input delayed by the kernel centre.

namespace DSP::CrossOver {

// Kernel taps, and the bins of the magnitude response they are made from.
constexpr uint32_t kDigitalKernelLength = 1024;
constexpr uint32_t kDigitalMagnitudeCount = kDigitalKernelLength / 2 + 1;
// What the fixed-block adapter and the kernel centre add to "Buffer Size".
constexpr uint32_t kDigitalExtraLatency = 510;
constexpr unsigned kBufferSizeCount = 7;

// [any-thread] The samples of a "Buffer Size" value (128 to 8192; out-of-range values clamp).
uint32_t DigitalBufferSize(unsigned bufferSizeIndex);
// [any-thread] Buffer size + 510 with more than one band, else 0.
uint32_t DigitalLatency(const CrossOverValues& values, unsigned bufferSizeIndex);

// [any-thread] Band r's magnitudes at bins k * fs / 1024; false (and nothing written) when the
// band is a unit impulse: one band, invalid cut-offs or r at or above the band count.
bool DigitalBandMagnitudes(const CrossOverValues& values, unsigned band, float sampleRate, float* magnitudes);

// [owner's thread of fir] Band r's kernel of 1024 floats; `magnitudes` is the caller's scratch of
// 513. fir has its 1024-point real transform prepared.
void DesignDigitalBand(Fir& fir, const CrossOverValues& values, unsigned band, float sampleRate, float* magnitudes,
                       float* kernel);

// [ui-thread] The curve of a kernel's actual response at `count` display frequencies in Hz,
// interpolated between its 513 bins; `magnitudes` is scratch of 513.
void DigitalBandCurve(Fir& fir, const float* kernel, const float* frequencies, unsigned count, float sampleRate,
                      float* magnitudes, float* curve);

}  // namespace DSP::CrossOver
