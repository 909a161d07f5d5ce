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
    ring_.assign(n, initialValue);
    initialValue_ = initialValue;
    leak_ = n == 0 ? T(0) : T(1) - std::pow(endWeight, T(1) / static_cast<T>(n));
    endFactor_ = std::pow(T(1) - leak_, static_cast<T>(n));
    scale_ = leak_ == T(0) ? T(0) : T(1) / leak_;
    primed_ = false;
    Reset();
}

template <typename T>
void RunningSum<T>::Reset()
{
    if (primed_)
        return;
    std::fill(ring_.begin(), ring_.end(), initialValue_);
    lead_ = initialValue_;
    trail_ = initialValue_ * endFactor_;
    position_ = 0;
    primed_ = true;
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
void RunningSums<T>::Setup(uint32_t count, uint32_t n, T initialValue, T endWeight)
{
    RunningSum<T> sum;
    sum.Configure(n, initialValue, endWeight);
    sums_.assign(count, sum);
    Reset();
}

template <typename T>
void RunningSums<T>::Reset()
{
    for (RunningSum<T>& sum : sums_)
        sum.Reset();
}

template class RunningSum<double>;
template class RunningSums<double>;
