/*
 * Checks nine-part stretching pixel by pixel: blocks of a stretched bitmap are compared with the
 * blocks of the source image they should come from. The fixture opens the embedded archive and
 * keeps the unstretched source for that comparison. The tests then go through plain copies,
 * enlarged sizes, missing edges, refused sizes, sharing between copies, and sources too small or
 * absent. The expected coordinates depend on the source being 12 x 12 and on its edges being
 * uniform along their length.
 */
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "ui/controls/StretchableBits.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// 12 x 12 from the archive: a bevel whose corners and edges all differ.
constexpr const char* kPanel = "UI/png/Buttons/Panel.png";
// 6 x 6 and opaque.
constexpr const char* kOpaque = "UI/png/Buttons/Pixmap/Icon.png";
// Not in the archive.
constexpr const char* kMissing = "UI/png/Buttons/Missing Panel.png";

// The stride counts pixels, not bytes. Widening y before the multiplication keeps the offset from
// overflowing 32 bits.
uint32_t At(const DIBits& bits, int32_t x, int32_t y)
{
    return bits.pixels[static_cast<std::ptrdiff_t>(y) * bits.stride + x];
}

struct Stretching : ::testing::Test {
    std::shared_ptr<DIBits> source;

    // A failed assertion in here keeps the test body from running, so the tests can use the source
    // without checking it for null.
    void SetUp() override
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        source = Image::Create(kPanel)->GetBits(1.0f);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->width, 12);
    }
    // The block of the source at (sx, sy) is the block of the result at (dx, dy).
    void ExpectBlock(const DIBits& result, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h)
    {
        // An assertion in a helper leaves just the helper: the first wrong pixel ends this block,
        // and the calling test goes on with its next one.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(At(result, dx + x, dy + y), At(*source, sx + x, sy + y)) << "at " << dx + x << ", " << dy + y;
    }
};

TEST_F(Stretching, ASourceAsLargeAsItsEdgesOrLargerIsCopiedAsItIs)
{
    struct Case {
        int left, right, top, bottom;
    };
    // The second case uses up the source exactly in both directions, 6 + 6 = 12, and the last does
    // so vertically, 2 + 10 = 12. Neither may be refused as too large.
    for (const Case& c : {Case{3, 3, 3, 3}, Case{6, 6, 6, 6}, Case{0, 0, 0, 0}, Case{5, 0, 2, 10}}) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right << " " << c.top << " " << c.bottom);
        StretchableBits bits(kPanel, c.left, c.right, c.top, c.bottom);
        EXPECT_EQ(bits.GetCurrentSize(), Size(12, 12));
        const DIBits* result = bits.GetStretchedBits();
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->width, 12);
        ASSERT_EQ(result->height, 12);
        EXPECT_NE(result, source.get()) << "a bitmap of its own";
        ExpectBlock(*result, 0, 0, 0, 0, 12, 12);
    }
}

TEST_F(Stretching, CornersStayEdgesStretchAlongTheirSideAndTheCentreBothWays)
{
    StretchableBits bits(kPanel, 3, 3, 3, 3);
    // With edges of 3, the right corners start at 30 - 3 = 27 and the bottom ones at 20 - 3 = 17.
    // The source's 6 x 6 middle has to fill the 24 x 14 left between them.
    bits.SetStretchSize(30, 20);
    const DIBits* result = bits.GetStretchedBits();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->width, 30);
    ASSERT_EQ(result->height, 20);
    EXPECT_EQ(bits.GetStretchedSize1x(), Size(30, 20));
    ExpectBlock(*result, 0, 0, 0, 0, 3, 3);
    ExpectBlock(*result, 27, 0, 9, 0, 3, 3);
    ExpectBlock(*result, 0, 17, 0, 9, 3, 3);
    ExpectBlock(*result, 27, 17, 9, 9, 3, 3);
    // The bevel's edges are the same all along, so a stretched edge repeats the source's middle.
    for (int32_t y = 3; y < 17; ++y) {
        ExpectBlock(*result, 0, y, 0, 5, 3, 1);
        ExpectBlock(*result, 27, y, 9, 5, 3, 1);
    }
    for (int32_t x = 3; x < 27; ++x) {
        ExpectBlock(*result, x, 0, 5, 0, 1, 3);
        ExpectBlock(*result, x, 17, 5, 9, 1, 3);
        ExpectBlock(*result, x, 10, 5, 5, 1, 1);
    }
}

TEST_F(Stretching, AWidthOfBothSideEdgesHasNoMiddleColumns)
{
    StretchableBits bits(kPanel, 3, 3, 3, 3);
    // 6 is 3 + 3, the smallest width these edges allow. The height stays 12, so both halves must
    // match whole source columns.
    bits.SetStretchSize(6, 12);
    const DIBits* result = bits.GetStretchedBits();
    ASSERT_EQ(result->width, 6);
    ExpectBlock(*result, 0, 0, 0, 0, 3, 12);
    ExpectBlock(*result, 3, 0, 9, 0, 3, 12);
}

TEST_F(Stretching, AZeroEdgeHasNoCornersAndAllZeroScalesTheWholeImage)
{
    // Without a left edge the top edge and centre start at the left border.
    StretchableBits noLeft(kPanel, 0, 3, 3, 3);
    // The width stays 12, so complete rows can be compared. The bottom edge starts at 30 - 3 = 27,
    // and row 15 lies in the stretched middle, which looks like source row 5.
    noLeft.SetStretchSize(12, 30);
    const DIBits* result = noLeft.GetStretchedBits();
    ExpectBlock(*result, 0, 0, 0, 0, 12, 3);
    ExpectBlock(*result, 0, 27, 0, 9, 12, 3);
    ExpectBlock(*result, 0, 15, 0, 5, 12, 1);

    StretchableBits whole(kPanel, 0, 0, 0, 0);
    whole.SetStretchSize(24, 24);
    result = whole.GetStretchedBits();
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            ASSERT_EQ(At(*result, 2 * x + 1, 2 * y + 1), At(*source, x, y)) << x << ", " << y;
}

TEST_F(Stretching, OnlyANewSizeThatCoversTheEdgesBuilds)
{
    StretchableBits bits(kPanel, 3, 3, 3, 3);
    bits.SetStretchSize(20, 20);
    // Holding this pointer keeps the first image alive, so a rebuilt image cannot land at the same
    // address and be mistaken for it.
    const std::shared_ptr<Image> built = bits.GetStretchedImage();
    bits.SetStretchSizeFromPoint(Point(20, 20));
    EXPECT_EQ(bits.GetStretchedImage(), built) << "the same size builds once";
    // One side is below 3 + 3 = 6 in each of these two calls while the other is ample. One short
    // side is enough to refuse the whole size, so 20 x 20 remains.
    bits.SetStretchSize(5, 40);
    bits.SetStretchSize(40, 5);
    EXPECT_EQ(bits.GetStretchedImage(), built) << "below the edges";
    EXPECT_EQ(bits.GetCurrentSize(), Size(20, 20));
    bits.SetStretchWidth(25);
    EXPECT_EQ(bits.GetCurrentSize(), Size(25, 20)) << "the height stays";
    EXPECT_NE(bits.GetStretchedImage(), built);

    // A copy shares both images until either builds.
    StretchableBits copy = bits;
    EXPECT_EQ(copy.GetStretchedImage(), bits.GetStretchedImage());
    EXPECT_EQ(copy.GetSourceImage(), bits.GetSourceImage());
    // Building on the copy must replace the copy's image rather than change the shared one, or the
    // original would report 30 x 30 too.
    copy.SetStretchSize(30, 30);
    EXPECT_EQ(bits.GetCurrentSize(), Size(25, 20));
}

TEST_F(Stretching, WhatCannotBeCoveredStartsTransparent)
{
    // Edges wider than the source: no build, the stretched image is the plain one.
    StretchableBits wide(kPanel, 8, 8, 3, 3);
    EXPECT_EQ(wide.GetCurrentSize(), std::nullopt);
    EXPECT_EQ(wide.GetStretchedImage()->GetName(), String(kPanel));
    // 20 covers the 16 columns of edges, so this one does build. With no earlier size to keep, the
    // height has to come from the plain image.
    wide.SetStretchWidth(20);
    EXPECT_EQ(wide.GetCurrentSize(), Size(20, 12)) << "the plain image's height";
    const DIBits* result = wide.GetStretchedBits();
    ASSERT_NE(result, nullptr);
    // Column 9 lies between the left edge, which ends before 8, and the right edge, which starts
    // at 20 - 8 = 12.
    EXPECT_EQ(At(*result, 9, 6), 0u) << "between the edges nothing was copied";

    // A source exactly as wide as its edges has no middle to stretch into a wider one.
    StretchableBits exact(kPanel, 6, 6, 3, 3);
    // The edges fill columns 0 to 5 and 14 to 19. Columns 6 to 13 have no source pixels and stay
    // transparent.
    exact.SetStretchSize(20, 12);
    result = exact.GetStretchedBits();
    EXPECT_EQ(At(*result, 9, 6), 0u);
    ExpectBlock(*result, 0, 0, 0, 0, 6, 12);
    ExpectBlock(*result, 14, 0, 6, 0, 6, 12);

    // An opaque source: what was not covered still shows what lies beneath.
    StretchableBits opaque(kOpaque, 3, 3, 3, 3);
    // The source has no alpha, yet the result needs it once it has a gap. If the result were drawn
    // as opaque, the gap would hide the fill drawn underneath.
    ASSERT_FALSE(opaque.GetSourceImage()->GetBits(1.0f)->hasAlpha);
    opaque.SetStretchSize(20, 6);
    OffscreenMemoryDrawContext dc("Beneath");
    dc.Resize(Size(20, 6), 1.0f);
    // Rect takes x1, x2, y1, y2 with both ends included, so this fills all 20 x 6 pixels.
    dc.DrawRect(Rect(0, 19, 0, 5), DrawContext::kFill, 0xFF2040A0u, 255);
    dc.DrawImage(*opaque.GetStretchedImage(), Point(0, 0), 255);
    const Native::DIBSection& drawn = *dc.GetDIBSection();
    // Column 10 is in the gap between the edges at 0 to 2 and 17 to 19, and column 1 is inside the
    // left edge. The mask drops the top byte, so just the colour is compared.
    EXPECT_EQ(drawn.pixels[2 * drawn.stride + 10] & 0xFFFFFFu, 0x2040A0u) << "between the edges";
    EXPECT_EQ(drawn.pixels[2 * drawn.stride + 1] & 0xFFFFFFu, 0xF0F0F0u) << "the left edge";

    StretchableBits missing(kMissing, 2, 2, 2, 2);
    EXPECT_EQ(missing.GetCurrentSize(), std::nullopt);
    EXPECT_EQ(missing.GetStretchedBits(), nullptr);
    // 8 x 6 covers edges of 2 on each side, so a bitmap is built even without a source, and it is
    // fully transparent.
    missing.SetStretchSize(8, 6);
    result = missing.GetStretchedBits();
    ASSERT_NE(result, nullptr);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(At(*result, x, y), 0u);
}

}  // namespace
}  // namespace UI
