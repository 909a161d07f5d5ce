#include "platform/vmath/Complex.h"

#include <cmath>

#include <xmmintrin.h>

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

Status MulCCS32f(const float* a, const float* b, float* destination, int bins)
{
    if (a == nullptr || b == nullptr || destination == nullptr)
        return Status::kNullPointerError;
    if (bins <= 0)
        return Status::kSizeError;
    int i = 0;
    for (; bins - i >= 2; i += 2) {
        const int at = 2 * i;
        _mm_storeu_ps(destination + at, MulBins(_mm_loadu_ps(a + at), _mm_loadu_ps(b + at)));
    }
    if (i < bins) {
        float re = 0.0f;
        float im = 0.0f;
        MulBin(a + 2 * i, b + 2 * i, &re, &im);
        destination[2 * i] = re;
        destination[2 * i + 1] = im;
    }
    return Status::kNoError;
}

Status AddProductCCS32f(const float* a, const float* b, float* accumulator, int bins)
{
    if (a == nullptr || b == nullptr || accumulator == nullptr)
        return Status::kNullPointerError;
    if (bins <= 0)
        return Status::kSizeError;
    int i = 0;
    for (; bins - i >= 2; i += 2) {
        const int at = 2 * i;
        const __m128 product = MulBins(_mm_loadu_ps(a + at), _mm_loadu_ps(b + at));
        _mm_storeu_ps(accumulator + at, _mm_add_ps(_mm_loadu_ps(accumulator + at), product));
    }
    if (i < bins) {
        float re = 0.0f;
        float im = 0.0f;
        MulBin(a + 2 * i, b + 2 * i, &re, &im);
        accumulator[2 * i] += re;
        accumulator[2 * i + 1] += im;
    }
    return Status::kNoError;
}

Status MagnitudeCCS32f(const float* spectrum, float* magnitudes, int bins)
{
    if (spectrum == nullptr || magnitudes == nullptr)
        return Status::kNullPointerError;
    if (bins <= 0)
        return Status::kSizeError;
    for (int k = 0; k < bins; ++k) {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        magnitudes[k] = std::sqrt(re * re + im * im);
    }
    return Status::kNoError;
}

Status Magnitude64f(const double* re, const double* im, double* magnitudes, int length)
{
    if (re == nullptr || im == nullptr || magnitudes == nullptr)
        return Status::kNullPointerError;
    if (length <= 0)
        return Status::kSizeError;
    for (int i = 0; i < length; ++i)
        magnitudes[i] = std::sqrt(re[i] * re[i] + im[i] * im[i]);
    return Status::kNoError;
}

Status ThresholdLT64fInPlace(double* values, int length, double level)
{
    if (values == nullptr)
        return Status::kNullPointerError;
    if (length <= 0)
        return Status::kSizeError;
    for (int i = 0; i < length; ++i)
        values[i] = values[i] < level ? level : values[i];
    return Status::kNoError;
}

Status Ln64f(const double* source, double* destination, int length)
{
    if (source == nullptr || destination == nullptr)
        return Status::kNullPointerError;
    if (length <= 0)
        return Status::kSizeError;
    for (int i = 0; i < length; ++i)
        destination[i] = std::log(source[i]);
    return Status::kNoError;
}

Status PolarToCart64f(const double* magnitudes, const double* phases, double* re, double* im, int length)
{
    if (magnitudes == nullptr || phases == nullptr || re == nullptr || im == nullptr)
        return Status::kNullPointerError;
    if (length <= 0)
        return Status::kSizeError;
    for (int i = 0; i < length; ++i) {
        const double magnitude = magnitudes[i];
        const double phase = phases[i];
        re[i] = magnitude * std::cos(phase);
        im[i] = magnitude * std::sin(phase);
    }
    return Status::kNoError;
}

}  // namespace VMath
