#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vmath/IIR.h"

namespace DSP {

// A multi-channel recursive filter: float samples in and out, the recursion in double
// precision. Either one section of order N, or a cascade of S biquads (N = 2). Coefficients come
// per section as B0..BN then A0..AN, and a section's output is
// y = (sum Bk x[n-k] - sum(k >= 1) Ak y[n-k]) / A0. Every channel has a delay line of its own
// that persists from call to call, so consecutive blocks are filtered as one signal.
//
// A NaN or infinite sample passes through as it is but never stays in a delay line: a
// conversion chunk (at most 256 samples) that leaves a channel's delay line non-finite clears it,
// so the channel is finite again from the next chunk on. Every user of the filter (the crossover's
// hybrid stages, the phase rotation, the meters' weighting) recovers that way.
//
// Init allocates (while the owner prepares); a coefficient change goes through
// UpdateCoefficients, never through a new Init. UpdateCoefficients, Reset and the Process calls
// neither lock nor allocate: they run on the processing thread.
class IIRFilter {
public:
    // Chunk of float/double conversion, in doubles: the scratch that Init gives.
    static constexpr uint32_t kScratchCapacity = 256;

    IIRFilter() = default;
    IIRFilter(const IIRFilter&) = delete;
    IIRFilter& operator=(const IIRFilter&) = delete;

    // [ui-thread, while the owner prepares] order N, coefficients (sections x 2(N + 1) doubles,
    // or null for pass-through), sections S, channels C. A set-up other than N >= 1, C >= 1 and
    // either S = 1 or N = 2 makes no channel states: the filter then copies its input unchanged.
    // The delay lines start at zero.
    void Init(uint32_t order, const double* coefficients, uint32_t sectionCount, uint32_t channelCount);

    // [processing-thread] New coefficients for every channel (null: pass-through). Each section
    // is divided by its A0 (a section with A0 = 0 is handed on as it is, and the channels then
    // keep the coefficients they had). keepState false also clears the delay lines.
    void UpdateCoefficients(const double* coefficients, bool keepState);
    // [processing-thread] Zeroes every channel's delay line.
    void Reset();
    // [processing-thread] Every section to B = (1, 0, ...), A = (1, 0, ...) in the coefficient
    // array; the channels take it over at the next Init or UpdateCoefficients.
    void SetPassThrough();
    // [ui-thread, while the owner prepares] Conversion chunks of min(n, 256) samples (at least
    // 16).
    void SetMaxBlockSize(uint32_t n);

    // [processing-thread] Filters n samples of every channel c from sources[c] to
    // destinations[c]; a source may be its own destination.
    void Process(uint32_t n, const float* const* sources, float* const* destinations);
    // [processing-thread] One buffer through channel 0.
    void ProcessSingleTo(uint32_t n, const float* source, float* destination);
    // [processing-thread] One buffer in place through channel 0.
    void ProcessSingle(uint32_t n, float* buffer);

    uint32_t GetOrder() const { return order_; }
    uint32_t GetSectionCount() const { return sectionCount_; }
    uint32_t GetChannelCount() const { return channelCount_; }
    // The coefficient array as last set (normalised after UpdateCoefficients).
    const std::vector<double>& GetCoefficients() const { return coefficients_; }
    // False when the set-up made no channel states.
    bool IsValid() const { return !states_.empty() && states_.front() != nullptr; }

private:
    uint32_t CoefficientCount() const { return sectionCount_ * 2 * (order_ + 1); }
    void ProcessChannel(uint32_t channel, uint32_t n, const float* source, float* destination);
    // Channels c and c + 1, whose buffers do not overlap, side by side.
    void ProcessPair(uint32_t c, uint32_t n, const float* const* sources, float* const* destinations);

    uint32_t order_ = 0;
    uint32_t sectionCount_ = 0;
    uint32_t channelCount_ = 0;
    std::vector<double> coefficients_;
    // One entry per channel; null entries when the set-up was invalid.
    std::vector<std::unique_ptr<VMath::IIRState64f>> states_;
    // Conversion chunk length; the scratch holds at least twice this many doubles (two channels).
    uint32_t chunk_ = kScratchCapacity;
    std::vector<double> scratch_;
};

}  // namespace DSP
