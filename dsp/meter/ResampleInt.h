#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vmath/Multirate.h"

namespace DSP {

// An integer-ratio polyphase FIR resampler, one multi-rate filter state per channel. Its
// prototype filter runs at the output rate and is either a windowed sinc designed here or a
// table loaded by the caller. Designing, loading and SetChannels allocate (they run where the
// owner sets up); Process and Reset allocate nothing.
class ResampleInt {
public:
    virtual ~ResampleInt() = default;

    // [ui-thread] A new channel count rebuilds the states (the first call always does); then
    // every delay line is cleared.
    void SetChannels(int channels, int maxBlockFrames);
    // [ui-thread] A windowed-sinc interpolator by upFactor with tapCount taps summing to upFactor
    // (unit gain after the zero stuffing) and a Kaiser window of kaiserBeta. The same design
    // again changes nothing (the delay lines keep their samples).
    void Design(uint32_t upFactor, uint32_t tapCount, float kaiserBeta);
    // [ui-thread] Takes a prototype filter as it stands (natural order, at the output rate).
    void LoadTaps(const float* taps, uint32_t tapCount, uint32_t upFactor, uint32_t downFactor);
    // [ui-thread] Recreates the per-channel states from the taps and measures their delay.
    void Rebuild();
    // [processing-thread] Clears every delay line.
    void Reset();

    // [processing-thread] n input frames of every channel into upFactor x n output frames (in
    // place on a channel whose output pointer is its input pointer; the buffer then needs room
    // for the output). Null output pointers write nothing.
    void Process(const float* const* input, uint32_t n, float* const* output);
    // [processing-thread] As Process, in place on every channel.
    void Process(float* const* channels, uint32_t n);

    // The group delay of the taps in output samples: the index of the largest tap, or half-way
    // between the two equal largest taps of a symmetric even-length filter.
    float GetDelay() const { return delay_; }
    uint32_t GetUpFactor() const { return upFactor_; }
    uint32_t GetDownFactor() const { return downFactor_; }
    uint32_t GetTapCount() const { return tapCount_; }
    const std::vector<float>& GetTaps() const { return taps_; }
    bool HasStates() const { return !states_.empty(); }

private:
    uint32_t Iterations(uint32_t n) const { return upFactor_ >= 2 ? n : n / downFactor_; }

    std::vector<std::unique_ptr<VMath::MultirateFIRState32f>> states_;
    std::vector<float> taps_;
    uint32_t tapCount_ = 2;
    uint32_t upFactor_ = 1;
    uint32_t downFactor_ = 1;
    float kaiserBeta_ = 0.0f;
    int maxBlockFrames_ = 0;
    int channels_ = 0;
    bool configured_ = false;
    float delay_ = 0.0f;
};

}  // namespace DSP
