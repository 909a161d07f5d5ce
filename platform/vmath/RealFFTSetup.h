#pragma once

#include <cstdint>
#include <memory>

#include "platform/vmath/VMath.h"

struct fftwf_plan_s;

namespace VMath {

// Scaling of a transform pair, numbered as the platform library numbers its flags.
enum FFTFlag : int {
    kFFTDivForwardByN = 1,
    kFFTDivInverseByN = 2,
    kFFTDivBySqrtN = 4,  // both directions by 1/sqrt(N)
    kFFTNoDivByAny = 8,
};

// Algorithm hints of the platform library. Accepted and not looked at: the planner below picks
// its own algorithm.
enum FFTHint : int { kAlgHintNone = 0, kAlgHintFast = 1, kAlgHintAccurate = 2 };

// A prepared real single-precision transform of N = 2^order points, in the platform library's
// packed complex-conjugate-symmetric (CCS) layout: N / 2 + 1 interleaved bins (re, im), bin 0
// and bin N / 2 with imaginary parts of exactly 0, which is N + 2 floats (2 floats at order 0,
// where N / 2 + 1 is 1).
//
// A setup does not change after Create, so any number of threads may run it at once, each with
// a work buffer of its own of at least WorkBufferSize() bytes (any alignment). Transforms take no
// lock and allocate nothing. Buffers of any alignment are accepted; source and destination on
// 16-byte boundaries (as new[] and malloc give) take the faster vectorised path.
class RealFFTSetup {
public:
    // The largest order made (2^20 points). Above it the planner's algorithms for these
    // transforms allocate while they run, which the processing thread must never do.
    static constexpr int kMaxOrder = 20;

    // [any-thread, not the processing one] Plans both directions, on the process's first set-up
    // of the order; later ones share those plans. Null, with the reason in *status when given,
    // for an order outside 0 to kMaxOrder (kFFTOrderError), an unknown flag (kFFTFlagError) or a
    // failed allocation (kMemoryAllocError). Serialised process-wide with every other Create:
    // the planner below is not thread-safe.
    static std::unique_ptr<RealFFTSetup> Create(int order, int flag, int hint, Status* status = nullptr);

    // [any-thread] Leaves the plans to the process-wide cache, for the next set-up of the order.
    ~RealFFTSetup();
    RealFFTSetup(const RealFFTSetup&) = delete;
    RealFFTSetup& operator=(const RealFFTSetup&) = delete;

    int Order() const { return order_; }
    int Length() const { return length_; }
    // Floats of the CCS spectrum: 2 * (Length() / 2 + 1).
    int CCSLength() const { return 2 * bins_; }
    // [any-thread] Bytes of work buffer that each transform call needs.
    int WorkBufferSize() const;

    // [any-thread] Length() real values of source to the packed spectrum in destination. Source
    // and destination may be the same buffer (its CCSLength() floats). Source is not changed
    // unless it is the destination.
    Status ForwardToCCS(const float* source, float* destination, uint8_t* work) const;
    // [any-thread] The packed spectrum of source to Length() real values in destination, which
    // may be source itself. Source is never changed otherwise: the transform runs on a copy in
    // the work buffer, since the underlying inverse consumes its input.
    Status InverseFromCCS(const float* source, float* destination, uint8_t* work) const;

private:
    RealFFTSetup(int order, float forwardScale, float inverseScale);
    float* Scratch(uint8_t* work) const;

    int order_;
    int length_;
    int bins_;
    float forwardScale_;
    float inverseScale_;
    // Plans for source and destination aligned as the planner's own arrays were, and plans that
    // assume no alignment, chosen per call.
    fftwf_plan_s* forwardAligned_ = nullptr;
    fftwf_plan_s* forwardUnaligned_ = nullptr;
    fftwf_plan_s* inverseAligned_ = nullptr;
    fftwf_plan_s* inverseUnaligned_ = nullptr;
};

}  // namespace VMath
