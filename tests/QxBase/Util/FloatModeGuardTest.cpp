#include <gtest/gtest.h>

#include <cfloat>
#include <stdexcept>

#include <xmmintrin.h>

#include "QxBase/Util/FloatModeGuard.h"

namespace Util {
namespace {

// Puts the test thread's control word back whatever a test did to it.
class FloatModeGuardTest : public ::testing::Test {
protected:
    void SetUp() override { original_ = _mm_getcsr(); }
    void TearDown() override { _mm_setcsr(original_); }
    uint32_t original_ = 0;
};

// Status flags (bits 0-5) are sticky results of arithmetic, not part of the mode.
constexpr uint32_t kModeBits = ~0x3Fu;

TEST_F(FloatModeGuardTest, DenormalsBecomeZeroOnlyInsideTheScope)
{
    volatile float smallestNormal = FLT_MIN;
    volatile float half = 0.5f;
    volatile float four = 4.0f;
    volatile float subnormal = FLT_MIN / 4.0f;  // made outside, where it survives
    ASSERT_NE(subnormal, 0.0f);
    {
        FloatModeGuard guard;
        volatile float product = smallestNormal * half;
        EXPECT_EQ(product, 0.0f) << "result not flushed to zero";
        volatile float scaled = subnormal * four;
        EXPECT_EQ(scaled, 0.0f) << "subnormal operand not read as zero";
    }
    volatile float after = smallestNormal * half;
    EXPECT_NE(after, 0.0f);
    volatile float scaledAfter = subnormal * four;
    EXPECT_EQ(scaledAfter, FLT_MIN);
}

TEST_F(FloatModeGuardTest, RestoresTheCallersExactModeOnEveryExit)
{
    // A caller with round-toward-zero and the overflow exception unmasked.
    const uint32_t callers = (original_ & ~0x6000u & ~0x0400u) | 0x6000u;
    _mm_setcsr(callers);
    {
        FloatModeGuard outer;
        EXPECT_EQ(outer.SavedControlWord(), callers);
        const uint32_t inside = _mm_getcsr();
        EXPECT_EQ(inside & 0x89C0u, 0x89C0u);
        EXPECT_EQ(inside & 0x6000u, 0x6000u) << "rounding mode must be kept inside";
        {
            FloatModeGuard inner;
            EXPECT_EQ(inner.SavedControlWord(), inside);
        }
        EXPECT_EQ(_mm_getcsr() & kModeBits, inside & kModeBits);
    }
    EXPECT_EQ(_mm_getcsr() & kModeBits, callers & kModeBits);

    EXPECT_THROW(
        {
            FloatModeGuard guard;
            throw std::runtime_error("leaving by exception");
        },
        std::runtime_error);
    EXPECT_EQ(_mm_getcsr() & kModeBits, callers & kModeBits);
}

}  // namespace
}  // namespace Util
