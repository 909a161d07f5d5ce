#include "platform/vmath/Pixels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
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
    // Four values a store from the first 16-byte boundary on: the compiler leaves the plain loop
    // scalar, and frames fill whole windows with it.
    int i = 0;
    while (i < length && (reinterpret_cast<uintptr_t>(destination + i) & 15u) != 0)
        destination[i++] = value;
    const __m128i values = _mm_set1_epi32(static_cast<int>(value));
    for (; i + 16 <= length; i += 16) {
        auto* at = reinterpret_cast<__m128i*>(destination + i);
        _mm_store_si128(at, values);
        _mm_store_si128(at + 1, values);
        _mm_store_si128(at + 2, values);
        _mm_store_si128(at + 3, values);
    }
    for (; i + 4 <= length; i += 4)
        _mm_store_si128(reinterpret_cast<__m128i*>(destination + i), values);
    for (; i < length; ++i)
        destination[i] = value;
    return Status::kNoError;
}

Status MulC8uAC4InPlaceSfs(const uint8_t value[3], uint8_t* pixels, int pixelCount, int scaleFactor)
{
    if (const Status status = CheckArguments(pixelCount, value, pixels); status != Status::kNoError)
        return status;
    if (scaleFactor < 0 || scaleFactor > 16)
        return Status::kSizeError;
    int i = 0;
    if (scaleFactor == 8) {
        // The fills' case: the products and their rounding stay below 2^16 and the quotients below
        // 256. Four pixels at a time in a block of fixed length, which the compiler turns into
        // vector code; the alpha byte is multiplied by 256 and shifted back unchanged.
        uint16_t factors[16];
        uint16_t halves[16];
        for (int k = 0; k < 16; ++k) {
            factors[k] = (k & 3) == 3 ? 256 : value[k & 3];
            halves[k] = (k & 3) == 3 ? 0 : 128;
        }
        for (; i + 4 <= pixelCount; i += 4) {
            uint8_t* block = pixels + 4 * i;
            for (int k = 0; k < 16; ++k)
                block[k] = static_cast<uint8_t>(static_cast<uint16_t>(block[k] * factors[k] + halves[k]) >> 8);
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
    const int count = 4 * pixelCount;
    int i = 0;
    if (scaleFactor == 0) {
        // Four pixels at a time in a block of fixed length, which the compiler turns into vector
        // code.
        uint8_t constant[16];
        for (int k = 0; k < 16; ++k)
            constant[k] = value[k & 3];
        for (; i + 16 <= count; i += 16) {
            uint8_t* block = pixels + i;
            for (int k = 0; k < 16; ++k) {
                const unsigned sum = unsigned{block[k]} + constant[k];
                block[k] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
            }
        }
    }
    for (; i < count; ++i)
        pixels[i] = Scaled(uint32_t{pixels[i]} + value[i & 3], scaleFactor);
    return Status::kNoError;
}

}  // namespace VMath
