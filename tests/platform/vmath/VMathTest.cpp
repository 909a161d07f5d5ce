/*
 * Checks the L2 norm, the fill of doubles and the conversions between float and double, both for
 * their values and for their answers to bad arguments. Outputs start from marker values that a
 * correct result would not produce, so a skipped write and a write out of bounds can both be seen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/vmath/VMath.h"

namespace VMath {
namespace {

TEST(VMathTest, NormL2)
{
    // A norm cannot be negative, so this start value cannot pass for a result.
    float norm = -1.0f;
    const float pair[] = {3.0f, -4.0f};
    EXPECT_EQ(NormL2(pair, 2, &norm), Status::kNoError);
    EXPECT_EQ(norm, 5.0f);

    // One loud value among a million quiet ones: a float running sum stops growing at 1 and
    // loses the quiet values' share (1e6 * 1e-8) entirely.
    std::vector<float> mixed(1000001, 1e-4f);
    // The squares sum to 1 + 0.01 = 1.01, whose root is about 1.005. Losing the quiet share would
    // give 1, an error some thousands of times the tolerance below.
    mixed[0] = 1.0f;
    ASSERT_EQ(NormL2(mixed.data(), static_cast<int>(mixed.size()), &norm), Status::kNoError);
    EXPECT_NEAR(norm, std::sqrt(1.01f), 1e-6f);
}

TEST(VMathTest, NormL2RefusesEmptyAndNullInputsAndLeavesTheResult)
{
    struct Case {
        const char* name;
        bool nullSource;
        bool nullNorm;
        int length;
        Status expected;
    };
    // Each row spoils one argument only, so the status can be traced to it.
    const Case cases[] = {
        {"no values", false, false, 0, Status::kSizeError},
        {"negative length", false, false, -3, Status::kSizeError},
        {"null source", true, false, 2, Status::kNullPointerError},
        {"null result", false, true, 2, Status::kNullPointerError},
    };
    const float values[] = {3.0f, 4.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float norm = 7.0f;
        EXPECT_EQ(NormL2(c.nullSource ? nullptr : values, c.length, c.nullNorm ? nullptr : &norm), c.expected);
        EXPECT_EQ(norm, 7.0f);
    }
}

TEST(VMathTest, FillWritesExactlyTheGivenLength)
{
    struct Case {
        int length;
        Status expected;
        int written;
    };
    const Case cases[] = {
        {1, Status::kNoError, 1}, {5, Status::kNoError, 5}, {0, Status::kSizeError, 0}, {-1, Status::kSizeError, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // The fill starts at index 1 to leave a marker in front as well as behind: length 5
        // changes indices 1 to 5, and 0, 6 and 7 must stay -1.
        std::vector<double> data(8, -1.0);
        EXPECT_EQ(Fill(0.5, data.data() + 1, c.length), c.expected);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(data[i], (i >= 1 && i <= c.written) ? 0.5 : -1.0) << "index " << i;
    }
    EXPECT_EQ(Fill(0.5, nullptr, 4), Status::kNullPointerError);
}

TEST(VMathTest, ConversionsRoundTripAndRoundToNearest)
{
    // The last literal is 2^24 + 1, which a float cannot hold, so it is stored as 16777216. The
    // expectation therefore reads the stored float back instead of repeating the literal; widening
    // itself is exact.
    const float floats[] = {0.1f, -3.5f, 1e-30f, 16777217.0f};
    double doubles[5] = {-1, -1, -1, -1, -1};
    ASSERT_EQ(Convert32f64f(floats, doubles, 4), Status::kNoError);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(doubles[i], static_cast<double>(floats[i]));
    EXPECT_EQ(doubles[4], -1.0);

    // 1 + 2^-24 lies halfway between two floats and rounds to the even one; 1 + 3 x 2^-25 rounds up.
    const double wide[] = {1.0 + std::ldexp(1.0, -24), 1.0 + 3 * std::ldexp(1.0, -25)};
    float narrow[3] = {-1, -1, -1};
    ASSERT_EQ(Convert64f32f(wide, narrow, 2), Status::kNoError);
    EXPECT_EQ(narrow[0], 1.0f);
    EXPECT_EQ(narrow[1], 1.0f + std::ldexp(1.0f, -23));
    EXPECT_EQ(narrow[2], -1.0f);

    EXPECT_EQ(Convert32f64f(floats, doubles, 0), Status::kSizeError);
    EXPECT_EQ(Convert32f64f(nullptr, doubles, 1), Status::kNullPointerError);
    EXPECT_EQ(Convert64f32f(wide, nullptr, 1), Status::kNullPointerError);
}

}  // namespace
}  // namespace VMath
