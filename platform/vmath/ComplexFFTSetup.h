#pragma once

#include <cstdint>
#include <memory>

#include "platform/vmath/RealFFTSetup.h"
#include "platform/vmath/VMath.h"

struct fftw_plan_s;

namespace VMath {

// A prepared double-precision complex transform of N = 2^order points on separate real and
// imaginary arrays, scaled as the flag of RealFFTSetup.h says (kFFTDivInverseByN: forward
// unscaled, inverse by 1/N, so an inverse of a forward returns the signal). The forward
// transform uses e^(-2 pi i k n / N).
//
// A setup does not change after Create, so any number of threads may run it at once, each with
// a work buffer of its own of at least WorkBufferSize() bytes (any alignment). Transforms take no
// lock and allocate nothing; arrays of any alignment are accepted.
class ComplexFFTSetup {
public:
    // As RealFFTSetup: above this order the planner's algorithms allocate while they run.
    static constexpr int kMaxOrder = 20;

    // [any-thread, not the processing one] Plans both directions. Null, with the reason in
    // *status when given, for an order outside 0 to kMaxOrder (kFFTOrderError), an unknown flag
    // (kFFTFlagError) or a failed allocation (kMemoryAllocError). Serialised with every other
    // set-up's planning and destruction under the planner's process-wide lock.
    static std::unique_ptr<ComplexFFTSetup> Create(int order, int flag, int hint, Status* status = nullptr);

    // [any-thread, not the processing one] Takes the planner's process-wide lock.
    ~ComplexFFTSetup();
    ComplexFFTSetup(const ComplexFFTSetup&) = delete;
    ComplexFFTSetup& operator=(const ComplexFFTSetup&) = delete;

    int Order() const { return order_; }
    int Length() const { return length_; }
    // [any-thread] Bytes of work buffer that each transform call needs.
    int WorkBufferSize() const;

    // [any-thread] Length() complex values (sourceRe, sourceIm) to their spectrum in
    // (destinationRe, destinationIm). The destination arrays may be the source arrays; the source
    // is not changed otherwise. kNullPointerError for a null array or work buffer.
    Status Forward(const double* sourceRe, const double* sourceIm, double* destinationRe, double* destinationIm,
                   uint8_t* work) const;
    // [any-thread] The inverse transform, e^(+2 pi i k n / N), arrays as Forward.
    Status Inverse(const double* sourceRe, const double* sourceIm, double* destinationRe, double* destinationIm,
                   uint8_t* work) const;

private:
    ComplexFFTSetup(int order, double forwardScale, double inverseScale);
    // The planner's new-array execution of split arrays needs the same distance between the real
    // and imaginary parts as at planning, which a caller's arrays do not keep; so each call
    // interleaves into the work buffer, transforms there in place and splits the result out.
    Status Run(fftw_plan_s* plan, const double* re, const double* im, double* outRe, double* outIm, double scale,
               uint8_t* work) const;

    int order_;
    int length_;
    double forwardScale_;
    double inverseScale_;
    fftw_plan_s* forward_ = nullptr;
    fftw_plan_s* inverse_ = nullptr;
};

}  // namespace VMath
