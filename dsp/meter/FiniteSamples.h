#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The meters count a NaN or infinite sample as silence: one such sample would otherwise stay in
// their averages, filters and histograms until a reset. The audio itself passes through as it
// is; only the copy a meter measures is cleaned. The test looks at every block, so it must cost
// little more than reading it; the cleaning runs only for a block that needs it.
namespace DSP {
namespace Meter {

namespace FiniteDetail {

// Blocks of a fixed width, whose inner loops -O2 vectorises (an open-ended loop it leaves alone).
constexpr size_t kBlock = 8;

// Bit 31 set exactly when the exponent is all ones (NaN or infinity): adding one to the
// exponent field carries into the sign bit only from there.
[[gnu::always_inline]] inline uint32_t NonFiniteBit(const float* x)
{
    uint32_t bits;
    std::memcpy(&bits, x, sizeof bits);
    return (bits & 0x7F800000u) + 0x00800000u;
}

}  // namespace FiniteDetail

// [any-thread] True when none of the n samples is NaN or infinite.
inline bool AllFinite(const float* x, size_t n)
{
    using namespace FiniteDetail;
    uint32_t seen[kBlock] = {};
    size_t i = 0;
    for (; n - i >= kBlock; i += kBlock) {
        for (size_t k = 0; k < kBlock; ++k)
            seen[k] |= NonFiniteBit(x + i + k);
    }
    for (; i < n; ++i)
        seen[0] |= NonFiniteBit(x + i);
    uint32_t any = 0;
    for (size_t k = 0; k < kBlock; ++k)
        any |= seen[k];
    return (any & 0x80000000u) == 0;
}

// [any-thread] True when no channel holds a NaN or infinite sample among its first n.
inline bool AllFinite(const float* const* channels, unsigned channelCount, size_t n)
{
    for (unsigned c = 0; c < channelCount; ++c) {
        if (!AllFinite(channels[c], n))
            return false;
    }
    return true;
}

// [any-thread] The n samples into `out` (which may be x), each NaN or infinite one as 0.
inline void CopyFinite(const float* x, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = std::isfinite(x[i]) ? x[i] : 0.0f;
}

}  // namespace Meter
}  // namespace DSP
