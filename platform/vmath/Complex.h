#pragma once

#include "platform/vmath/VMath.h"

// Complex-valued routines of the vector-math stand-in, in the same calling style as VMath.h.
// The float ones work on interleaved (re, im) bins as the packed spectra of RealFFTSetup hold
// them: a CCS spectrum of N points is N / 2 + 1 such bins. The double ones work on separate real
// and imaginary arrays, as ComplexFFTSetup takes them. None of them locks or allocates.
namespace VMath {

// [any-thread] destination bin k = a bin k * b bin k, for `bins` interleaved complex values.
// destination may be a or b. kSizeError for bins of 0 or less, kNullPointerError for a null
// pointer; nothing is written on an error.
Status MulCCS32f(const float* a, const float* b, float* destination, int bins);
// [any-thread] accumulator bin k += a bin k * b bin k. Errors as MulCCS32f.
Status AddProductCCS32f(const float* a, const float* b, float* accumulator, int bins);
// [any-thread] destination bin k = the sum over m < count of a[m] bin k * b[m] bin k: the
// frequency-domain sum of a partitioned convolution in one pass over the bins, the running sums
// kept in registers. destination may be none of the sources. kSizeError for a count or bins of 0
// or less, kNullPointerError for a null pointer (tables or entries); nothing is written on an
// error.
Status SumOfProductsCCS32f(const float* const* a, const float* const* b, int count, float* destination, int bins);
// [any-thread] magnitudes[k] = |bin k| = sqrt(re^2 + im^2), one float per bin. Errors as
// MulCCS32f.
Status MagnitudeCCS32f(const float* spectrum, float* magnitudes, int bins);

// [any-thread] magnitudes[i] = sqrt(re[i]^2 + im[i]^2). magnitudes may be re or im. kSizeError
// for a length of 0 or less, kNullPointerError for a null pointer; nothing is written on an
// error.
Status Magnitude64f(const double* re, const double* im, double* magnitudes, int length);
// [any-thread] Raises every value below level to level (a lower bound), in place. Errors as
// Magnitude64f.
Status ThresholdLT64fInPlace(double* values, int length, double level);
// [any-thread] destination[i] = ln(source[i]); destination may be source. The caller keeps the
// values positive (ThresholdLT64fInPlace): 0 gives -inf and a negative value NaN, as the
// standard logarithm does. Errors as Magnitude64f.
Status Ln64f(const double* source, double* destination, int length);
// [any-thread] (re[i], im[i]) = magnitudes[i] * (cos phases[i], sin phases[i]). re and im may be
// the magnitude or phase arrays themselves (each element is read before it is written). Errors
// as Magnitude64f.
Status PolarToCart64f(const double* magnitudes, const double* phases, double* re, double* im, int length);

}  // namespace VMath
