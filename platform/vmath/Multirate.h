#pragma once

#include <memory>
#include <vector>

#include "platform/vmath/VMath.h"

namespace VMath {

// The platform library's statuses for a multi-rate filter whose factors or phases it does not
// make: a factor below 1, a phase outside 0 .. factor - 1, or (in this stand-in) a decimating
// filter or a phase other than 0.
inline constexpr Status kFIRMRFactorError = static_cast<Status>(-29);
inline constexpr Status kFIRMRPhaseError = static_cast<Status>(-28);

// The single-precision multi-rate FIR of one channel in the platform library's shape: the input
// is stuffed with upFactor - 1 zeros after every sample and filtered by the taps, so each input
// sample gives upFactor outputs, y[n * U + p] = sum over k of taps[k * U + p] * x[n - k]. Its delay
// line holds the last ceil(tapCount / upFactor) inputs, oldest first, and carries over from call
// to call, so consecutive buffers are filtered as one signal.
//
// The stand-in makes interpolators (downFactor 1, both phases 0), which is all its callers ask
// for. Made on a preparing thread (it allocates once); Filter, FilterInPlace, SetDelayLine and
// ZeroDelayLine take no lock and allocate nothing.
class MultirateFIRState32f {
public:
    // [any-thread, not the processing one] Null, with the reason in *status when given:
    // kNullPointerError for null taps, kSizeError for a tap count below 1, kFIRMRFactorError for
    // a factor below 1 or a downFactor other than 1, kFIRMRPhaseError for a phase other than 0.
    // A null delayLine starts the delay line at zero.
    static std::unique_ptr<MultirateFIRState32f> Create(const float* taps, int tapCount, int upFactor, int upPhase,
                                                        int downFactor, int downPhase, const float* delayLine,
                                                        Status* status = nullptr);

    // [any-thread] iterations input samples from source, iterations * upFactor outputs into
    // destination (which must not overlap the source). kNullPointerError for a null pointer,
    // kSizeError for iterations of 0 or less; nothing is written on an error.
    Status Filter(const float* source, float* destination, int iterations);
    // [any-thread] As Filter with the output written over the input: the buffer holds
    // iterations inputs and must have room for iterations * upFactor outputs.
    Status FilterInPlace(float* sourceDestination, int iterations);

    // [any-thread] The delay line's length, ceil(tapCount / upFactor).
    int GetDelayLineLength() const { return delayLength_; }
    // [any-thread] Replaces the delay line by delayLine's GetDelayLineLength() values (oldest
    // first). kNullPointerError for null.
    Status SetDelayLine(const float* delayLine);
    // [any-thread] Fills the delay line with zeros.
    void ZeroDelayLine();
    // [any-thread] Copies the delay line out (oldest first). kNullPointerError for null.
    Status GetDelayLine(float* delayLine) const;

    int GetUpFactor() const { return upFactor_; }

    // Every phase's outputs of `count` gathered inputs, out[i * phases + p]: the widest body the
    // processor runs, chosen at creation.
    using FilterFunction = void (*)(const float* reversed, int phases, int length, const float* gathered, int count,
                                    float* out);
    int GetTapCount() const { return tapCount_; }

private:
    MultirateFIRState32f() = default;
    // Filters `count` inputs that stand in gather_ behind the delayLength_ - 1 inputs before them.
    void FilterGathered(int count, float* destination) const;
    // Copies the delayLength_ - 1 inputs before source[start] (from the delay line where start is
    // near 0) and `count` inputs from there into gather_.
    void Gather(const float* source, int start, int count);
    // The delay line after `iterations` more inputs from source.
    void AdvanceDelayLine(const float* source, int iterations);

    FilterFunction filter_ = nullptr;
    int tapCount_ = 0;
    int upFactor_ = 1;
    // Taps per phase: ceil(tapCount / upFactor), the tail of the last phases padded with zeros.
    int delayLength_ = 0;
    // Phase p's taps, newest input last: reversed[p * delayLength_ + j] = taps[(delayLength_ - 1 - j)
    // * upFactor + p], so each output is a dot product with the inputs in time order.
    std::vector<float> reversed_;
    std::vector<float> delayLine_;
    std::vector<float> gather_;
    std::vector<float> nextDelayLine_;
};

}  // namespace VMath
