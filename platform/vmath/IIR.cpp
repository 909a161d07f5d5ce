#include "platform/vmath/IIR.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace VMath {
namespace {

// Per section b0..bN, a1..aN.
int NormalisedTaps(int order)
{
    return 2 * order + 1;
}

bool HasZeroA0(const double* taps, int order, int sections)
{
    const int stride = 2 * (order + 1);
    for (int s = 0; s < sections; ++s) {
        if (taps[s * stride + order + 1] == 0.0)
            return true;
    }
    return false;
}

void Normalise(const double* taps, int order, int sections, double* normalised)
{
    const int stride = 2 * (order + 1);
    for (int s = 0; s < sections; ++s) {
        const double* section = taps + s * stride;
        const double a0 = section[order + 1];
        double* out = normalised + s * NormalisedTaps(order);
        for (int k = 0; k <= order; ++k)
            out[k] = section[k] / a0;
        for (int k = 1; k <= order; ++k)
            out[order + k] = section[order + 1 + k] / a0;
    }
}

// K biquads of C channels run sample by sample with their taps and states in registers: the K
// recursions of one sample are independent of the next sample's, and the channels of each
// other, so the processor overlaps them. Each channel takes the operations of a channel alone.
template <int K, int C>
[[gnu::always_inline]] inline void CascadeChannels(double* const* values, int length, const double* const* taps,
                                                   double* const* delay)
{
    double b0[C][K], b1[C][K], b2[C][K], a1[C][K], a2[C][K], s1[C][K], s2[C][K];
    for (int c = 0; c < C; ++c) {
        for (int k = 0; k < K; ++k) {
            const double* t = taps[c] + 5 * k;
            b0[c][k] = t[0];
            b1[c][k] = t[1];
            b2[c][k] = t[2];
            a1[c][k] = t[3];
            a2[c][k] = t[4];
            s1[c][k] = delay[c][2 * k];
            s2[c][k] = delay[c][2 * k + 1];
        }
    }
    for (int i = 0; i < length; ++i) {
        // Unrolled, so that the taps and states stay in registers rather than on the stack.
#pragma GCC unroll 2
        for (int c = 0; c < C; ++c) {
            double x = values[c][i];
#pragma GCC unroll 4
            for (int k = 0; k < K; ++k) {
                // Grouped so that only one multiply and one subtraction wait for y.
                const double y = s1[c][k] + b0[c][k] * x;
                s1[c][k] = (s2[c][k] + b1[c][k] * x) - a1[c][k] * y;
                s2[c][k] = b2[c][k] * x - a2[c][k] * y;
                x = y;
            }
            values[c][i] = x;
        }
    }
    for (int c = 0; c < C; ++c) {
        for (int k = 0; k < K; ++k) {
            delay[c][2 * k] = s1[c][k];
            delay[c][2 * k + 1] = s2[c][k];
        }
    }
}

template <int K>
void Cascade(double* values, int length, const double* taps, double* delay)
{
    CascadeChannels<K, 1>(&values, length, &taps, &delay);
}

}  // namespace

IIRState64f::IIRState64f(int order, int biquads) : order_(order), biquads_(biquads)
{
}

std::unique_ptr<IIRState64f> IIRState64f::CreateDirect(const double* taps, int order, Status* status)
{
    return Create(taps, order, 0, status);
}

std::unique_ptr<IIRState64f> IIRState64f::CreateBiquad(const double* taps, int biquads, Status* status)
{
    // At least one: Create takes 0 for a direct filter.
    return Create(taps, biquads >= 1 ? 2 : 0, biquads, status);
}

std::unique_ptr<IIRState64f> IIRState64f::Create(const double* taps, int order, int biquads, Status* status)
{
    const auto fail = [status](Status reason) {
        if (status != nullptr)
            *status = reason;
        return nullptr;
    };
    const int sections = biquads > 0 ? biquads : 1;
    if (order < 1 || biquads < 0)
        return fail(Status::kSizeError);
    if (taps == nullptr)
        return fail(Status::kNullPointerError);
    if (HasZeroA0(taps, order, sections))
        return fail(kDivByZeroError);
    std::unique_ptr<IIRState64f> state(new (std::nothrow) IIRState64f(order, biquads));
    if (!state)
        return fail(Status::kMemoryAllocError);
    try {
        state->taps_.resize(static_cast<size_t>(NormalisedTaps(order) * sections));
        state->delay_.assign(static_cast<size_t>(order * sections), 0.0);
    } catch (const std::bad_alloc&) {
        return fail(Status::kMemoryAllocError);
    }
    Normalise(taps, order, sections, state->taps_.data());
    if (status != nullptr)
        *status = Status::kNoError;
    return state;
}

Status IIRState64f::SetTaps(const double* taps)
{
    if (taps == nullptr)
        return Status::kNullPointerError;
    if (HasZeroA0(taps, order_, Sections()))
        return kDivByZeroError;
    Normalise(taps, order_, Sections(), taps_.data());
    return Status::kNoError;
}

Status IIRState64f::Filter(double* sourceDestination, int length)
{
    if (sourceDestination == nullptr)
        return Status::kNullPointerError;
    if (length <= 0)
        return Status::kSizeError;
    if (biquads_ > 0)
        FilterBiquads(sourceDestination, length);
    else
        FilterDirect(sourceDestination, length);
    ZeroDelayLineIfNotFinite();
    return Status::kNoError;
}

void IIRState64f::ZeroDelayLine()
{
    std::fill(delay_.begin(), delay_.end(), 0.0);
}

void IIRState64f::ZeroDelayLineIfNotFinite()
{
    // A NaN or an infinity anywhere makes the sum non-finite, and so does a sum that overflows:
    // a state that large has run away anyway.
    double sum = 0.0;
    for (const double d : delay_)
        sum += d;
    if (!std::isfinite(sum))
        ZeroDelayLine();
}

void IIRState64f::FilterDirect(double* values, int length)
{
    // A direct filter of order 2 is one biquad, with its taps in the same order.
    if (order_ == 2) {
        Cascade<1>(values, length, taps_.data(), delay_.data());
        return;
    }
    const int n = order_;
    const double* b = taps_.data();
    const double* a = taps_.data() + n;  // a[k] for k = 1..N
    double* d = delay_.data();
    for (int i = 0; i < length; ++i) {
        const double x = values[i];
        const double y = b[0] * x + d[0];
        for (int k = 0; k < n - 1; ++k)
            d[k] = b[k + 1] * x - a[k + 1] * y + d[k + 1];
        d[n - 1] = b[n] * x - a[n] * y;
        values[i] = y;
    }
}

void IIRState64f::FilterBiquads(double* values, int length)
{
    // Passes of up to four sections over the buffer: more would no longer fit the registers,
    // and four already keep the arithmetic units busy.
    for (int first = 0; first < biquads_; first += 4) {
        const double* taps = taps_.data() + 5 * first;
        double* delay = delay_.data() + 2 * first;
        switch (std::min(4, biquads_ - first)) {
        case 1:
            Cascade<1>(values, length, taps, delay);
            break;
        case 2:
            Cascade<2>(values, length, taps, delay);
            break;
        case 3:
            Cascade<3>(values, length, taps, delay);
            break;
        default:
            Cascade<4>(values, length, taps, delay);
            break;
        }
    }
}

bool IIRState64f::IsOneBiquad() const
{
    return (biquads_ == 1 || (biquads_ == 0 && order_ == 2));
}

void IIRState64f::FilterPair(IIRState64f& first, double* a, IIRState64f& second, double* b, int length)
{
    if (a == nullptr || b == nullptr || length <= 0)
        return;
    if (!first.IsOneBiquad() || !second.IsOneBiquad()) {
        first.Filter(a, length);
        second.Filter(b, length);
        return;
    }
    double* const values[2] = {a, b};
    const double* const taps[2] = {first.taps_.data(), second.taps_.data()};
    double* const delay[2] = {first.delay_.data(), second.delay_.data()};
    CascadeChannels<1, 2>(values, length, taps, delay);
    first.ZeroDelayLineIfNotFinite();
    second.ZeroDelayLineIfNotFinite();
}

}  // namespace VMath
