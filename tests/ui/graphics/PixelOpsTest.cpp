/*
 * Checks the pixel arithmetic on 32-bit colours and the rectangle walks built on it. Tables of
 * given results pin down the per-pixel functions first; later tests then take those same functions
 * as the reference for the blits, the composite and the premultiplied blend. Long series of random
 * and of mostly transparent rows repeat this at different alignments, where vector code splits a
 * row differently. A changed per-pixel formula therefore shows in the tables, and a rectangle walk
 * that no longer agrees with it shows in the later tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/PixelMemory.h"
#include "ui/graphics/PixelOps.h"

namespace {

using UI::Point;
using UI::Rect;
using UI::Size;

TEST(PixelOps, PerPixelOperations)
{
    struct Case {
        const char* what;
        uint32_t result;
        uint32_t expected;
    };
    // White over black at weight 254 gives (255 x 254 + 128) >> 8 = 253, or 0xfd. The same sum at
    // weight 255 would give only 254, so full weight has to be a case of its own that returns the
    // source. The premultiplied 0xbe fits (64 x 255 + 255 x 127 + 128) >> 8 = 190.
    const Case cases[] = {
        {"full weight returns the source, alpha too", UI::BlendPixel(0xff102030u, 0x40a0b0c0u, 255), 0x40a0b0c0u},
        {"zero weight returns the destination", UI::BlendPixel(0x11223344u, 0xffffffffu, 0), 0x11223344u},
        {"254 mixes through the 256 divisor", UI::BlendPixel(0xff000000u, 0xffffffffu, 254), 0xfffdfdfdu},
        {"half mix is opaque", UI::BlendPixel(0x00000000u, 0x00ff8000u, 128), 0xff804000u},
        {"premultiplied keeps the source at full weight", UI::BlendPixelPremultiplied(0xff000000u, 0x80808080u, 255),
         0x80808080u},
        {"premultiplied adds the source whole", UI::BlendPixelPremultiplied(0xffffffffu, 0x80400000u, 128),
         0xffbe7f7fu},
        {"threshold at 128 copies the RGB", UI::BlendPixelThreshold(0xff000000u, 0x00ffffffu, 128), 0xffffffffu},
        {"threshold at 127 mixes with weight 254, alpha the larger",
         UI::BlendPixelThreshold(0x00000000u, 0x00ffffffu, 127), 0x7ffdfdfdu},
        {"threshold at 0 returns the destination", UI::BlendPixelThreshold(0x12345678u, 0xffffffffu, 0), 0x12345678u},
        {"weighted full source", UI::BlendPixelWeighted(0x00000000u, 0x12345678u, 255, 0), 0x12345678u},
        {"weighted 128/128", UI::BlendPixelWeighted(0xff000000u, 0xffffffffu, 128, 128), 0xff808080u},
        {"composite opaque source", UI::CompositePixel(0x00000000u, 0xff123456u), 0xff123456u},
        {"composite transparent source", UI::CompositePixel(0x80123456u, 0x00ffffffu), 0x80123456u},
        {"composite over alpha 0: (s x 255 + 128) >> 8, alpha as", UI::CompositePixel(0x00123456u, 0x80ff8040u),
         0x80fe8040u},
        {"composite half over opaque", UI::CompositePixel(0xff000000u, 0x80ffffffu), 0xff808080u},
        {"coverage 1 with opaque colour returns it", UI::CompositePixelCoverage(0xff000000u, 0xffffffffu, 1.0f),
         0xffffffffu},
        {"coverage 0 returns the destination", UI::CompositePixelCoverage(0xff000000u, 0xffffffffu, 0.0f), 0xff000000u},
        {"coverage half", UI::CompositePixelCoverage(0xff000000u, 0xffffffffu, 0.5f), 0xff808080u},
        {"colour with alpha", UI::MakeColorWithAlpha(0xab123456u, 0x7f), 0x7f123456u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, c.expected);
    }
}

// The compositing formula as written, with its division, over every pair of alphas.
TEST(PixelOps, CompositePixelFollowsItsFormulaForEveryAlphaPair)
{
    // Rounds to the nearest integer, halves to even in the default mode; a plain cast would
    // truncate and miss the expected weights.
    const auto round = [](float v) { return static_cast<uint32_t>(std::lrintf(v)); };
    // Source alphas 0 and 255 are left out: for them the result is the destination or the source
    // itself, as the table above shows, not this sum.
    for (uint32_t as = 1; as < 255; ++as) {
        for (uint32_t ad = 0; ad < 256; ++ad) {
            const uint32_t src = as << 24 | 0xc08040u;
            const uint32_t dst = ad << 24 | 0x3060f0u;
            // k is what the source leaves of the destination's alpha. With both alphas 128 it is
            // round(127 x 128 / 255) = 64.
            const uint32_t k = round(static_cast<float>(255 - as) * static_cast<float>(ad) * (1.0f / 255.0f));
            // Scales both shares so that they add up to about 255: 255 / (64 + 128) = 1.328 turns
            // 128 into 170 and 64 into 85. A source alpha of at least 1 keeps the divisor above 0.
            const float x = 255.0f / static_cast<float>(k + as);
            const uint32_t ws = round(static_cast<float>(as) * x);
            const uint32_t wd = round(static_cast<float>(k) * x);
            // The alphas join as 255 - (255 - ad) x (255 - as) / 255; 128 and 128 give 255 - 63.25
            // = 191.75, so 192.
            const uint32_t alpha = round(255.0f - static_cast<float>((255 - ad) * (255 - as)) * (1.0f / 255.0f));
            uint32_t expected = alpha << 24;
            for (int shift = 0; shift < 24; shift += 8)
                expected |= ((((src >> shift) & 0xff) * ws + ((dst >> shift) & 0xff) * wd + 128) >> 8) << shift;
            ASSERT_EQ(UI::CompositePixel(dst, src), expected) << as << "/" << ad;
        }
    }
}

using Surface = TestSupport::PixelMemory;

TEST(PixelOps, FillRectArithmetic)
{
    struct Case {
        const char* what;
        uint32_t dst;
        uint32_t color;
        uint8_t alpha;
        uint32_t expected;
    };
    // In the alpha 128 case the red byte goes from 0x10 to 8, and 0x20 x 128 / 255 = 16 is added,
    // together 24 or 0x18. Alpha 0 is not the same as no call: white drops to 0xfe.
    const Case cases[] = {
        {"opaque sets the colour as given", 0xff102030u, 0xff405060u, 255, 0xff405060u},
        {"alpha 64 black over white: 191, alpha saturates", 0xffffffffu, 0xff000000u, 64, 0xffbfbfbfu},
        {"alpha 0 scales by 255/256 and adds nothing", 0xffffffffu, 0xffffffffu, 0, 0xfffefefeu},
        {"alpha 128: halves, then colour x 128 / 255 truncated", 0xff102030u, 0xff204080u, 128, 0xff183058u},
        {"the alpha byte grows by the alpha", 0x10000000u, 0xff000000u, 32, 0x30000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Seven columns: a vector step of four and a scalar tail.
        Surface s(9, 3, c.dst);
        // The two rectangles meet in columns 1..7 of row 1. That leaves a border on each side, so
        // a vector step that wrote too far would change a pixel the loop looks at.
        UI::FillRect(s.pixels.data(), s.width, Rect(0, 8, 0, 2), Rect(1, 7, 1, 1), c.color, c.alpha);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 9; ++x)
                EXPECT_EQ(s.at(x, y), (y == 1 && x >= 1 && x <= 7) ? c.expected : c.dst) << x << "," << y;
    }
}

TEST(PixelOps, FillRectCutsToTheClip)
{
    Surface s(6, 6, 0u);
    // The overlap takes the inner edge on each side: left 2 and bottom 3 from the first rectangle,
    // right 3 and top 2 from the second.
    UI::FillRect(s.pixels.data(), s.width, Rect(2, 4, 1, 3), Rect(-5, 3, 2, 10), 0xffabcdefu, 255);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(s.at(x, y), (x >= 2 && x <= 3 && y >= 2 && y <= 3) ? 0xffabcdefu : 0u) << x << "," << y;
    // Column 5 lies right of the first rectangle's last column 4, so the overlap is empty and
    // nothing may be written.
    UI::FillRect(s.pixels.data(), s.width, Rect(2, 4, 1, 3), Rect(5, 5, 0, 5), 0xff000000u, 255);
    EXPECT_EQ(s.at(5, 2), 0u);
}

TEST(PixelOps, ClipBlitRects)
{
    struct Case {
        const char* what;
        Rect source;
        Rect target;
        // A default checked_value holds no clip; one made with false carries a rectangle that must
        // be ignored.
        checked_value<Rect> clip;
        Rect expectedSource;
        Rect expectedTarget;
    };
    // Source and target keep one size, so what is cut from one is cut from the other: a target of
    // 15..24 in a memory 20 wide loses 5 columns, and the source 0..9 shrinks to 0..4. When the
    // clip leaves nothing, the right edge becomes the left less 1, as in 10..9.
    const Case cases[] = {
        {"inside stays", Rect(0, 3, 0, 3), Rect(5, 8, 5, 8), {}, Rect(0, 3, 0, 3), Rect(5, 8, 5, 8)},
        {"a source from -3 moves the target 3 right and cuts 3 columns",
         Rect(-3, 6, 0, 4),
         Rect(10, 19, 0, 4),
         {},
         Rect(0, 6, 0, 4),
         Rect(13, 19, 0, 4)},
        {"the target's right and bottom edges cut both",
         Rect(0, 9, 0, 9),
         Rect(15, 24, 16, 25),
         {},
         Rect(0, 4, 0, 3),
         Rect(15, 19, 16, 19)},
        {"a target left of the memory cuts the source's left",
         Rect(0, 9, 0, 0),
         Rect(-4, 5, 0, 0),
         {},
         Rect(4, 9, 0, 0),
         Rect(0, 5, 0, 0)},
        {"the clip cuts both", Rect(0, 9, 0, 9), Rect(0, 9, 0, 9), checked_value<Rect>(Rect(2, 4, 3, 5)),
         Rect(2, 4, 3, 5), Rect(2, 4, 3, 5)},
        {"an unset clip is ignored", Rect(0, 1, 0, 1), Rect(0, 1, 0, 1), checked_value<Rect>(Rect(5, 4, 5, 4), false),
         Rect(0, 1, 0, 1), Rect(0, 1, 0, 1)},
        {"a clip beside the target leaves it empty", Rect(0, 3, 0, 3), Rect(0, 3, 0, 3),
         checked_value<Rect>(Rect(10, 12, 0, 3)), Rect(10, 9, 0, 3), Rect(10, 9, 0, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rect source = c.source;
        Rect target = c.target;
        UI::ClipBlitRects(source, target, Size(10, 10), Size(20, 20), c.clip);
        EXPECT_EQ(source, c.expectedSource) << source.ToString().CString();
        EXPECT_EQ(target, c.expectedTarget) << target.ToString().CString();
    }
}

// The blits through one 4 x 2 source whose pixels carry every kind of alpha.
const uint32_t kSource[8] = {0xff112233u, 0x80ffffffu, 0x00ffffffu, 0x40804020u,
                             0xc0102030u, 0x01ffffffu, 0xfe000000u, 0x7f7f7f7fu};

// Runs one of the blits that share this signature over the whole source into a fresh target, so
// that the results of different forms can be compared with each other.
std::vector<uint32_t> Blit(void (*blit)(bool, const uint32_t*, int32_t, const Rect&, uint32_t*, int32_t, Point,
                                        uint8_t),
                           bool hasAlpha, uint8_t alpha, uint32_t background = 0xff000000u)
{
    std::vector<uint32_t> target(4 * 2, background);
    blit(hasAlpha, kSource, 4, Rect(0, 3, 0, 1), target.data(), 4, Point(0, 0), alpha);
    return target;
}

TEST(PixelOps, BlitFullOpacityForms)
{
    EXPECT_EQ(Blit(UI::BlitPixels, false, 255), std::vector<uint32_t>(kSource, kSource + 8));
    EXPECT_EQ(Blit(UI::BlitPixelsThreshold, false, 255), std::vector<uint32_t>(kSource, kSource + 8));
    // For the dithered form alpha 0 does not mean invisible: without source alpha it copies, and
    // with source alpha this is the value that turns the dithering on, as the tests below show.
    EXPECT_EQ(Blit(UI::BlitPixelsDithered, false, 0), std::vector<uint32_t>(kSource, kSource + 8));

    const std::vector<uint32_t> blended = Blit(UI::BlitPixels, true, 255);
    const std::vector<uint32_t> thresholded = Blit(UI::BlitPixelsThreshold, true, 255);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blended[i], UI::BlendPixel(0xff000000u, kSource[i], kSource[i] >> 24));
        EXPECT_EQ(thresholded[i], UI::BlendPixelThreshold(0xff000000u, kSource[i], kSource[i] >> 24));
    }
}

TEST(PixelOps, BlitPartialAlphaScalesSourceAlpha)
{
    // round(srcA x a / 255): 255 x 100 / 255 = 100, 128 x 100 / 255 = 50.2 -> 50, 64 -> 25.
    const std::vector<uint32_t> result = Blit(UI::BlitPixels, true, 100);
    EXPECT_EQ(result[0], UI::BlendPixel(0xff000000u, kSource[0], 100));
    EXPECT_EQ(result[1], UI::BlendPixel(0xff000000u, kSource[1], 50));
    EXPECT_EQ(result[2], 0xff000000u);
    EXPECT_EQ(result[3], UI::BlendPixel(0xff000000u, kSource[3], 25));
    // Every form takes that path for its non-full alphas, whatever hasAlpha says.
    EXPECT_EQ(Blit(UI::BlitPixels, false, 100), result);
    EXPECT_EQ(Blit(UI::BlitPixelsThreshold, true, 100), result);
    EXPECT_EQ(Blit(UI::BlitPixelsDithered, true, 100), result);
}

TEST(PixelOps, DitheredBlendIsRepeatableAndUnditheredAtAlpha255)
{
    std::vector<uint32_t> source(64, 0x80ffffffu);
    std::vector<uint32_t> first(64, 0xff000000u);
    std::vector<uint32_t> second(64, 0xff000000u);
    UI::BlitPixelsDithered(true, source.data(), 8, Rect(0, 7, 0, 7), first.data(), 8, Point(0, 0), 0);
    UI::BlitPixelsDithered(true, source.data(), 8, Rect(0, 7, 0, 7), second.data(), 8, Point(0, 0), 0);
    EXPECT_EQ(first, second) << "the generator restarts at 1 with every call";
    // The first draws are 41 and 18467: n = round(-18426 x 128 / 32767) = -72, so white at alpha
    // 128 over black gives (255 x 128 + 0 - 72 + 128) >> 8 = 127 where the plain blend gives 128.
    EXPECT_EQ(first[0], 0xff7f7f7fu);
    // The undithered sum is 255 x 128 + 128 = 32768, exactly 128 x 256. A noise value of 0 or more
    // therefore leaves a channel at 128, and only a negative one lowers it to 127, so the test
    // asks for more than 8 changed pixels of 64, not for all of them.
    int dithered = 0;
    for (uint32_t p : first)
        dithered += p != 0xff808080u ? 1 : 0;
    EXPECT_GT(dithered, 8);

    std::vector<uint32_t> plain(64, 0xff000000u);
    UI::BlitPixelsDithered(true, source.data(), 8, Rect(0, 7, 0, 7), plain.data(), 8, Point(0, 0), 255);
    EXPECT_EQ(plain, std::vector<uint32_t>(64, 0xff808080u));
}

TEST(PixelOps, RectangleWalksStayInsideBothStrides)
{
    std::vector<uint32_t> source(4 * 2, 0xffffffffu);
    Surface target(4, 4, 0u);
    // Two columns reach past the target's stride, one row above it: only the rest is written.
    UI::BlitPixels(false, source.data(), 4, Rect(0, 3, 0, 1), target.pixels.data(), 4, Point(2, -1), 255);
    // Source row 1 lands on row 0, and its columns 0 and 1 on columns 2 and 3. Rows lie back to
    // back in memory, so a column written past the stride would appear at the start of the next
    // row, where this loop finds it.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(target.at(x, y), (y == 0 && x >= 2) ? 0xffffffffu : 0u) << x << "," << y;
}

TEST(PixelOps, CompositeAndPremultipliedRects)
{
    const uint32_t source[2] = {0x80ff0000u, 0x40400000u};  // the second is premultiplied
    uint32_t composite[2] = {0x00000000u, 0xff0000ffu};
    UI::CompositeRect(source, 2, Rect(0, 1, 0, 0), composite, 2, Point(0, 0));
    EXPECT_EQ(composite[0], UI::CompositePixel(0x00000000u, source[0]));
    EXPECT_EQ(composite[1], UI::CompositePixel(0xff0000ffu, source[1]));
    uint32_t premultiplied[2] = {0xffffffffu, 0xff0000ffu};
    // Only source column 1 is taken, and it lands at column 0; target pixel 1 must keep its value.
    UI::BlendPremultipliedRect(source, 2, Rect(1, 1, 0, 0), premultiplied, 2, Point(0, 0));
    EXPECT_EQ(premultiplied[0], UI::BlendPixelPremultiplied(0xffffffffu, source[1], 0x40));
    EXPECT_EQ(premultiplied[1], 0xff0000ffu);
}

// The vector paths against the scalar formulas: random rows of every length up to 40 at every
// alignment of source and target, so that heads, sixteen-pixel steps and tails all run.
TEST(PixelOps, VectorPathsEqualTheScalarFormulas)
{
    std::mt19937 random(46);
    std::uniform_int_distribution<uint32_t> any;
    // The low 3 bits choose the kind, so about one pixel in eight is forced opaque and one in
    // eight transparent; the transparent ones keep their colour bits.
    const auto randomPixel = [&] {
        uint32_t p = any(random);
        // Plenty of the alphas that take the short cuts.
        switch (p & 7) {
        case 0:
            return p | 0xff000000u;
        case 1:
            return p & 0x00ffffffu;
        default:
            return p;
        }
    };
    // Truncation keeps each channel at or below the alpha, which a premultiplied pixel needs: 255
    // at alpha 128 becomes 128.
    const auto premultiply = [](uint32_t p) {
        const uint32_t a = p >> 24;
        uint32_t result = a << 24;
        for (int shift = 0; shift < 24; shift += 8)
            result |= (((p >> shift) & 0xff) * a / 255) << shift;
        return result;
    };
    const uint8_t alphas[] = {255, 0, 1, 77, 128, 254};
    for (int32_t length = 1; length <= 40; ++length) {
        for (int32_t sourceOffset = 0; sourceOffset < 4; ++sourceOffset) {
            for (int32_t targetOffset = 0; targetOffset < 4; ++targetOffset) {
                // The arrays start on a 16-byte boundary, so an offset of 0 to 3 pixels gives each
                // pixel position within a vector. The longest row ends at index 3 + 39 = 42, which
                // leaves untouched pixels behind it to compare.
                alignas(16) uint32_t source[48];
                alignas(16) uint32_t background[48];
                for (int i = 0; i < 48; ++i) {
                    source[i] = randomPixel();
                    background[i] = randomPixel();
                }
                const Rect rect(sourceOffset, sourceOffset + length - 1, 0, 0);
                for (uint8_t alpha : alphas) {
                    SCOPED_TRACE(testing::Message() << "length " << length << " offsets " << sourceOffset << "/"
                                                    << targetOffset << " alpha " << int{alpha});
                    alignas(16) uint32_t target[48];
                    std::copy(background, background + 48, target);
                    UI::BlitPixels(true, source, 48, rect, target, 48, Point(targetOffset, 0), alpha);
                    for (int32_t i = 0; i < 48; ++i) {
                        uint32_t expected = background[i];
                        if (i >= targetOffset && i < targetOffset + length) {
                            const uint32_t s = source[sourceOffset + i - targetOffset];
                            // At alpha 255 the weight is the source's own alpha. Otherwise the
                            // product of both is rounded, not truncated: source alpha 128 with 77
                            // gives 38.65, so 39.
                            const uint32_t a =
                                alpha == 255 ? s >> 24
                                             : static_cast<uint32_t>(
                                                   std::lrintf(static_cast<float>(s >> 24) * (1.0f / 255.0f) * alpha));
                            expected = UI::BlendPixel(background[i], s, a);
                        }
                        ASSERT_EQ(target[i], expected) << "pixel " << i;
                    }
                }
                SCOPED_TRACE(testing::Message() << "premultiplied, length " << length << " offsets " << sourceOffset
                                                << "/" << targetOffset);
                // The pixels are premultiplied only now, after the plain blits have used them; the
                // next pair of offsets draws new ones.
                for (uint32_t& p : source)
                    p = premultiply(p);
                alignas(16) uint32_t target[48];
                std::copy(background, background + 48, target);
                UI::BlendPremultipliedRect(source, 48, rect, target, 48, Point(targetOffset, 0));
                for (int32_t i = 0; i < 48; ++i) {
                    uint32_t expected = background[i];
                    if (i >= targetOffset && i < targetOffset + length) {
                        const uint32_t s = source[sourceOffset + i - targetOffset];
                        expected = UI::BlendPixelPremultiplied(background[i], s, s >> 24);
                    }
                    ASSERT_EQ(target[i], expected) << "pixel " << i;
                }
            }
        }
    }
}

// A layer is mostly empty: rows of transparent pixels, their colour bits set, so that a transparent
// run taken for a visible one (or the reverse) changes the row. One visible pixel walks across the
// row (none at all in the first row) at every target alignment, through each blend.
TEST(PixelOps, TransparentRunsBlendAsTheScalarFormulasDo)
{
    constexpr int32_t kLength = 40;
    // One opaque, one half transparent and one with the lowest visible alpha. No channel exceeds
    // its alpha, so the three are valid input for the premultiplied blend too.
    const uint32_t visible[] = {0xff336699u, 0x80402010u, 0x01010101u};
    for (uint32_t shown : visible) {
        for (int32_t at = -1; at < kLength; ++at) {
            for (int32_t targetOffset = 0; targetOffset < 4; ++targetOffset) {
                SCOPED_TRACE(testing::Message() << "visible " << std::hex << shown << std::dec << " at " << at
                                                << " target offset " << targetOffset);
                alignas(16) uint32_t source[kLength];
                alignas(16) uint32_t background[kLength + 4];
                // The added index makes neighbours differ, so a row shifted by a pixel shows. It
                // never carries into the next channel: 0xc0 + 39 = 0xe7.
                for (int32_t i = 0; i < kLength; ++i)
                    source[i] = i == at ? shown : 0x00a0b0c0u + static_cast<uint32_t>(i);
                for (int32_t i = 0; i < kLength + 4; ++i)
                    background[i] = 0xff102030u + static_cast<uint32_t>(i) * 0x010101u;
                const Rect rect(0, kLength - 1, 0, 0);
                // A failing ASSERT_EQ leaves only this lambda, which has to return void for that;
                // the blends that follow it still run.
                const auto check = [&](const uint32_t* target, auto expectedAt) {
                    for (int32_t i = 0; i < kLength + 4; ++i) {
                        const bool inside = i >= targetOffset && i < targetOffset + kLength;
                        ASSERT_EQ(target[i],
                                  inside ? expectedAt(background[i], source[i - targetOffset]) : background[i])
                            << "pixel " << i;
                    }
                };
                alignas(16) uint32_t target[kLength + 4];
                std::copy(background, background + kLength + 4, target);
                UI::BlitPixels(true, source, kLength, rect, target, kLength + 4, Point(targetOffset, 0), 255);
                check(target, [](uint32_t d, uint32_t s) { return UI::BlendPixel(d, s, s >> 24); });
                std::copy(background, background + kLength + 4, target);
                // The partial alpha scales the visible alphas 255, 128 and 1 to 77, 39 and 0, so
                // the last kind of pixel must leave the background as it was.
                UI::BlitPixels(true, source, kLength, rect, target, kLength + 4, Point(targetOffset, 0), 77);
                check(target, [](uint32_t d, uint32_t s) {
                    return UI::BlendPixel(
                        d, s, static_cast<uint32_t>(std::lrintf(static_cast<float>(s >> 24) * (1.0f / 255.0f) * 77)));
                });
                std::copy(background, background + kLength + 4, target);
                UI::BlendPremultipliedRect(source, kLength, rect, target, kLength + 4, Point(targetOffset, 0));
                check(target, [](uint32_t d, uint32_t s) { return UI::BlendPixelPremultiplied(d, s, s >> 24); });
            }
        }
    }
}

}  // namespace
