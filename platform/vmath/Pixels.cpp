#include "platform/vmath/Pixels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/vmath/ArgumentCheck.h"

namespace VMath {

namespace {

uint8_t Scaled(uint32_t value, int scaleFactor)
{
    const uint32_t half = scaleFactor > 0 ? 1u << (scaleFactor - 1) : 0u;
    return static_cast<uint8_t>(std::min<uint32_t>((value + half) >> scaleFactor, 255u));
}

}  // namespace

Status Copy8u(const uint8_t* source, uint8_t* destination, int length)
{
    if (const Status status = CheckArguments(length, source, destination); status != Status::kNoError)
        return status;
    std::memcpy(destination, source, static_cast<size_t>(length));
    return Status::kNoError;
}

Status Set32u(uint32_t value, uint32_t* destination, int length)
{
    if (const Status status = CheckArguments(length, destination); status != Status::kNoError)
        return status;
    std::fill_n(destination, length, value);
    return Status::kNoError;
}

Status MulC8uAC4InPlaceSfs(const uint8_t value[3], uint8_t* pixels, int pixelCount, int scaleFactor)
{
    if (const Status status = CheckArguments(pixelCount, value, pixels); status != Status::kNoError)
        return status;
    if (scaleFactor < 0 || scaleFactor > 16)
        return Status::kSizeError;
    int i = 0;
    // The fills' scale factor of 8 keeps every product and its rounding inside 16 bits: four
    // pixels per step in 16-bit lanes, the alpha lane multiplied by 256 and shifted back, so it
    // stays as it was.
    if (scaleFactor == 8) {
        const __m128i factors = _mm_setr_epi16(value[0], value[1], value[2], 256, value[0], value[1], value[2], 256);
        const __m128i half = _mm_setr_epi16(128, 128, 128, 0, 128, 128, 128, 0);
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= pixelCount; i += 4) {
            __m128i* at = reinterpret_cast<__m128i*>(pixels + 4 * i);
            const __m128i p = _mm_loadu_si128(at);
            __m128i lo = _mm_unpacklo_epi8(p, zero);
            __m128i hi = _mm_unpackhi_epi8(p, zero);
            lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, factors), half), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, factors), half), 8);
            _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
        }
    }
    for (; i < pixelCount; ++i) {
        uint8_t* p = pixels + 4 * i;
        for (int c = 0; c < 3; ++c)
            p[c] = Scaled(uint32_t{p[c]} * value[c], scaleFactor);
    }
    return Status::kNoError;
}

Status AddC8uC4InPlaceSfs(const uint8_t value[4], uint8_t* pixels, int pixelCount, int scaleFactor)
{
    if (const Status status = CheckArguments(pixelCount, value, pixels); status != Status::kNoError)
        return status;
    if (scaleFactor < 0 || scaleFactor > 16)
        return Status::kSizeError;
    int i = 0;
    if (scaleFactor == 0) {
        uint32_t word = 0;
        std::memcpy(&word, value, 4);
        const __m128i constant = _mm_set1_epi32(static_cast<int>(word));
        for (; i + 4 <= pixelCount; i += 4) {
            __m128i* at = reinterpret_cast<__m128i*>(pixels + 4 * i);
            _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), constant));
        }
    }
    for (; i < pixelCount; ++i) {
        uint8_t* p = pixels + 4 * i;
        for (int c = 0; c < 4; ++c)
            p[c] = Scaled(uint32_t{p[c]} + value[c], scaleFactor);
    }
    return Status::kNoError;
}

}  // namespace VMath
