#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "dsp/chain/Layouts/MultichannelBuffer.h"
#include "dsp/chain/Layouts/MultichannelBufferView.h"
#include "dsp/meter/DoubleBlockBuffer.h"

namespace DSP {

// [any-thread] Peak follower with an instant attack: for each sample, state = max(state x
// release, |x|). A state below 1e-30 becomes 0 and is not counted. Answers the block's largest
// state (0 for no samples); the state carries over to the next block.
float FollowPeakEnvelope(std::span<const float> samples, float release, float& state);

// Turns the stereo samples reaching a vectorscope into its picture: a grid of fading dots
// (Lissajous or polar) or 509 ray lengths over the upper half circle with a peak hold of each.
// Samples are gathered into blocks of 256 frames; the picture changes once per complete block.
// Not thread-safe: its window calls it from the UI thread only.
class SmoothVectorscopeCalculator {
public:
    // The values of the window's "Mode" property.
    enum Mode : int {
        kLissajous = 0,
        kPolarSample = 1,
        kPolarLevel = 2,
    };

    static constexpr uint32_t kBlockFrames = 256;
    static constexpr int kBins = 509;
    // Polar Sample leaves wider grids alone.
    static constexpr int kMaxPolarSampleWidth = 2500;

    // [ui-thread] With fewer than 2 channels the first serves as left and right. Throws
    // std::bad_alloc for more channels than a view holds.
    SmoothVectorscopeCalculator(float sampleRate, uint8_t channels);
    SmoothVectorscopeCalculator(const SmoothVectorscopeCalculator&) = default;
    SmoothVectorscopeCalculator& operator=(const SmoothVectorscopeCalculator& other);
    SmoothVectorscopeCalculator(SmoothVectorscopeCalculator&&) = default;
    SmoothVectorscopeCalculator& operator=(SmoothVectorscopeCalculator&&) = default;
    ~SmoothVectorscopeCalculator() = default;

    // [ui-thread] Channel 0 is left, channel 1 right, channels past the calculator's count are
    // ignored; a view with fewer channels than that is ignored. Allocates nothing.
    void Process(const MultichannelBufferView<const float>& input);

    // [ui-thread] Another mode clears the picture; the current mode or a value outside 0..2
    // changes nothing.
    void SetMode(int mode);
    int GetMode() const { return mode_; }

    // [ui-thread] A grid of width / 2 rows of `width` columns, zeroed; only a width other than
    // the allocated one replaces the grid (so the picture survives a layout of the same size).
    void SetGridWidth(int width);
    int GetGridWidth() const { return width_; }
    int GetGridHeight() const { return height_; }

    // [ui-thread] Clears the picture, the envelopes and the running levels.
    void Reset();

    // The grid cell values: 0 empty, a brightness in (0, 1], or -1 for a clipped sample. Row 0 is
    // the top row; a row has GetGridWidth() cells.
    const float* GetGridRow(int row) const { return grid_.GetChannelSpans()[static_cast<size_t>(row)].data(); }
    const std::array<float, kBins>& GetRayLengths() const { return rays_; }
    const std::array<float, kBins>& GetPeakHold() const { return hold_; }
    // The running peak the dot modes scale the samples to.
    float GetNormalizerLevel() const { return normalizerLevel_; }

private:
    struct NormalizedFrame {
        float left;
        float right;
        bool clip;
    };

    void ProcessLissajous(const MultichannelBufferView<const float>& block);
    void ProcessPolarSample(const MultichannelBufferView<const float>& block);
    void ProcessPolarLevel(const MultichannelBufferView<const float>& block);
    NormalizedFrame NormalizeSample(const MultichannelBufferView<const float>& block, uint32_t frame);
    void DecayGrid(uint32_t frames);
    void Mark(int row, int column, bool clip);
    bool HasGrid() const { return width_ > 0 && height_ > 0; }

    float sampleRate_;
    uint8_t channels_;
    float normalizerLevel_ = 0.25f;
    float normalizerRelease_;
    int width_ = 0;
    int height_ = 0;
    float binDecay_;
    float holdDecay_;
    int allocatedWidth_ = 0;
    MultichannelBuffer grid_{0, 0};
    MultichannelBuffer leftRight_{2, kBlockFrames};
    MultichannelBuffer midSide_{2, kBlockFrames};
    std::array<float, 9> kernel_{};
    Meter::DoubleBlockBuffer accumulator_;
    float levelRelease_;
    float levelAttack_;
    float smoothedPeak_ = 1.0f;
    float envelopeRelease_;
    std::array<double, kBins> bins_{};
    std::array<float, kBins> rays_{};
    std::array<float, kBins> hold_{};
    std::array<double, kBins> smoothed_{};
    std::array<float, kBins> compressed_{};
    // Left, right, mid, side.
    std::array<float, 4> envelopes_{};
    int mode_ = kPolarSample;
};

}  // namespace DSP
