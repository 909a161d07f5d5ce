#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dsp/chain/Layouts/MultichannelBuffer.h"
#include "dsp/framework/ProcessingPools.h"

namespace DSP {
namespace Imager {

struct VelvetImpulse {
    // Samples from the filter start.
    int64_t position = 0;
    // +1 or -1.
    int32_t sign = 1;
};

// The taps of one gain segment, by sign.
struct VelvetSegment {
    std::vector<int64_t> positive;
    std::vector<int64_t> negative;
};

// A sparse FIR of +g / -g taps (velvet noise) whose intervals grow geometrically over the filter
// length, early taps dense and late ones sparse, with a gain per segment of taps. Filtering a
// mid signal with it gives a decorrelated copy for the stereoizer. The pattern is pseudo-random
// but the generator is reseeded on every rebuild, so equal settings give the identical filter on
// every machine.
//
// Used only on the processing thread (and in its owner's constructor). All lists are reserved for
// the longest, densest filter at construction and the overlap-add history for the longest filter
// plus the largest block, so neither processing nor rebuilding allocates; per-block scratch
// comes from the host's processing memory pool (GetScratchBytes).
class VelvetDecorrelator {
public:
    static constexpr unsigned kMaxSegments = 8;
    static constexpr std::array<float, kMaxSegments> kDefaultSegmentGains = {0.85f, 0.55f, 0.35f, 0.2f,
                                                                             0.18f, 0.14f, 0.1f,  0.05f};

    // [ui-thread] Length 6 ms, 4 segments, density 1000, default gains, zero history, built.
    VelvetDecorrelator(ProcessingMemoryPool* pool, float sampleRate, uint32_t channels, float maxLengthMs,
                       float maxDensity, uint32_t maxBlock);

    // [processing-thread] Fills the impulse list from a generator seeded afresh.
    void GenerateImpulses(float density, float sampleRate, float lengthMs);
    // [processing-thread] GenerateImpulses from the current settings, then the impulses dealt to
    // the segments in order.
    void Rebuild();
    // [processing-thread] Filters min(channelCount, the history's channels, 16) channels in place,
    // continuing the tail of the previous block.
    void Process(uint32_t frames, float* const* channels, uint32_t channelCount);
    // [processing-thread] Clears the tail: the next block depends on its own input only.
    void ZeroHistory();

    // The layout settings take effect with the next Rebuild; grow the length only after
    // ZeroHistory. The length stays within the maximum given at construction.
    void SetLength(float lengthMs) { lengthMs_ = lengthMs; }
    void SetDensity(float density) { density_ = density; }
    // 1 to 8.
    void SetSegmentCount(uint32_t count) { segmentCount_ = count; }
    // Take effect with the next block.
    void SetSegmentGain(unsigned segment, float gain) { segmentGains_.at(segment) = gain; }

    float GetLength() const { return lengthMs_; }
    float GetDensity() const { return density_; }
    uint32_t GetSegmentCount() const { return segmentCount_; }
    float GetSegmentGain(unsigned segment) const { return segmentGains_.at(segment); }
    const std::vector<VelvetImpulse>& GetImpulses() const { return impulses_; }
    const VelvetSegment& GetSegment(unsigned segment) const { return segments_.at(segment); }
    // L: the longest filter plus the largest block, less one.
    uint32_t GetHistoryLength() const { return historyLength_; }
    // Pool bytes one block may borrow: two buffers of up to L floats, each with its alignment
    // spare. 0 for an empty history.
    uint32_t GetScratchBytes() const { return historyLength_ == 0 ? 0 : 8 * (historyLength_ + 1); }

private:
    void ProcessPiece(uint32_t frames, float* const* channels, uint32_t channelCount);
    // `sum`: scratch of at least `span` samples, which the taps' reach never exceeds.
    void AddTaps(const std::vector<int64_t>& positions, float gain, const float* x, uint32_t frames, uint32_t span,
                 float* history, float* sum);

    ProcessingMemoryPool* pool_;
    uint32_t maxBlock_;
    uint32_t historyLength_;
    MultichannelBuffer history_;
    // Frames at the history's start that may be nonzero; the rest is known to be zero, so the
    // per-block slide moves only what the filter has reached.
    uint32_t historyUsed_ = 0;
    std::array<VelvetSegment, kMaxSegments> segments_;
    std::array<float, kMaxSegments> segmentGains_ = kDefaultSegmentGains;
    float lengthMs_ = 6.0f;
    std::vector<VelvetImpulse> impulses_;
    uint32_t segmentCount_ = 4;
    float density_ = 1000.0f;
    float sampleRate_;
};

}  // namespace Imager
}  // namespace DSP
