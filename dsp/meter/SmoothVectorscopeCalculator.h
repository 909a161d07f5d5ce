#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/layouts/MultichannelBufferView.h"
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
    // A cell at or below this brightness shows no dot.
    static constexpr float kDarkLevel = 1e-4f;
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
    // True when every cell of the row is known to be 0: nothing was marked in it, or its dots have
    // all decayed to kDarkLevel or below and were cleared (a decay alone never reaches 0: the
    // smallest values round back to themselves). A row can be all 0 and still answer false.
    bool IsRowClear(int row) const { return rowBounds_[static_cast<size_t>(row)] == 0.0f; }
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
    // Per row, a bound of its cells' magnitudes: 1 once a dot is marked in it, then decayed as
    // the cells are (rounding keeps the order of values, so no cell exceeds it). A row without
    // clip markers whose bound fell to kDarkLevel shows nothing: it is cleared, its bound made 0,
    // and it is left out of the decay from then on. In silence only a steady dot's row decays.
    std::vector<float> rowBounds_;
    // Per row: a clip marker may be in it. Such a row is never cleared: a clip marker shows until
    // a reset, however far it decayed.
    std::vector<uint8_t> rowClips_;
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
