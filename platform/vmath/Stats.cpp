/*
 * Finds the lowest and highest value of a block in one pass. Once the arguments are accepted,
 * eight values at a time go through SSE registers, and a scalar loop takes what is left, which is
 * the whole block when it is shorter than eight.
 */
#include "platform/vmath/Stats.h"

#include <xmmintrin.h>

#include "platform/vmath/ArgumentCheck.h"

namespace VMath {

Status MinMax32f(const float* source, int length, float* minimum, float* maximum)
{
    if (const Status status = CheckArguments(length, source, minimum, maximum); status != Status::kNoError)
        return status;
    float low = source[0];
    float high = source[0];
    int i = 0;
    if (length >= 8) {
        // Two lanes of four, so that neither comparison waits for the one before it.
        __m128 lowA = _mm_loadu_ps(source);
        __m128 highA = lowA;
        __m128 lowB = _mm_loadu_ps(source + 4);
        __m128 highB = lowB;
        // The first eight values already seeded the lanes, so i starts at 8. With length 21 this
        // runs once and leaves i = 16, and the scalar loop finishes 16 to 20.
        for (i = 8; length - i >= 8; i += 8) {
            const __m128 a = _mm_loadu_ps(source + i);
            const __m128 b = _mm_loadu_ps(source + i + 4);
            lowA = _mm_min_ps(lowA, a);
            highA = _mm_max_ps(highA, a);
            lowB = _mm_min_ps(lowB, b);
            highB = _mm_max_ps(highB, b);
        }
        alignas(16) float lows[4];
        alignas(16) float highs[4];
        _mm_store_ps(lows, _mm_min_ps(lowA, lowB));
        _mm_store_ps(highs, _mm_max_ps(highA, highB));
        low = lows[0];
        high = highs[0];
        for (int lane = 1; lane < 4; ++lane) {
            low = lows[lane] < low ? lows[lane] : low;
            high = highs[lane] > high ? highs[lane] : high;
        }
    }
    for (; i < length; ++i) {
        low = source[i] < low ? source[i] : low;
        high = source[i] > high ? source[i] : high;
    }
    *minimum = low;
    *maximum = high;
    return Status::kNoError;
}

}  // namespace VMath
