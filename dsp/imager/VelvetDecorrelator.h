#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dsp/layouts/MultichannelBuffer.h"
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
// Used only on the processing thread (and in its owner's constructor). All lists, the plan of the
// filter's stretches among them, are reserved for the longest, densest filter at construction
// and the overlap-add history for the longest filter plus the largest block, so neither
// processing nor rebuilding allocates.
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
    // Eight samples at a time where the processor has AVX2 (the default), else four; both give
    // the same samples. For the tests and benchmarks that compare the two.
    void UseWidePass(bool wide);
    // Short pieces list by list (the default), or by stretches as long ones; both give the same
    // samples. For the tests and benchmarks that compare the two.
    void UseListPass(bool lists);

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
    // Pool bytes the owner reserves for a block of this filter: two buffers of up to L floats,
    // each with its alignment spare. 0 for an empty history.
    uint32_t GetScratchBytes() const { return historyLength_ == 0 ? 0 : 8 * (historyLength_ + 1); }

private:
    // The filter's work as one pass over the history: the span of a piece falls into stretches in
    // which the same taps of the same lists reach every sample. In each stretch a list adds the
    // sum of its taps' inputs, in the list's order, scaled by its gain, to the history, the lists
    // in the order segment 0 positive, segment 0 negative, segment 1 positive and so on: the float
    // operations, in their order, of adding each list's sum over its reach in turn.
    struct TapRun {
        // 2 x segment, plus 1 for the negative list.
        uint32_t list;
        uint32_t firstTap;
        uint32_t tapCount;
    };
    struct Stretch {
        uint32_t begin;
        uint32_t end;
        uint32_t firstRun;
        uint32_t runCount;
    };
    struct Plan {
        std::vector<uint32_t> edges;
        std::vector<Stretch> stretches;
        std::vector<TapRun> runs;
        // Per run, its taps' positions (clamped to the span), in the list's order.
        std::vector<uint32_t> taps;
        // What the plan was made for; made again when any of them changes.
        uint32_t frames = 0;
        uint32_t span = 0;
        uint32_t segments = 0;
        // Made for finite gains only: the lists' runs where none of their taps reaches are left
        // out.
        bool sparse = false;
        // List by list: each stretch is one list's merged reach, with one run of its taps there.
        bool byLists = false;
        bool valid = false;
    };

    // One list's taps among the clamped positions, and the samples they reach.
    struct Reach {
        uint32_t list, low, end, first, count;
    };
    void ProcessPiece(uint32_t frames, float* const* channels, uint32_t channelCount);
    // The plan for pieces of `frames` whose taps reach `span` samples; `sparse` while every gain
    // is finite; list by list or by stretches.
    const Plan& PlanFor(uint32_t frames, uint32_t span, uint32_t segments, bool sparse, bool byLists);
    // The stretches between the edges of the lists' and the taps' reaches.
    static void MakeStretches(Plan& plan, const Reach* reaches, uint32_t lists, size_t tapCount, uint32_t frames,
                              bool sparse);

    uint32_t maxBlock_;
    uint32_t historyLength_;
    // With room for a vector past the end, as the input's copy.
    MultichannelBuffer history_;
    std::vector<float> input_;
    // A list's sum over its reach, list by list: the span of the longest piece that goes so, with
    // room for a vector past the end.
    std::vector<float> sum_;
    // Frames at the history's start that may be nonzero; the rest is known to be zero, so the
    // per-block slide moves only what the filter has reached.
    uint32_t historyUsed_ = 0;
    std::array<VelvetSegment, kMaxSegments> segments_;
    std::array<float, kMaxSegments> segmentGains_ = kDefaultSegmentGains;
    float lengthMs_ = 6.0f;
    std::vector<VelvetImpulse> impulses_;
    Plan plan_;
    bool wide_;
    bool listPass_ = true;
    uint32_t segmentCount_ = 4;
    float density_ = 1000.0f;
    float sampleRate_;
};

}  // namespace Imager
}  // namespace DSP
