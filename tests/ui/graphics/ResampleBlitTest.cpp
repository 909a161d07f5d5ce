#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "tests/support/PixelMemory.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/PixelOps.h"
#include "ui/graphics/ResampleBlit.h"

namespace {

using UI::Rect;
using UI::Size;

constexpr uint32_t kBlack = 0xff000000u;
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kSentinel = 0xffff0000u;

uint32_t Grey(uint32_t level)
{
    return 0xff000000u | level << 16 | level << 8 | level;
}

using Memory = TestSupport::PixelMemory;

void Resample(Memory& source, Rect sourceRect, Memory& target, Rect targetRect, int mode, checked_value<Rect> clip = {},
              bool useSourceAlpha = false, uint8_t alpha = 255)
{
    UI::ResampleBlit(source.pixels.data(), source.width, source.height, sourceRect, target.pixels.data(), target.width,
                     target.height, targetRect, clip, useSourceAlpha, alpha, mode);
}

TEST(ResampleBlit, AreaAverageDoublesIntoBlocks)
{
    Memory source(2, 2, 0);
    source.at(0, 0) = 0xff000001u;
    source.at(1, 0) = 0xff000002u;
    source.at(0, 1) = 0xff000003u;
    source.at(1, 1) = 0xff000004u;
    Memory target(4, 4, 0);
    Resample(source, Rect(0, 1, 0, 1), target, Rect(0, 3, 0, 3), UI::kResampleAreaAverage);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(target.at(x, y), source.at(x / 2, y / 2)) << x << "," << y;
}

TEST(ResampleBlit, AreaAverageHalvingTakesRowZeroAloneThenPairs)
{
    Memory source(4, 4, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source.at(x, y) = Grey(40 * static_cast<uint32_t>(y));
    Memory target(2, 2, 0);
    Resample(source, Rect(0, 3, 0, 3), target, Rect(0, 1, 0, 1), UI::kResampleAreaAverage);
    // The span -1 .. 1 loses its lower half to the limit and the rounding rule; row 1 averages
    // source rows 1 and 2.
    EXPECT_EQ(target.at(0, 0), Grey(0));
    EXPECT_EQ(target.at(1, 0), Grey(0));
    EXPECT_EQ(target.at(0, 1), Grey(60));
    EXPECT_EQ(target.at(1, 1), Grey(60));
}

TEST(ResampleBlit, BilinearGivesGreysBetween)
{
    Memory source(2, 1, kBlack);
    source.at(1, 0) = kWhite;
    Memory target(4, 1, 0);
    Resample(source, Rect(0, 1, 0, 0), target, Rect(0, 3, 0, 0), UI::kResampleBilinear);
    EXPECT_EQ(target.pixels, (std::vector<uint32_t>{kBlack, Grey(64), Grey(191), kWhite}));
}

TEST(ResampleBlit, UnknownModeDrawsNothing)
{
    Memory source(2, 2, kWhite);
    Memory target(4, 4, 0);
    Resample(source, Rect(0, 1, 0, 1), target, Rect(0, 3, 0, 3), 2);
    EXPECT_EQ(target.pixels, std::vector<uint32_t>(16, 0u));
}

TEST(ResampleBlit, ClipDrawsItsPartWithTheSameSamples)
{
    Memory source(3, 3, 0);
    for (size_t i = 0; i < source.pixels.size(); ++i)
        source.pixels[i] = Grey(static_cast<uint32_t>(20 * i));
    for (int mode : {UI::kResampleAreaAverage, UI::kResampleBilinear}) {
        SCOPED_TRACE(mode);
        Memory whole(8, 8, 0);
        Resample(source, Rect(0, 2, 0, 2), whole, Rect(1, 7, 1, 7), mode);
        Memory half(8, 8, 0);
        Resample(source, Rect(0, 2, 0, 2), half, Rect(1, 7, 1, 7), mode, checked_value<Rect>(Rect(4, 9, 0, 9)));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                EXPECT_EQ(half.at(x, y), x >= 4 ? whole.at(x, y) : 0u) << x << "," << y;
        Memory none(8, 8, 0);
        Resample(source, Rect(0, 2, 0, 2), none, Rect(1, 7, 1, 7), mode, checked_value<Rect>(Rect(0, 0, 0, 7)));
        EXPECT_EQ(none.pixels, std::vector<uint32_t>(64, 0u));
    }
}

TEST(ResampleBlit, EqualSizesBlitAndIgnoreTheAlpha)
{
    Memory source(2, 1, 0x80ffffffu);
    Memory copied(2, 1, kBlack);
    Resample(source, Rect(0, 1, 0, 0), copied, Rect(0, 1, 0, 0), UI::kResampleAreaAverage, {}, false, 10);
    EXPECT_EQ(copied.pixels, source.pixels);
    Memory blended(2, 1, kBlack);
    Resample(source, Rect(0, 1, 0, 0), blended, Rect(0, 1, 0, 0), UI::kResampleBilinear, {}, true, 10);
    EXPECT_EQ(blended.pixels, std::vector<uint32_t>(2, UI::BlendPixel(kBlack, 0x80ffffffu, 0x80)));
}

TEST(ResampleBlit, SourceAlphaCompositesOrBlends)
{
    Memory source(1, 1, 0x80ffffffu);
    Memory composited(2, 2, kBlack);
    Resample(source, Rect(0, 0, 0, 0), composited, Rect(0, 1, 0, 1), UI::kResampleAreaAverage, {}, true, 255);
    EXPECT_EQ(composited.pixels, std::vector<uint32_t>(4, UI::CompositePixel(kBlack, 0x80ffffffu)));
    Memory blended(2, 2, kBlack);
    Resample(source, Rect(0, 0, 0, 0), blended, Rect(0, 1, 0, 1), UI::kResampleAreaAverage, {}, true, 100);
    // 128 x (1/255) x 100 = 50.2 -> 50.
    EXPECT_EQ(blended.pixels, std::vector<uint32_t>(4, UI::BlendPixel(kBlack, 0x80ffffffu, 50)));
}

// Rows past the given heights hold sentinels: the blit must neither read nor write them.
TEST(ResampleBlit, BottomsAreLimitedToTheMemory)
{
    for (int mode : {UI::kResampleAreaAverage, UI::kResampleBilinear}) {
        SCOPED_TRACE(mode);
        Memory source(2, 6, kSentinel);
        for (int32_t x = 0; x < 2; ++x)
            for (int32_t y = 0; y < 2; ++y)
                source.at(x, y) = kWhite;
        Memory target(4, 8, kBlack);
        // The source says 2 rows of memory; its rectangle reaches to row 5. The target has 4 rows
        // of memory; its rectangle reaches to row 7.
        UI::ResampleBlit(source.pixels.data(), 2, 2, Rect(0, 1, 0, 5), target.pixels.data(), 4, 4, Rect(0, 3, 0, 7), {},
                         false, 255, mode);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(target.at(x, y), y < 4 ? kWhite : kBlack) << x << "," << y;
    }
    // The unscaled path cuts instead of squeezing, past either bottom.
    Memory source(2, 6, kSentinel);
    source.at(0, 0) = kWhite;
    source.at(1, 0) = kWhite;
    Memory target(2, 6, kBlack);
    UI::ResampleBlit(source.pixels.data(), 2, 1, Rect(0, 1, 0, 3), target.pixels.data(), 2, 6, Rect(0, 1, 0, 3), {},
                     false, 255, UI::kResampleAreaAverage);
    UI::ResampleBlit(source.pixels.data(), 2, 1, Rect(0, 1, 0, 0), target.pixels.data(), 2, 2, Rect(0, 1, 3, 3), {},
                     false, 255, UI::kResampleAreaAverage);
    EXPECT_EQ(target.pixels, (std::vector<uint32_t>{kWhite, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack,
                                                    kBlack, kBlack, kBlack, kBlack}));
}

// The Part's formulas written out plainly, one channel at a time, against the blit's vector
// arithmetic, on random pixels for enlarging, shrinking and mixed factors.
uint32_t ReferenceSample(const Memory& source, int32_t c, int32_t r, int32_t targetWidth, int32_t targetHeight,
                         int mode)
{
    const float dx = static_cast<float>(source.width) / static_cast<float>(targetWidth);
    const float dy = static_cast<float>(source.height) / static_cast<float>(targetHeight);
    const auto span = [](int32_t index, float d, int32_t extent) {
        const float start = (static_cast<float>(index) - 0.5f) * d;
        const float end = start + d;
        int32_t f = std::clamp(static_cast<int32_t>(start), 0, extent - 1);
        int32_t g = std::clamp(static_cast<int32_t>(end), 0, extent - 1);
        if (f != g) {
            if (end - static_cast<float>(g) >= static_cast<float>(g) - start)
                ++f;
            else
                --g;
        }
        return std::pair(f, g);
    };
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto channel = [&](int32_t x, int32_t y) {
            return static_cast<float>((source.at(x, y) >> shift) & 0xff);
        };
        float value = 0.0f;
        if (mode == UI::kResampleAreaAverage) {
            const auto [f, g] = span(r, dy, source.height);
            const auto [i, j] = span(c, dx, source.width);
            uint32_t sum = 0;
            for (int32_t y = f; y <= g; ++y)
                for (int32_t x = i; x <= j; ++x)
                    sum += (source.at(x, y) >> shift) & 0xff;
            const int32_t count = (g - f + 1) * (j - i + 1);
            value = static_cast<float>(sum) * (count < 2 ? 1.0f : 1.0f / static_cast<float>(count));
        } else {
            const float y = std::max((static_cast<float>(r) + 0.5f - 0.5f / dy) * dy, 0.0f);
            const float x = std::max((static_cast<float>(c) + 0.5f - 0.5f / dx) * dx, 0.0f);
            const int32_t y0 = std::clamp(static_cast<int32_t>(y), 0, source.height - 1);
            const int32_t x0 = std::clamp(static_cast<int32_t>(x), 0, source.width - 1);
            const int32_t y1 = std::min(y0 + 1, source.height - 1);
            const int32_t x1 = std::min(x0 + 1, source.width - 1);
            const float fy = y - static_cast<float>(y0);
            const float fx = x - static_cast<float>(x0);
            value = (1 - fx) * (1 - fy) * channel(x0, y0) + fx * (1 - fy) * channel(x1, y0) +
                    (1 - fx) * fy * channel(x0, y1) + fx * fy * channel(x1, y1);
        }
        result |= static_cast<uint32_t>(std::clamp(std::lrintf(value), 0L, 255L)) << shift;
    }
    return result;
}

TEST(ResampleBlit, VectorArithmeticEqualsThePlainFormulas)
{
    std::mt19937 random(125);
    struct Case {
        int32_t sourceWidth, sourceHeight, targetWidth, targetHeight;
    };
    // The last two magnify by whole factors, as the pixel loupe does.
    const Case cases[] = {{7, 5, 11, 13}, {13, 9, 4, 2},  {3, 17, 10, 6}, {2, 2, 9, 9},
                          {31, 1, 5, 3},  {4, 3, 32, 24}, {5, 4, 55, 44}};
    for (const auto& c : cases) {
        Memory source(c.sourceWidth, c.sourceHeight, 0);
        for (uint32_t& p : source.pixels)
            p = random();
        for (int mode : {UI::kResampleAreaAverage, UI::kResampleBilinear}) {
            SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " to " << c.targetWidth << "x"
                                            << c.targetHeight << " mode " << mode);
            Memory target(c.targetWidth, c.targetHeight, 0);
            Resample(source, Rect(0, c.sourceWidth - 1, 0, c.sourceHeight - 1), target,
                     Rect(0, c.targetWidth - 1, 0, c.targetHeight - 1), mode);
            for (int32_t y = 0; y < c.targetHeight; ++y)
                for (int32_t x = 0; x < c.targetWidth; ++x)
                    ASSERT_EQ(target.at(x, y), ReferenceSample(source, x, y, c.targetWidth, c.targetHeight, mode))
                        << x << "," << y;
        }
    }
}

// Magnified rows that read the same source rows are alike only as long as nothing under them
// counts: blended, each lands on its own part of the target.
TEST(ResampleBlit, BlendedMagnifiedRowsLandOnWhatIsUnderEach)
{
    std::mt19937 random(129);
    Memory source(3, 2, 0);
    for (uint32_t& p : source.pixels)
        p = random();
    for (int mode : {UI::kResampleAreaAverage, UI::kResampleBilinear}) {
        for (uint8_t alpha : {uint8_t{255}, uint8_t{100}}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " alpha " << int{alpha});
            Memory replaced(12, 8, 0);
            Resample(source, Rect(0, 2, 0, 1), replaced, Rect(0, 11, 0, 7), mode);
            Memory under(12, 8, 0);
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 12; ++x)
                    under.at(x, y) = 0xff000000u | static_cast<uint32_t>(y * 30) << 16 | static_cast<uint32_t>(x * 20);
            Memory blended = under;
            Resample(source, Rect(0, 2, 0, 1), blended, Rect(0, 11, 0, 7), mode, {}, true, alpha);
            for (int32_t y = 0; y < 8; ++y) {
                for (int32_t x = 0; x < 12; ++x) {
                    const uint32_t s = replaced.at(x, y);
                    const uint32_t expected =
                        alpha == 255 ? UI::CompositePixel(under.at(x, y), s)
                                     : UI::BlendPixel(under.at(x, y), s, UI::PixelDetail::ScaledAlpha(s >> 24, alpha));
                    ASSERT_EQ(blended.at(x, y), expected) << x << "," << y;
                }
            }
        }
    }
}

TEST(ResampleBitsInto, LimitsBothRectanglesAndSqueezesTheSource)
{
    auto source = UI::DIBits::Create(Size(2, 1), {});
    source->pixels[0] = kBlack;
    source->pixels[1] = kWhite;
    source->hasAlpha = true;
    auto target = UI::DIBits::Create(Size(2, 2), checked_value<uint32_t>(0u));
    // A target rectangle of 4 x 4 on a 2 x 2 bitmap: the whole source lands on the visible part.
    UI::ResampleBitsInto(source, Rect(0, 5, 0, 0), target, Rect(0, 3, 0, 3));
    EXPECT_TRUE(target->hasAlpha);
    EXPECT_EQ(std::vector<uint32_t>(target->pixels.get(), target->pixels.get() + 4),
              (std::vector<uint32_t>{kBlack, kWhite, kBlack, kWhite}));
    UI::ResampleBitsInto(nullptr, Rect(0, 1, 0, 0), target, Rect(0, 1, 0, 1));
    UI::ResampleBitsInto(source, Rect(0, 1, 0, 0), nullptr, Rect(0, 1, 0, 1));
    UI::ResampleBitsInto(source, Rect(5, 6, 0, 0), target, Rect(0, 1, 0, 1));
    EXPECT_EQ(target->pixels[0], kBlack);
}

}  // namespace
