/*
 * Checks two kinds of pixel buffer: plain bitmaps held in shared arrays, and sections backed by a
 * platform bitmap that can be drawn into. Bitmaps are created, copied, recoloured and blitted into
 * sections, and sections are created, copied, released and blitted into each other. A global count
 * of live bitmaps shows whether each section gives its bitmap back, and a forced failure shows
 * what a section without pixels does.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/win/Bitmap.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/PixelOps.h"
#include "ui/platform/DIBSection.h"

namespace {

using UI::DIBits;
using UI::Point;
using UI::Rect;
using UI::Size;
using UI::Native::DIBSection;

TEST(DIBits, CreateFillsAndMarksNegativeSizesInvalid)
{
    const auto bits = DIBits::Create(Size(3, 2), checked_value<uint32_t>(0xff123456u));
    EXPECT_EQ(bits->width, 3);
    EXPECT_EQ(bits->height, 2);
    EXPECT_EQ(bits->stride, 3);
    EXPECT_FALSE(bits->hasAlpha);
    EXPECT_EQ(bits->scale, 1.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bits->pixels[i], 0xff123456u);

    // One negative side makes the whole size invalid: both sides become -1, even the valid 10, and
    // no pixels are allocated.
    const auto invalid = DIBits::Create(Size(-5, 10), {});
    EXPECT_EQ(invalid->width, -1);
    EXPECT_EQ(invalid->height, -1);
    EXPECT_EQ(invalid->pixels, nullptr);
}

TEST(DIBits, CopiesOwnTheirPixels)
{
    const auto bits = DIBits::Create(Size(2, 2), checked_value<uint32_t>(1u));
    bits->hasAlpha = true;
    bits->scale = 2.0f;
    const DIBits shared = *bits;
    const auto clone = bits->Clone();
    // Written after both copies were made, so it shows which of them still looks at the same
    // array.
    bits->pixels[3] = 7u;
    EXPECT_EQ(shared.pixels[3], 7u) << "a value copy shares the array";
    EXPECT_EQ(clone->pixels[3], 1u);
    EXPECT_TRUE(clone->hasAlpha);
    EXPECT_EQ(clone->scale, 2.0f);
    EXPECT_EQ(clone->width, 2);

    // Copying a bitmap without pixels gives another one without pixels.
    const DIBits empty;
    EXPECT_EQ(empty.Copy().pixels, nullptr);
}

TEST(DIBits, Colorize)
{
    const auto bits = DIBits::Create(Size(3, 1), {});
    bits->pixels[0] = 0xff102030u;
    bits->pixels[1] = 0x00405060u;
    bits->pixels[2] = 0x80708090u;
    // With true, the new alpha is the pixel's alpha times the colour's, over 255: 0xff gives 0x80,
    // 0 stays 0, and 0x80 gives 128 * 128 / 255 = 64.25, cut to 0x40. The colour channels are
    // replaced outright, even where alpha is 0.
    DIBits::Colorize(bits, 0x80abcdefu, true);
    // 128 x (1/255) in single precision times 255 is exactly 128; times 128 it is 64.25.
    EXPECT_EQ(bits->pixels[0], 0x80abcdefu);
    EXPECT_EQ(bits->pixels[1], 0x00abcdefu);
    EXPECT_EQ(bits->pixels[2], 0x40abcdefu);
    // With false, each pixel keeps its own alpha, here 0x80 and 0x40 from the call before, and the
    // colour's alpha of 0 is ignored.
    DIBits::Colorize(bits, 0x00112233u, false);
    EXPECT_EQ(bits->pixels[0], 0x80112233u);
    EXPECT_EQ(bits->pixels[2], 0x40112233u);
    // A null bitmap is accepted and nothing happens.
    DIBits::Colorize(nullptr, 0xffffffffu, true);
}

TEST(DIBSection, CreateReplacesAndReleasesItsBitmap)
{
    // Later counts are taken relative to this one, so bitmaps alive elsewhere don't matter.
    const int before = Win::LiveBitmapCount();
    {
        DIBSection section;
        section.Create(Size(5, 3), 2.0f);
        ASSERT_NE(section.bitmap, nullptr);
        ASSERT_NE(section.pixels, nullptr);
        EXPECT_EQ(section.width, 5);
        EXPECT_EQ(section.height, 3);
        EXPECT_EQ(section.stride, 5);
        EXPECT_EQ(section.scale, 2.0f);
        // Index 14 is the last of the 5 x 3 pixels, so the copy below has to carry every row to
        // pass.
        section.pixels[14] = 0xff00ff00u;

        DIBSection copy;
        copy.CopyFrom(section);
        EXPECT_NE(copy.pixels, section.pixels);
        EXPECT_EQ(copy.pixels[14], 0xff00ff00u);
        EXPECT_EQ(copy.scale, 2.0f);
        EXPECT_EQ(Win::LiveBitmapCount(), before + 2);

        section.Create(Size(8, 8), 1.0f);
        EXPECT_EQ(Win::LiveBitmapCount(), before + 2) << "the former bitmap is given back";
        section.Release();
        EXPECT_EQ(section.bitmap, nullptr);
        EXPECT_EQ(section.pixels, nullptr);
        // Only the copy's bitmap is left; the end of the scope has to give that one back.
        EXPECT_EQ(Win::LiveBitmapCount(), before + 1);
    }
    EXPECT_EQ(Win::LiveBitmapCount(), before);
}

TEST(DIBSection, RefusedSectionHasNoPixelsAndDrawsNothing)
{
    DIBSection section;
    {
        // Bitmap creation is refused only within this inner scope; the check that follows runs
        // with it working again.
        Win::ScopedBitmapFailure failing;
        section.Create(Size(4, 4), 1.0f);
    }
    EXPECT_EQ(section.bitmap, nullptr);
    EXPECT_EQ(section.pixels, nullptr);
    const auto bits = DIBits::Create(Size(2, 2), checked_value<uint32_t>(0xffffffffu));
    // The target has no pixels, so the blit must return without writing anywhere.
    bits->BlitInto(Rect(0, 1, 0, 1), section, Point(0, 0), 255, {});
    DIBSection zero;
    zero.Create(Size(0, 0), 1.0f);
    EXPECT_EQ(zero.pixels, nullptr);
}

TEST(DIBits, BlitIntoClipsToBothAndTheClip)
{
    const auto bits = DIBits::Create(Size(4, 4), checked_value<uint32_t>(0xffffffffu));
    DIBSection section;
    section.Create(Size(6, 6), 1.0f);
    ASSERT_NE(section.pixels, nullptr);
    // Placed at (4, 4): only 2 x 2 of the bitmap fits.
    bits->BlitInto(Rect(0, 3, 0, 3), section, Point(4, 4), 255, {});
    // From (-1, 0) on the section, under a clip of column 0 only.
    bits->BlitInto(Rect(0, 3, 0, 3), section, Point(-1, 0), 255, checked_value<Rect>(Rect(0, 0, 0, 5)));
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            // The first blit leaves columns and rows 4 to 5. The second starts at column -1, so
            // the source's column 1 lands on column 0, the only one its clip allows, in rows 0 to
            // 3. All other pixels keep the 0 of a new section.
            const bool white = (x >= 4 && y >= 4) || (x == 0 && y <= 3);
            EXPECT_EQ(section.pixels[y * 6 + x], white ? 0xffffffffu : 0u) << x << "," << y;
        }
}

TEST(DIBits, BlitDIBSectionBlendsBySourceAlphaWhenAsked)
{
    DIBSection source;
    DIBSection target;
    source.Create(Size(2, 1), 1.0f);
    target.Create(Size(2, 1), 1.0f);
    source.pixels[0] = 0x80ffffffu;
    source.pixels[1] = 0x80ffffffu;
    target.pixels[0] = 0xff000000u;
    target.pixels[1] = 0xff000000u;
    // The flag chooses blending. Half-transparent white over opaque black gives 255 * 128 / 255 =
    // 128, hence 0xff808080. Without the flag the source pixel is copied as it is, its alpha of
    // 0x80 included.
    UI::BlitDIBSection(source, Point(0, 0), Size(1, 1), target, Point(0, 0), true, 255, {});
    UI::BlitDIBSection(source, Point(1, 0), Size(1, 1), target, Point(1, 0), false, 255, {});
    EXPECT_EQ(target.pixels[0], 0xff808080u);
    EXPECT_EQ(target.pixels[1], 0x80ffffffu);
}

}  // namespace
