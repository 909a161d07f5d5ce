#pragma once

#include <cstdint>
#include <memory>

#include "dsp/framework/DataTail.h"

namespace DSP {

// The linear-phase three-band split that renders a band-limited rectangle: below, between and
// above the rectangle's two frequencies, summing to the input delayed by GetLatency().
class RegionBandSplit {
public:
    virtual ~RegionBandSplit() = default;

    // Samples by which every band lags the input.
    virtual unsigned GetLatency() const = 0;
    // [any-thread, the offline render's] Band b of channel c goes to bands[b] at sample position
    // start (n samples, at most the largest block it was made for); the caller counts them in.
    virtual void SplitInto(const float* const* inputs, unsigned n, DataTail* const* bands, unsigned start) = 0;
};

// The oversampled STFT analysis and synthesis that renders a polygon as a per-bin mask: frames of
// GetFrameSize() samples every GetHop() samples, each FrameStride() floats of packed CCS bins
// (bin k at 2k and 2k + 1). Analysis followed by synthesis gives the input back delayed by
// GetLatency().
class RegionFilterbank {
public:
    virtual ~RegionFilterbank() = default;

    virtual unsigned GetFrameSize() const = 0;
    virtual unsigned GetHop() const = 0;
    virtual unsigned GetLatency() const = 0;
    virtual unsigned FrameStride() const = 0;
    // Hz at the lower and upper edge of bin k, k = 0 .. N / 2.
    virtual float GetBinLowerEdge(unsigned bin) const = 0;
    virtual float GetBinUpperEdge(unsigned bin) const = 0;
    // [any-thread, the offline render's] n a multiple of the hop: n / hop frames per channel,
    // frame j of channel c at frames[c] + j * FrameStride().
    virtual void Analyze(const float* const* inputs, unsigned n, float* const* frames) = 0;
    virtual void Synthesize(const float* const* frames, unsigned n, float* const* outputs) = 0;
};

// What makes the two, for the region renderer of the element framework, which sits below the
// filters that do the work. The product's element host hands one to its elements
// (ElementHost::GetRegionSplitters); without one, band-limited and polygon regions are refused
// before any audio moves.
class RegionSplitterFactory {
public:
    virtual ~RegionSplitterFactory() = default;

    // [any-thread, the offline render's] A split at lowHz < highHz with kernels of
    // transformLength - 1 taps, for blocks up to maxBlock; null when it cannot be made.
    virtual std::unique_ptr<RegionBandSplit> MakeBandSplit(unsigned channels, int sampleRate, unsigned maxBlock,
                                                           unsigned transformLength, double lowHz,
                                                           double highHz) const = 0;
    // [any-thread, the offline render's] Frames of frameSize every hop samples; null when it
    // cannot be made.
    virtual std::unique_ptr<RegionFilterbank> MakeFilterbank(unsigned channels, int sampleRate, unsigned frameSize,
                                                             unsigned hop) const = 0;
};

}  // namespace DSP
