#pragma once

#include <cstdint>

// The vector-math routines that the processing code calls, in the target platform library's
// calling style: lengths are signed 32-bit counts, results come back through pointers and every
// routine answers a status. None of them locks or allocates, so all may run on the processing
// thread. The transforms are in platform/vmath/RealFFTSetup.h.
namespace VMath {

// The platform library's status numbers: 0 is success, errors are negative. Callers compare with
// these values, so they never change.
enum class Status : int32_t {
    kNoError = 0,
    kSizeError = -6,  // a length of 0 or less
    kNullPointerError = -8,
    kMemoryAllocError = -9,  // a setup could not get its memory
    kFFTOrderError = -15,    // a transform order the stand-in does not make
    kFFTFlagError = -16,     // an unknown scaling flag
};

// [any-thread] The L2 norm, sqrt(sum of squares), of the first `length` values into *norm.
// kSizeError for a length of 0 or less, kNullPointerError for a null pointer; *norm is left
// alone on an error.
Status NormL2(const float* source, int length, float* norm);

// [any-thread] Sets the first `length` doubles of destination to value. kSizeError for a length
// of 0 or less, kNullPointerError for a null destination; nothing is written on an error.
Status Fill(double value, double* destination, int length);

// Aligned float storage for processing buffers: 64-byte aligned, so that every vector routine
// may use its widest loads. [ui-thread] Answers null for a length of 0 or less or when the memory
// is not there; the block is given back with Free.
float* Malloc32f(int length);
// [ui-thread] Gives back a block from Malloc32f; null is ignored.
void Free(void* block);

// [any-thread] destination[i] = source[i] for the first `length` values. Source and destination
// may not overlap. kSizeError for a length of 0 or less, kNullPointerError for a null pointer;
// nothing is written on an error.
Status Copy32f(const float* source, float* destination, int length);
// [any-thread] As Copy32f, but source and destination may overlap (the result is as if the
// source were copied aside first); used to slide held samples to the front of a buffer.
Status Move32f(const float* source, float* destination, int length);
// [any-thread] destination[i] = value. Errors as Copy32f.
Status Set32f(float value, float* destination, int length);
// [any-thread] destination[i] = 0. Errors as Copy32f.
Status Zero32f(float* destination, int length);
// [any-thread] sourceDestination[i] += source[i] (in place). Errors as Copy32f.
Status Add32fInPlace(const float* source, float* sourceDestination, int length);
// [any-thread] sourceDestination[i] *= source[i] (in place), e.g. a window applied to a frame.
// Errors as Copy32f.
Status Mul32fInPlace(const float* source, float* sourceDestination, int length);

// [any-thread] destination[i] = a[i] + b[i]. Errors as Copy32f; the destination may be one of
// the sources, but no other overlap is allowed (this holds for every routine below).
Status Add32f(const float* a, const float* b, float* destination, int length);
// [any-thread] destination[i] = a[i] - b[i]. Errors as Add32f.
Status Sub32f(const float* a, const float* b, float* destination, int length);
// [any-thread] sourceDestination[i] -= source[i] (in place). Errors as Copy32f.
Status Sub32fInPlace(const float* source, float* sourceDestination, int length);
// [any-thread] destination[i] = source[i] * value. Errors as Copy32f; the destination may be the
// source.
Status MulC32f(const float* source, float value, float* destination, int length);
// [any-thread] sourceDestination[i] *= value (in place). Errors as Zero32f.
Status MulC32fInPlace(float value, float* sourceDestination, int length);
// [any-thread] sourceDestination[i] += source[i] * value (in place). Errors as Copy32f.
Status AddProductC32fInPlace(const float* source, float value, float* sourceDestination, int length);

// [any-thread] The stereo width of a left/right pair, in place: with M = L + R and
// S = (L - R) x width, L = (M + S) x 0.5 and R = (M - S) x 0.5. Errors as Copy32f.
Status StereoWidth32fInPlace(float* left, float* right, float width, int length);

// [any-thread] destination[i] = source[i] widened to double, for the recursive filters that run
// in double precision on float audio. Errors as Copy32f.
Status Convert32f64f(const float* source, double* destination, int length);
// [any-thread] destination[i] = source[i] rounded to the nearest float. Errors as Copy32f.
Status Convert64f32f(const double* source, float* destination, int length);

// Test probes: let a test watch the calls that the platform library would receive. Unset in
// normal use; a set observer runs on the calling thread inside the routine.
namespace Probe {
// Sees every Fill call, before the values are written, with its arguments as given.
using FillObserver = void (*)(double value, const double* destination, int length);
// [any-thread] nullptr removes the observer.
void SetFillObserver(FillObserver observer);
}  // namespace Probe

}  // namespace VMath
