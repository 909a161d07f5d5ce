#pragma once

#include <memory>
#include <vector>

#include "platform/vmath/VMath.h"

namespace VMath {

// The platform library's status for a tap set whose leading feedback tap A0 is zero: the taps
// cannot be normalised, so they are refused.
inline constexpr Status kDivByZeroError = static_cast<Status>(-10);

// The double-precision recursive filter of one channel: taps and a delay line of its own. Two
// shapes, as the platform library makes them:
// - a direct IIR of order N: 2 * (N + 1) taps B0..BN, A0..AN;
// - a cascade of S biquads: 6 taps B0 B1 B2 A0 A1 A2 per biquad, section after section.
// The output of a set of taps is y[n] = (sum Bk * x[n - k] - sum(k >= 1) Ak * y[n - k]) / A0; the
// taps are stored divided by A0. The delay line carries over from call to call, so consecutive
// buffers are filtered as one signal (transposed direct form II, one state pair per biquad).
//
// Made on a preparing thread (it allocates once); SetTaps, Filter and ZeroDelayLine take no lock
// and allocate nothing, so they may run on the processing thread.
class IIRState64f {
public:
    // [any-thread, not the processing one] Null, with the reason in *status when given:
    // kSizeError for an order below 1, kNullPointerError for null taps, kDivByZeroError for
    // A0 = 0, kMemoryAllocError when the memory is not there. The delay line starts at zero.
    static std::unique_ptr<IIRState64f> CreateDirect(const double* taps, int order, Status* status = nullptr);
    // [any-thread, not the processing one] As CreateDirect, for a cascade of at least one biquad.
    static std::unique_ptr<IIRState64f> CreateBiquad(const double* taps, int biquads, Status* status = nullptr);

    IIRState64f(const IIRState64f&) = delete;
    IIRState64f& operator=(const IIRState64f&) = delete;

    // [any-thread] New taps of the same shape; the delay line stays. All or nothing: a section
    // with A0 = 0 refuses the whole set (kDivByZeroError) and the previous taps stay.
    Status SetTaps(const double* taps);
    // [any-thread] Filters the first `length` values in place. kNullPointerError for a null
    // buffer, kSizeError for a length of 0 or less; nothing is changed on an error. A call that
    // leaves the delay line non-finite (a NaN or infinite value came in, or the recursion
    // overflowed) zeroes it: the bad values come out of this call as they are, and the next
    // call starts from silence instead of carrying them on for good.
    Status Filter(double* sourceDestination, int length);
    // [any-thread] Filter(a) by `first` and Filter(b) by `second`, with the same results; two
    // single biquads (the meters' weighting stages) run their recursions side by side. The
    // buffers must not overlap; a null buffer or a length of 0 or less changes nothing.
    static void FilterPair(IIRState64f& first, double* a, IIRState64f& second, double* b, int length);
    // [any-thread]
    void ZeroDelayLine();

    bool IsBiquad() const { return biquads_ > 0; }
    // 2 for a biquad cascade.
    int Order() const { return order_; }
    // 1 for a direct filter.
    int Sections() const { return biquads_ > 0 ? biquads_ : 1; }
    int TapCount() const { return 2 * (order_ + 1) * Sections(); }

private:
    IIRState64f(int order, int biquads);
    // biquads 0 makes a direct filter.
    static std::unique_ptr<IIRState64f> Create(const double* taps, int order, int biquads, Status* status);

    void FilterDirect(double* values, int length);
    // One check per call, not per sample: the delay line is a handful of values.
    void ZeroDelayLineIfNotFinite();
    void FilterBiquads(double* values, int length);
    // One biquad section, as a cascade or as a direct filter of order 2.
    bool IsOneBiquad() const;

    int order_;
    int biquads_;
    // Normalised: per section b0..bN, a1..aN (A0 is 1 after the division and not kept).
    std::vector<double> taps_;
    std::vector<double> delay_;
};

}  // namespace VMath
