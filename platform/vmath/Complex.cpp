#include "platform/vmath/Complex.h"

#include <cmath>

#include <immintrin.h>

#include "platform/vmath/ArgumentCheck.h"
#include "platform/vmath/Cpu.h"

namespace VMath {
namespace {

// Two interleaved bins per register: [ar0 ai0 ar1 ai1] * [br0 bi0 br1 bi1]. The re lanes get
// ar*br - ai*bi, the im lanes ai*br + ar*bi. Spelled out with SSE shuffles because the compiler
// does not vectorise the interleaved scalar form at -O2.
inline __m128 MulBins(__m128 a, __m128 b)
{
    const __m128 bRe = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 bIm = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 1, 1));
    const __m128 aSwapped = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128 negateRe = _mm_set_ps(1.0f, -1.0f, 1.0f, -1.0f);
    return _mm_add_ps(_mm_mul_ps(a, bRe), _mm_mul_ps(_mm_mul_ps(aSwapped, bIm), negateRe));
}

inline void MulBin(const float* a, const float* b, float* re, float* im)
{
    *re = a[0] * b[0] - a[1] * b[1];
    *im = a[1] * b[0] + a[0] * b[1];
}

}  // namespace

namespace {

// destination = a * b, or destination += a * b when Accumulate.
template <bool Accumulate>
Status MultiplyBins(const float* a, const float* b, float* destination, int bins)
{
    if (const Status status = CheckArguments(bins, a, b, destination); status != Status::kNoError)
        return status;
    int i = 0;
    for (; bins - i >= 2; i += 2) {
        const int at = 2 * i;
        __m128 product = MulBins(_mm_loadu_ps(a + at), _mm_loadu_ps(b + at));
        if (Accumulate)
            product = _mm_add_ps(_mm_loadu_ps(destination + at), product);
        _mm_storeu_ps(destination + at, product);
    }
    if (i < bins) {
        float re = 0.0f;
        float im = 0.0f;
        MulBin(a + 2 * i, b + 2 * i, &re, &im);
        destination[2 * i] = Accumulate ? destination[2 * i] + re : re;
        destination[2 * i + 1] = Accumulate ? destination[2 * i + 1] + im : im;
    }
    return Status::kNoError;
}

}  // namespace

Status MulCCS32f(const float* a, const float* b, float* destination, int bins)
{
    return MultiplyBins<false>(a, b, destination, bins);
}

Status AddProductCCS32f(const float* a, const float* b, float* accumulator, int bins)
{
    return MultiplyBins<true>(a, b, accumulator, bins);
}

namespace {

// Per pair of bins two running sums: a * (br, br) and a * (bi, bi). The second, lanes exchanged
// and its re lanes negated once at the end, is the ai*bi and ar*bi part of every product; so
// each term costs two shuffles of b and no shuffle of a. Answers the first bin not done.
int SumOfProductsSSE(const float* const* a, const float* const* b, int count, float* destination, int first, int bins)
{
    const __m128 negateRe = _mm_set_ps(1.0f, -1.0f, 1.0f, -1.0f);
    int i = first;
    for (; bins - i >= 2; i += 2) {
        const int at = 2 * i;
        __m128 byRe = _mm_setzero_ps();
        __m128 byIm = _mm_setzero_ps();
        for (int m = 0; m < count; ++m) {
            const __m128 x = _mm_loadu_ps(a[m] + at);
            const __m128 y = _mm_loadu_ps(b[m] + at);
            byRe = _mm_add_ps(byRe, _mm_mul_ps(x, _mm_shuffle_ps(y, y, _MM_SHUFFLE(2, 2, 0, 0))));
            byIm = _mm_add_ps(byIm, _mm_mul_ps(x, _mm_shuffle_ps(y, y, _MM_SHUFFLE(3, 3, 1, 1))));
        }
        const __m128 swapped = _mm_shuffle_ps(byIm, byIm, _MM_SHUFFLE(2, 3, 0, 1));
        _mm_storeu_ps(destination + at, _mm_add_ps(byRe, _mm_mul_ps(swapped, negateRe)));
    }
    return i;
}

// The same sums four bins to a register with fused multiply-adds, on processors that have them:
// the sum of products is most of a long kernel's convolution cost.
__attribute__((target("avx2,fma"))) int SumOfProductsAVX2(const float* const* a, const float* const* b, int count,
                                                          float* destination, int bins)
{
    int i = 0;
    for (; bins - i >= 8; i += 8) {
        const int at = 2 * i;
        __m256 byRe0 = _mm256_setzero_ps();
        __m256 byIm0 = _mm256_setzero_ps();
        __m256 byRe1 = _mm256_setzero_ps();
        __m256 byIm1 = _mm256_setzero_ps();
        for (int m = 0; m < count; ++m) {
            const __m256 x0 = _mm256_loadu_ps(a[m] + at);
            const __m256 x1 = _mm256_loadu_ps(a[m] + at + 8);
            const __m256 y0 = _mm256_loadu_ps(b[m] + at);
            const __m256 y1 = _mm256_loadu_ps(b[m] + at + 8);
            byRe0 = _mm256_fmadd_ps(x0, _mm256_moveldup_ps(y0), byRe0);
            byIm0 = _mm256_fmadd_ps(x0, _mm256_movehdup_ps(y0), byIm0);
            byRe1 = _mm256_fmadd_ps(x1, _mm256_moveldup_ps(y1), byRe1);
            byIm1 = _mm256_fmadd_ps(x1, _mm256_movehdup_ps(y1), byIm1);
        }
        // addsub: re lanes byRe - swapped, im lanes byRe + swapped.
        _mm256_storeu_ps(destination + at, _mm256_addsub_ps(byRe0, _mm256_permute_ps(byIm0, _MM_SHUFFLE(2, 3, 0, 1))));
        _mm256_storeu_ps(destination + at + 8,
                         _mm256_addsub_ps(byRe1, _mm256_permute_ps(byIm1, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    return i;
}

const bool g_hasAVX2 = HasAVX2();

}  // namespace

Status SumOfProductsCCS32f(const float* const* a, const float* const* b, int count, float* destination, int bins)
{
    if (a == nullptr || b == nullptr || destination == nullptr)
        return Status::kNullPointerError;
    if (count <= 0 || bins <= 0)
        return Status::kSizeError;
    for (int m = 0; m < count; ++m)
        if (a[m] == nullptr || b[m] == nullptr)
            return Status::kNullPointerError;
    int i = g_hasAVX2 ? SumOfProductsAVX2(a, b, count, destination, bins) : 0;
    i = SumOfProductsSSE(a, b, count, destination, i, bins);
    for (; i < bins; ++i) {
        float re = 0.0f;
        float im = 0.0f;
        for (int m = 0; m < count; ++m) {
            float productRe = 0.0f;
            float productIm = 0.0f;
            MulBin(a[m] + 2 * i, b[m] + 2 * i, &productRe, &productIm);
            re += productRe;
            im += productIm;
        }
        destination[2 * i] = re;
        destination[2 * i + 1] = im;
    }
    return Status::kNoError;
}

Status MagnitudeCCS32f(const float* spectrum, float* magnitudes, int bins)
{
    if (const Status status = CheckArguments(bins, spectrum, magnitudes); status != Status::kNoError)
        return status;
    for (int k = 0; k < bins; ++k) {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        magnitudes[k] = std::sqrt(re * re + im * im);
    }
    return Status::kNoError;
}

Status Magnitude64f(const double* re, const double* im, double* magnitudes, int length)
{
    if (const Status status = CheckArguments(length, re, im, magnitudes); status != Status::kNoError)
        return status;
    for (int i = 0; i < length; ++i)
        magnitudes[i] = std::sqrt(re[i] * re[i] + im[i] * im[i]);
    return Status::kNoError;
}

Status ThresholdLT64fInPlace(double* values, int length, double level)
{
    if (const Status status = CheckArguments(length, values); status != Status::kNoError)
        return status;
    for (int i = 0; i < length; ++i)
        values[i] = values[i] < level ? level : values[i];
    return Status::kNoError;
}

Status Ln64f(const double* source, double* destination, int length)
{
    if (const Status status = CheckArguments(length, source, destination); status != Status::kNoError)
        return status;
    for (int i = 0; i < length; ++i)
        destination[i] = std::log(source[i]);
    return Status::kNoError;
}

Status PolarToCart64f(const double* magnitudes, const double* phases, double* re, double* im, int length)
{
    if (const Status status = CheckArguments(length, magnitudes, phases, re, im); status != Status::kNoError)
        return status;
    for (int i = 0; i < length; ++i) {
        const double magnitude = magnitudes[i];
        const double phase = phases[i];
        re[i] = magnitude * std::cos(phase);
        im[i] = magnitude * std::sin(phase);
    }
    return Status::kNoError;
}

}  // namespace VMath
