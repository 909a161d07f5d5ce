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
    a.primed_ = b.primed_ = false;
    T* const ringA = a.ring_.data();
    T* const ringB = b.ring_.data();
    const auto sizeA = static_cast<uint32_t>(a.ring_.size());
    const auto sizeB = static_cast<uint32_t>(b.ring_.size());
    const T leakA = a.leak_, endA = a.endFactor_, leakB = b.leak_, endB = b.endFactor_;
    T leadA = a.lead_, trailA = a.trail_, leadB = b.lead_, trailB = b.trail_;
    uint32_t atA = a.position_, atB = b.position_;
    for (uint32_t i = 0; i < n; ++i) {
        const T v = x[i];
        leadA += leakA * (v - leadA);
        if (leadA < T(kFloor))
            leadA = 0;
        trailA += leakA * (ringA[atA] * endA - trailA);
        if (trailA < T(kFloor))
            trailA = 0;
        ringA[atA] = v;
        if (++atA == sizeA)
            atA = 0;
        leadB += leakB * (v - leadB);
        if (leadB < T(kFloor))
            leadB = 0;
        trailB += leakB * (ringB[atB] * endB - trailB);
        if (trailB < T(kFloor))
            trailB = 0;
        ringB[atB] = v;
        if (++atB == sizeB)
            atB = 0;
    }
    a.lead_ = leadA;
    a.trail_ = trailA;
    a.position_ = atA;
    b.lead_ = leadB;
    b.trail_ = trailB;
    b.position_ = atB;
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
