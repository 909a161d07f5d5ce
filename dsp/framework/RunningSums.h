#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "dsp/layouts/ZeroPageAllocator.h"

// A windowed sum over the last N values whose weights taper from 1 (the newest) to w (the
// oldest): sum of x[n-k] (1 - e)^k over k < N with e = 1 - w^(1/N). It is the difference of two
// leaky integrators, the input and the input N values back scaled by (1 - e)^N, so rounding
// errors decay instead of piling up as in a plain add-and-subtract running sum. Meant for powers:
// both integrators are flushed to 0 below 1e-30, which keeps them out of the denormal range and
// does not suit negative inputs.
template <typename T>
class RunningSum {
public:
    virtual ~RunningSum() = default;

    // [ui-thread] A ring of n values at `initialValue` with end weight w; primed.
    void Configure(uint32_t n, T initialValue, T endWeight);
    // [processing-thread] Restarts as if the last N values had been the initial value; nothing
    // when nothing was pushed since the last restart. Allocates nothing.
    void Reset();
    // [processing-thread] One value in; the tapered window sum out. An empty ring passes x.
    T Push(T x);
    // [processing-thread] n values into both sums, the same arithmetic as n calls of Push on each
    // (their sums are Current() afterwards), with the two sums' recursions side by side and their
    // state in registers rather than a call per value.
    static void PushBoth(RunningSum& a, RunningSum& b, const T* x, uint32_t n);
    // [processing-thread] PushBoth of x0 into a0 and b0 and of x1 into a1 and b1 (two channels'
    // windows), the four recursions side by side; the same sums as the two calls.
    static void PushBothOfTwo(RunningSum& a0, RunningSum& b0, const T* x0, RunningSum& a1, RunningSum& b1, const T* x1,
                              uint32_t n);
    // [processing-thread] The tapered window sum without a push.
    T Current() const { return (lead_ - trail_) * scale_; }

    uint32_t WindowLength() const { return static_cast<uint32_t>(ring_.size()); }

private:
    // n values of inputs[k] into sums[k] for each of K distinct sums with rings, their states in
    // registers.
    template <int K>
    static void PushChains(RunningSum* const* sums, const T* const* inputs, uint32_t n);
    // The integrators and the position as for a ring that holds only the initial value.
    void Restart();

    bool primed_ = false;
    uint32_t position_ = 0;
    DSP::ZeroedVector<T> ring_;
    T initialValue_ = 0;
    T leak_ = 0;
    // (1 - leak)^N, the weight with which a value leaves the window; equals w.
    T endFactor_ = 0;
    T scale_ = 0;
    T lead_ = 0;
    T trail_ = 0;
};

// One tapered sum per channel, all of one window.
template <typename T>
class RunningSums {
public:
    virtual ~RunningSums() = default;

    // [ui-thread] count sums of window length n at `initialValue` with end weight w.
    void Setup(uint32_t count, uint32_t n, T initialValue, T endWeight);
    // [processing-thread] Restarts every sum that was fed since its last restart.
    void Reset();

    uint32_t WindowLength() const { return sums_.empty() ? 0 : sums_.front().WindowLength(); }
    uint32_t Size() const { return static_cast<uint32_t>(sums_.size()); }
    RunningSum<T>& operator[](uint32_t channel) { return sums_[channel]; }
    const RunningSum<T>& operator[](uint32_t channel) const { return sums_[channel]; }

private:
    std::vector<RunningSum<T>> sums_;
};

extern template class RunningSum<double>;
extern template class RunningSums<double>;
