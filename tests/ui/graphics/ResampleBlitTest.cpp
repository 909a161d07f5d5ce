#include <gtest/gtest.h>

#include <cstdint>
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
