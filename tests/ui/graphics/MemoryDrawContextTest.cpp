/*
 * Checks pixel sections and the memory draw context that owns one, by drawing and then reading
 * single pixels back. The first test cuts and copies parts between sections whose pixels hold
 * known values, so a result tells which source pixel it came from. The others go through a
 * context: a resize makes the section, then origin, clip and scale place the drawing calls. At
 * reads the result in device pixels, not in the logical units that the calls take.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/win/Bitmap.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace {

using UI::Point;
using UI::Rect;
using UI::Size;
using UI::Native::DIBSection;

// A section whose every pixel holds its own index.
std::unique_ptr<DIBSection> Numbered(int32_t width, int32_t height)
{
    auto section = std::make_unique<DIBSection>();
    section->Create(Size(width, height), 1.0f);
    for (int32_t i = 0; i < width * height; ++i)
        section->pixels[i] = static_cast<uint32_t>(i);
    return section;
}

TEST(DIBSectionParts, CutAndCopyClipToBothSections)
{
    const auto source = Numbered(10, 8);
    source->scale = 2.0f;
    struct Case {
        const char* what;
        Rect part;
        bool made;
        Size size;
        uint32_t first;
    };
    // Rect takes left, right, top and bottom, with both ends included: Rect(2, 4, 1, 2) is 3 by 2,
    // and its first pixel is index 1 x 10 + 2 = 12. A right edge one less than the left, as in the
    // last case, makes an empty part.
    const Case cases[] = {
        {"inside", Rect(2, 4, 1, 2), true, Size(3, 2), 12},
        {"over the right edge", Rect(8, 12, 0, 0), true, Size(2, 1), 8},
        {"over the top-left", Rect(-3, 1, -2, 0), true, Size(2, 1), 0},
        {"outside", Rect(10, 12, 0, 3), false, Size(), 0},
        {"empty", Rect(3, 2, 0, 3), false, Size(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<DIBSection> cut = DIBSection::Cut(*source, c.part);
        ASSERT_EQ(cut != nullptr, c.made);
        if (!c.made)
            continue;
        EXPECT_EQ(Size(cut->width, cut->height), c.size);
        EXPECT_EQ(cut->scale, 2.0f);
        EXPECT_EQ(cut->pixels[0], c.first);
    }

    const auto target = Numbered(4, 4);
    // Clearing sets the target's own indices to 0, so that another value must have come from the
    // copy.
    target->Clear();
    // The part's top-left lands at (-1, 2): its first column and its last row fall outside.
    EXPECT_TRUE(DIBSection::CopyRect(*source, Rect(0, 2, 0, 2), *target, Point(-1, 2)));
    EXPECT_EQ(target->pixels[2 * 4 + 0], 1u);
    EXPECT_EQ(target->pixels[2 * 4 + 1], 2u);
    // Source pixel (1, 1), index 11, lands one column to the left and two rows down, at (0, 3).
    EXPECT_EQ(target->pixels[3 * 4 + 0], 11u);
    EXPECT_EQ(target->pixels[3 * 4 + 2], 0u) << "nothing beyond the part";
    EXPECT_FALSE(DIBSection::CopyRect(*source, Rect(0, 2, 0, 2), *target, Point(4, 0)));
    DIBSection none;
    EXPECT_FALSE(DIBSection::CopyRect(none, Rect(0, 2, 0, 2), *target, Point(0, 0)));
    EXPECT_EQ(DIBSection::Cut(none, Rect(0, 2, 0, 2)), nullptr);
}

uint32_t At(const UI::BaseMemoryDrawContext& dc, int32_t x, int32_t y)
{
    const auto section = dc.GetDIBSection();
    return section->pixels[y * section->stride + x];
}

TEST(MemoryDrawContext, OperationsLandScaledInsideTheClip)
{
    UI::OffscreenMemoryDrawContext dc("Scaled");
    dc.Resize(Size(10, 5), 2.0f);
    ASSERT_NE(dc.GetDIBSection(), nullptr);
    EXPECT_EQ(dc.GetDIBSection()->width, 20);
    EXPECT_EQ(dc.GetDIBSection()->height, 10);
    constexpr uint32_t kBlack = 0xFF000000u;
    EXPECT_EQ(At(dc, 19, 9), kBlack) << "a new section is opaque black";

    dc.SetOrigin(Point(2, 1));
    dc.SetClipRect(Rect(0, 4, 0, 4));
    // The origin moves the row to x 2..11, y 1, and the clip, which the origin does not move, cuts
    // it to x 2..4. Scaled by 2 that is device columns 4..9 and rows 2..3.
    dc.FillRect(Rect(0, 9, 0, 0), UI::DrawContext::kFill, 0xFF112233u, 255);
    EXPECT_EQ(At(dc, 4, 2), 0xFF112233u) << "(2, 1) x 2";
    EXPECT_EQ(At(dc, 9, 3), 0xFF112233u) << "to the clip's right edge (4 + 1) x 2 - 1";
    EXPECT_EQ(At(dc, 10, 2), kBlack);
    EXPECT_EQ(At(dc, 3, 2), kBlack);
    EXPECT_EQ(At(dc, 4, 4), kBlack);

    dc.SetClipRect(UI::DrawContext::kUnclipped);
    dc.SetOrigin(Point(0, 0));
    dc.FillRect(Rect(0, 9, 4, 4), UI::DrawContext::kFrame, 0xFF445566u, 255);
    EXPECT_EQ(At(dc, 0, 8), 0xFF445566u);
    EXPECT_EQ(At(dc, 19, 9), 0xFF445566u);
    dc.DrawLine(Point(0, 0), Point(9, 0), 0xFF778899u, false, 255, 1.0f);
    EXPECT_EQ(At(dc, 18, 1), 0xFF778899u);
    dc.DrawLine(Point(0, 0), Point(9, 4), 0xFFFFFFFFu, true, 255, 1.0f);
    EXPECT_NE(At(dc, 10, 5), 0u) << "the antialiased diagonal passes the middle";

    const auto bits = UI::DIBits::Create(Size(2, 2), checked_value<uint32_t>(0xFFABCDEFu));
    dc.DrawDIBits(*bits, Rect(0, 1, 0, 1), Point(1, 1), 255);
    EXPECT_EQ(At(dc, 2, 2), 0xFFABCDEFu);

    // The held pointer keeps the first section alive, so a new one cannot get the same address and
    // the comparisons below stay meaningful.
    const auto held = dc.GetDIBSection();
    dc.Resize(Size(10, 5), 2.0f);
    EXPECT_EQ(dc.GetDIBSection(), held) << "the same size keeps the section";
    dc.Resize(Size(3, 3), 1.0f);
    EXPECT_NE(dc.GetDIBSection(), held) << "a holder keeps the old one";
    EXPECT_EQ(held->width, 20);
    dc.Clear();
    EXPECT_EQ(At(dc, 0, 0), 0u);
}

TEST(MemoryDrawContext, ARefusedOrEmptySectionDrawsNothing)
{
    UI::OffscreenMemoryDrawContext dc("Refused");
    {
        // The failure lasts for this scope only; the later resize to the same size has to succeed.
        Win::ScopedBitmapFailure failure;
        dc.Resize(Size(10, 10), 1.0f);
    }
    EXPECT_EQ(dc.GetDIBSection(), nullptr);
    dc.FillRect(Rect(0, 9, 0, 9), UI::DrawContext::kFill, 0xFFFFFFFFu, 255);
    dc.DrawLine(Point(0, 0), Point(9, 9), 0xFFFFFFFFu, true, 255, 1.0f);
    dc.Resize(Size(10, 10), 1.0f);
    EXPECT_NE(dc.GetDIBSection(), nullptr) << "the next resize tries again";
    dc.Resize(Size(0, 10), 1.0f);
    EXPECT_EQ(dc.GetDIBSection(), nullptr);
}

}  // namespace
