#include "dsp/framework/RunningSums.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this an integrator holds only rounding residue (or a decayed window): flushed to 0.
constexpr double kFloor = 1e-30;

}  // namespace

template <typename T>
void RunningSum<T>::Configure(uint32_t n, T initialValue, T endWeight)
{
    // The ring is at the initial value from here on, so the restart below has nothing to fill. A
    // ring of (positive) zeros is fresh zeroed memory that nothing writes: at the short-term
    // window's hundreds of kilobytes per channel, writing it was most of a meter's start-up.
    if (initialValue == T(0) && !std::signbit(initialValue)) {
        decltype(ring_)().swap(ring_);
        ring_.resize(n);
    } else {
        ring_.assign(n, initialValue);
    }
    initialValue_ = initialValue;
    leak_ = n == 0 ? T(0) : T(1) - std::pow(endWeight, T(1) / static_cast<T>(n));
    endFactor_ = std::pow(T(1) - leak_, static_cast<T>(n));
    scale_ = leak_ == T(0) ? T(0) : T(1) / leak_;
    Restart();
}

template <typename T>
void RunningSum<T>::Restart()
{
    lead_ = initialValue_;
    trail_ = initialValue_ * endFactor_;
    position_ = 0;
    primed_ = true;
}

template <typename T>
void RunningSum<T>::Reset()
{
    if (primed_)
        return;
    std::fill(ring_.begin(), ring_.end(), initialValue_);
    Restart();
}

template <typename T>
T RunningSum<T>::Push(T x)
{
    primed_ = false;
    if (ring_.empty())
        return x;
    lead_ += leak_ * (x - lead_);
    if (lead_ < T(kFloor))
        lead_ = 0;
    trail_ += leak_ * (ring_[position_] * endFactor_ - trail_);
    if (trail_ < T(kFloor))
        trail_ = 0;
    ring_[position_] = x;
    if (++position_ == ring_.size())
        position_ = 0;
    return (lead_ - trail_) * scale_;
}

template <typename T>
template <int K>
void RunningSum<T>::PushChains(RunningSum* const* sums, const T* const* inputs, uint32_t n)
{
    T* ring[K];
    uint32_t size[K], at[K];
    T leak[K], end[K], lead[K], trail[K];
    for (int k = 0; k < K; ++k) {
        RunningSum& s = *sums[k];
        s.primed_ = false;
        ring[k] = s.ring_.data();
        size[k] = static_cast<uint32_t>(s.ring_.size());
        at[k] = s.position_;
        leak[k] = s.leak_;
        end[k] = s.endFactor_;
        lead[k] = s.lead_;
        trail[k] = s.trail_;
    }
    for (uint32_t i = 0; i < n; ++i) {
        // Unrolled, so that the states stay in registers rather than on the stack.
#pragma GCC unroll 4
        for (int k = 0; k < K; ++k) {
            const T v = inputs[k][i];
            lead[k] += leak[k] * (v - lead[k]);
            if (lead[k] < T(kFloor))
                lead[k] = 0;
            trail[k] += leak[k] * (ring[k][at[k]] * end[k] - trail[k]);
            if (trail[k] < T(kFloor))
                trail[k] = 0;
            ring[k][at[k]] = v;
            if (++at[k] == size[k])
                at[k] = 0;
        }
    }
    for (int k = 0; k < K; ++k) {
        RunningSum& s = *sums[k];
        s.lead_ = lead[k];
        s.trail_ = trail[k];
        s.position_ = at[k];
    }
}

template <typename T>
void RunningSum<T>::PushBoth(RunningSum& a, RunningSum& b, const T* x, uint32_t n)
{
    if (n == 0)
        return;
    if (&a == &b || a.ring_.empty() || b.ring_.empty()) {
        for (uint32_t i = 0; i < n; ++i) {
            a.Push(x[i]);
            b.Push(x[i]);
        }
        return;
    }
    RunningSum* const sums[2] = {&a, &b};
    const T* const inputs[2] = {x, x};
    PushChains<2>(sums, inputs, n);
}

template <typename T>
void RunningSum<T>::PushBothOfTwo(RunningSum& a0, RunningSum& b0, const T* x0, RunningSum& a1, RunningSum& b1,
                                  const T* x1, uint32_t n)
{
    if (n == 0)
        return;
    RunningSum* const sums[4] = {&a0, &b0, &a1, &b1};
    bool apart = true;
    for (int k = 0; k < 4; ++k) {
        apart = apart && !sums[k]->ring_.empty();
        for (int j = 0; j < k; ++j)
            apart = apart && sums[j] != sums[k];
    }
    if (!apart) {
        PushBoth(a0, b0, x0, n);
        PushBoth(a1, b1, x1, n);
        return;
    }
    const T* const inputs[4] = {x0, x0, x1, x1};
    PushChains<4>(sums, inputs, n);
}

template <typename T>
void RunningSums<T>::Setup(uint32_t count, uint32_t n, T initialValue, T endWeight)
{
    // Each sum configured where it lives: a configured prototype copied into place would write
    // every ring twice.
    sums_.resize(count);
    for (RunningSum<T>& sum : sums_)
        sum.Configure(n, initialValue, endWeight);
}

template <typename T>
void RunningSums<T>::Reset()
{
    for (RunningSum<T>& sum : sums_)
        sum.Reset();
}

template class RunningSum<double>;
template class RunningSums<double>;
