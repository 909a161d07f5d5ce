/*
 * Computes magnitudes with its own SSE loop and leaves the norm and the fill to VMath, whose
 * lengths are signed int, so a count is checked or split before its cast.
 */
#include "QxBase/Util/VectorFunctions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include <xmmintrin.h>

#include "platform/vmath/VMath.h"

void ComplexMagnitudes(unsigned count, const float* input, float* output)
{
    size_t i = 0;
    for (; count - i >= 4; i += 4) {
        const __m128 low = _mm_loadu_ps(input + 2 * i);       // re0 im0 re1 im1
        const __m128 high = _mm_loadu_ps(input + 2 * i + 4);  // re2 im2 re3 im3
        // Lanes 0 and 2 of each register give re0 re1 re2 re3; lanes 1 and 3 give the imaginary
        // parts in the same order.
        const __m128 re = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 squares = _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
        _mm_storeu_ps(output + i, _mm_sqrt_ps(squares));
    }
    // Takes the up to three values left over: a count of 7 does one pass of four, then 4, 5 and 6
    // here.
    for (; i < count; ++i) {
        const float re = input[2 * i];
        const float im = input[2 * i + 1];
        output[i] = std::sqrt(re * re + im * im);
    }
}

float NormL2(unsigned count, const float* data)
{
    // The library counts in signed 32 bits; a larger count is a call it would refuse.
    if (count > static_cast<unsigned>(std::numeric_limits<int32_t>::max()))
        return 0.0f;
    float norm = 0.0f;
    if (VMath::NormL2(data, static_cast<int>(count), &norm) != VMath::Status::kNoError)
        return 0.0f;
    return norm;
}

namespace DSP {

void FillDouble(unsigned count, double* data, double value)
{
    constexpr unsigned kPiece = 1024;
    unsigned done = 0;
    // done never passes count, so the unsigned difference cannot wrap; 2500 goes as 1024, 1024 and
    // a last 452.
    for (; count - done >= kPiece; done += kPiece)
        VMath::Fill(value, data + done, static_cast<int>(kPiece));
    if (done < count)
        VMath::Fill(value, data + done, static_cast<int>(count - done));
}

}  // namespace DSP
