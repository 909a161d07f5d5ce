/*
 * Checks the pixel helpers: byte copy, word fill, and the in-place multiply and add of constants
 * on four-byte pixels. Refused arguments must leave the buffers alone, and fills must stay inside
 * their run. The arithmetic is compared with scalar formulas over short lengths and several scale
 * factors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/vmath/Pixels.h"

namespace {

using VMath::Status;

TEST(VMathPixels, ArgumentErrorsWriteNothing)
{
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t words[2] = {9, 9};
    const uint8_t constant[4] = {1, 1, 1, 1};
    EXPECT_EQ(VMath::Copy8u(nullptr, bytes, 4), Status::kNullPointerError);
    EXPECT_EQ(VMath::Copy8u(bytes, bytes + 4, 0), Status::kSizeError);
    EXPECT_EQ(VMath::Set32u(1, nullptr, 2), Status::kNullPointerError);
    EXPECT_EQ(VMath::Set32u(1, words, -1), Status::kSizeError);
    // Scale factors have limits on both sides: 17 is refused here and -1 in the next call.
    EXPECT_EQ(VMath::MulC8uAC4InPlaceSfs(constant, bytes, 2, 17), Status::kSizeError);
    EXPECT_EQ(VMath::AddC8uC4InPlaceSfs(constant, bytes, 2, -1), Status::kSizeError);
    EXPECT_EQ(VMath::AddC8uC4InPlaceSfs(nullptr, bytes, 2, 0), Status::kNullPointerError);
    EXPECT_EQ(words[0], 9u);
    EXPECT_EQ(bytes[0], 1u);
    EXPECT_EQ(bytes[7], 8u);
}

TEST(VMathPixels, CopyAndSet)
{
    const uint8_t source[5] = {1, 2, 3, 4, 5};
    uint8_t copy[5] = {};
    EXPECT_EQ(VMath::Copy8u(source, copy, 5), Status::kNoError);
    EXPECT_EQ(std::vector<uint8_t>(copy, copy + 5), std::vector<uint8_t>(source, source + 5));
    uint32_t words[3] = {};
    EXPECT_EQ(VMath::Set32u(0xdeadbeefu, words, 2), Status::kNoError);
    EXPECT_EQ(words[1], 0xdeadbeefu);
    // The fill covers two of the three words, so the last one must keep its zero.
    EXPECT_EQ(words[2], 0u);
}

// The fill's vector steps start at the first 16-byte boundary: every start inside a block of
// four and every length up to 40 fill exactly their run and nothing on either side.
TEST(VMathPixels, SetFillsExactlyItsRunAtEveryAlignment)
{
    // The 16-byte alignment makes the start index the offset within a block of four words. The
    // furthest run ends at 3 + 40 = 43, so five words after it remain to show an overrun.
    alignas(16) uint32_t words[48];
    for (int start = 0; start < 4; ++start) {
        for (int length = 1; length <= 40; ++length) {
            SCOPED_TRACE(testing::Message() << "start " << start << ", length " << length);
            std::fill(std::begin(words), std::end(words), 7u);
            ASSERT_EQ(VMath::Set32u(0xff102030u, words + start, length), Status::kNoError);
            for (int i = 0; i < 48; ++i)
                ASSERT_EQ(words[i], i >= start && i < start + length ? 0xff102030u : 7u) << "word " << i;
        }
    }
}

// Every length from 1 to 11, so that the four-pixel steps and the tails both run, against the
// stated formulas; the alpha byte stays through the multiply.
TEST(VMathPixels, MultiplyAndSaturatingAddFollowTheirFormulas)
{
    std::mt19937 random(8);
    // There are three factors because the multiply skips the alpha byte. The add takes four
    // constants and does change alpha.
    const uint8_t factors[3] = {192, 255, 1};
    const uint8_t added[4] = {10, 200, 0, 64};
    for (int scaleFactor : {8, 0, 3}) {
        for (int count = 1; count <= 11; ++count) {
            SCOPED_TRACE(testing::Message() << "scale factor " << scaleFactor << ", " << count << " pixels");
            std::vector<uint8_t> pixels(static_cast<size_t>(4 * count));
            for (uint8_t& b : pixels)
                b = static_cast<uint8_t>(random());
            const std::vector<uint8_t> original = pixels;
            ASSERT_EQ(VMath::MulC8uAC4InPlaceSfs(factors, pixels.data(), count, scaleFactor), Status::kNoError);
            // This snapshot separates the two steps: the multiply is checked on it, and the add on
            // what pixels holds afterwards.
            std::vector<uint8_t> multiplied = pixels;
            // At scale factor 8 the largest sum would be (255 + 200 + 128) >> 8 = 2, which could
            // never saturate, so the add runs unscaled in that round.
            ASSERT_EQ(VMath::AddC8uC4InPlaceSfs(added, pixels.data(), count, scaleFactor == 8 ? 0 : scaleFactor),
                      Status::kNoError);
            for (int i = 0; i < count; ++i) {
                for (int c = 0; c < 4; ++c) {
                    const uint32_t v = original[4 * i + c];
                    // Half the divisor is added so that the shift rounds to nearest. For v = 101,
                    // factor 192 and scale factor 8, (19392 + 128) >> 8 is 76, where a bare shift
                    // would give 75.
                    const uint32_t half = scaleFactor > 0 ? 1u << (scaleFactor - 1) : 0u;
                    const uint32_t product = c == 3 ? v : std::min((v * factors[c] + half) >> scaleFactor, 255u);
                    ASSERT_EQ(multiplied[4 * i + c], product) << "pixel " << i << " byte " << c;
                    const int sum = scaleFactor == 8 ? 0 : scaleFactor;
                    // With v already at 250 and 200 added, scale factor 0 gives 450, held at 255,
                    // and scale factor 3 gives (450 + 4) >> 3 = 56.
                    const uint32_t sumHalf = sum > 0 ? 1u << (sum - 1) : 0u;
                    ASSERT_EQ(pixels[4 * i + c], std::min((product + added[c] + sumHalf) >> sum, 255u));
                }
            }
        }
    }
}

}  // namespace
