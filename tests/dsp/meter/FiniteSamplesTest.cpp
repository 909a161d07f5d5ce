/*
 * Checks the finite-sample helpers: `AllFinite`, which reports whether a buffer or set of channels
 * is free of NaN and infinity, and `CopyFinite`, which copies samples and puts zero in place of
 * non-finite ones. One special value at a time is moved through every position of short buffers,
 * then the channel and frame limits are tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/meter/FiniteSamples.h"

namespace {

using DSP::Meter::AllFinite;
using DSP::Meter::CopyFinite;

// The test reads exponent bits: every value at the edges of the exponent range, in the blocks
// of eight and in the tail behind them.
TEST(FiniteSamples, OnlyNaNAndInfinityCountAsNonFinite)
{
    const float quiet = std::numeric_limits<float>::quiet_NaN();
    uint32_t payloadBits = 0x7F800001u;  // the smallest signalling payload
    float signalling;
    // Copies the bit pattern as it is; converting the integer would give an ordinary large number.
    std::memcpy(&signalling, &payloadBits, sizeof signalling);
    struct Case {
        const char* what;
        float value;
        bool finite;
    };
    const Case cases[] = {
        {"zero", 0.0f, true},
        {"minus zero", -0.0f, true},
        {"denormal", std::numeric_limits<float>::denorm_min(), true},
        {"largest", std::numeric_limits<float>::max(), true},
        {"most negative", -std::numeric_limits<float>::max(), true},
        {"quiet NaN", quiet, false},
        {"negative NaN", -quiet, false},
        {"signalling NaN", signalling, false},
        {"+inf", std::numeric_limits<float>::infinity(), false},
        {"-inf", -std::numeric_limits<float>::infinity(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Length 1 is all tail, 8 is exactly one block, and 21 is two blocks and a tail of five.
        for (size_t length : {1u, 8u, 21u}) {
            for (size_t at = 0; at < length; ++at) {
                std::vector<float> x(length, 0.25f);
                x[at] = c.value;
                ASSERT_EQ(AllFinite(x.data(), x.size()), c.finite) << length << " samples, at " << at;
                // Prefilled with a value absent from the input, so a sample left unwritten is
                // noticed.
                std::vector<float> cleaned(length, -1.0f);
                CopyFinite(x.data(), cleaned.data(), length);
                ASSERT_EQ(cleaned[at], c.finite ? c.value : 0.0f);
                ASSERT_EQ(std::count(cleaned.begin(), cleaned.end(), 0.25f), static_cast<long>(length - 1));
            }
        }
    }
    // The cast selects the single-buffer overload; no samples means nothing non-finite.
    EXPECT_TRUE(AllFinite(static_cast<const float*>(nullptr), 0));
}

TEST(FiniteSamples, EveryChannelIsLookedAt)
{
    std::vector<float> left(64, 0.5f), right(64, 0.5f);
    const float* channels[] = {left.data(), right.data()};
    EXPECT_TRUE(AllFinite(channels, 2, 64));
    // The very last sample of the last channel: leaving out either that channel or that frame must
    // make the answer true again.
    right[63] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(AllFinite(channels, 2, 64));
    EXPECT_TRUE(AllFinite(channels, 1, 64));
    EXPECT_TRUE(AllFinite(channels, 2, 63));
    // In place.
    CopyFinite(right.data(), right.data(), right.size());
    EXPECT_EQ(right[63], 0.0f);
    EXPECT_EQ(right[0], 0.5f);
}

}  // namespace
