#pragma once

#include <cstdint>
#include <memory>

#include "dsp/framework/DataTail.h"
#include "dsp/meter/ResampleInt.h"

namespace DSP {

// [any-thread] The peak of the Catmull-Rom cubic through y-1, y0, y1, y2 between y0 and y1 (at
// the stationary point nearer the middle; not clamped to the interval), or max(y0, y1) where the
// cubic is flat.
float CubicPeak(float yMinus1, float y0, float y1, float y2);

// The true (intersample) peak of every channel of a block. It keeps the magnitudes of the input
// and of up to two oversampled versions of it: a windowed-sinc interpolation by 4 (or 9 in high
// quality), and the 4x interpolation filter of the loudness standard's true-peak meter. The three
// are delayed against each other so that they line up, and every query sees them D input samples
// late (D = GetInputDelay()): a peak in the last D samples of a block turns up in the next block's
// query, at a negative position.
//
// Setup allocates (it runs where the owner sets up); Reset, Process and the queries allocate
// nothing. No locks: the owner serialises every call.
class PeakUpsampler {
public:
    virtual ~PeakUpsampler() = default;

    // [ui-thread] Builds both resamplers and every buffer for blocks of up to maxBlockFrames;
    // both paths on. May be called again to rebuild.
    void Setup(int channels, int maxBlockFrames, bool highQuality);
    // [processing-thread] Clears the resamplers' delay lines and every history to zeros.
    void Reset();
    // [processing-thread] The next block, n <= maxBlockFrames frames per channel (frames beyond
    // it are ignored).
    void Process(const float* const* channels, uint32_t n);

    // [processing-thread] The largest magnitude of the enabled signals over [start, start + count)
    // of the current block (as the query sees it, D samples late), and its position in input
    // samples from the start of the current block. Ties keep the input, then the sinc path.
    float GetPeak(uint32_t channel, uint32_t start, uint32_t count, float* position = nullptr) const;
    // [processing-thread] How many positions of [start, start + count) have a magnitude at or
    // above the threshold (a NaN never is).
    int CountAtOrAbove(uint32_t channel, uint32_t start, uint32_t count, float threshold) const;

    // The owner chooses which oversampled signals are computed and searched.
    void SetUseSincPath(bool use) { useSincPath_ = use; }
    void SetUseBs1770Path(bool use) { useBs1770Path_ = use; }
    bool UsesSincPath() const { return useSincPath_; }
    bool UsesBs1770Path() const { return useBs1770Path_; }

    uint32_t GetFactor() const { return factor_; }
    int GetInputDelay() const { return inputMagnitudes_.GetHistoryLength(); }
    int GetSincAlignDelay() const { return sincAlign_.GetHistoryLength(); }
    int GetSincHistory() const { return sincMagnitudes_.GetHistoryLength(); }
    int GetBs1770History() const { return bs1770Magnitudes_.GetHistoryLength(); }
    const ResampleInt* GetSincResampler() const { return sinc_.get(); }
    const ResampleInt* GetBs1770Resampler() const { return bs1770_.get(); }

private:
    int channels_ = 0;
    int maxBlockFrames_ = 0;
    uint32_t factor_ = 0;
    uint32_t lastFrames_ = 0;
    bool useBs1770Path_ = false;
    bool useSincPath_ = false;
    std::shared_ptr<ResampleInt> sinc_;
    std::shared_ptr<ResampleInt> bs1770_;
    DataTail sincAlign_;
    DataTail bs1770Scratch_;
    DataTail sincMagnitudes_;
    DataTail bs1770Magnitudes_;
    DataTail inputMagnitudes_;
};

}  // namespace DSP
