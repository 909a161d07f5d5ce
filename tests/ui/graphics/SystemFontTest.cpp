/*
 * Checks how GdiplusFont finds a face, measures text and draws it, with FreeType and real font
 * files as the reference. A font is built from a FontDescription and then asked for its face file,
 * its metrics or its pixels. The drawing tests go through Target, a bitmap filled with one known
 * colour. Rectangles include both their edges, which is why right edges are computed less one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tests/support/FontFiles.h"
#include "tests/support/ScopedMachineStore.h"
#include "ui/graphics/FreeTypeFont.h"
#include "ui/graphics/SystemFont.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

constexpr uint32_t kBlack = 0xff000000;

struct Target {
    Target(int32_t w, int32_t h)
    {
        section.Create(Size(w, h), 1);
        // Ink is counted as difference from this fill, so a pixel drawn in opaque black would go
        // unseen; the tests draw in white.
        std::fill(section.pixels, section.pixels + w * h, kBlack);
    }
    int64_t Inked() const
    {
        return section.width * section.height - std::count(section.pixels, section.pixels + Count(), kBlack);
    }
    int32_t Count() const { return section.width * section.height; }
    // The leftmost column with ink; -1 when none.
    int32_t FirstInkColumn() const
    {
        for (int32_t x = 0; x < section.width; ++x)
            for (int32_t y = 0; y < section.height; ++y)
                if (section.pixels[y * section.stride + x] != kBlack)
                    return x;
        return -1;
    }
    Native::DIBSection section;
};

// Nothing comes of drawing the text at the point over the whole target.
void ExpectDrawsNothing(GdiplusFont& font, Point at)
{
    Target target(100, 40);
    EXPECT_TRUE(
        font.DrawText(at, "Level", 0xffffffff, 255, target.section.Bounds(), target.section, 0, 0, Rect()).IsEmpty());
    EXPECT_EQ(target.Inked(), 0);
}

TEST(SystemFontTest, MeasuredBoundsRoundUpLessOne)
{
    // The expected values fit left edge plus width, rounded up, less one and never below zero: 0.4
    // + 9.9 = 10.3 rounds up to 11 and gives 10, while -3 + 1 = -2 would give -3 and is held at 0.
    EXPECT_EQ(GdiplusFont::BoundsWidth(0.4f, 9.9f), 10);
    EXPECT_EQ(GdiplusFont::BoundsWidth(0, 10), 9);
    EXPECT_EQ(GdiplusFont::BoundsWidth(0, 0), 0);
    EXPECT_EQ(GdiplusFont::BoundsWidth(-3, 1), 0);
}

TEST(SystemFontTest, WindowsFamiliesFindTheirStandInsWithTheStyle)
{
    struct Case {
        const char* family;
        bool bold;
        const char* file;
    };
    const Case cases[] = {{"Arial", false, TestSupport::kLiberationSansFile},
                          {"arial", true, TestSupport::kLiberationSansBoldFile},
                          {"MS Shell Dlg", false, TestSupport::kLiberationSansFile},
                          {"Arial Unicode MS", false, TestSupport::kDejaVuSansFile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        FontDescription description(c.family, 12);
        description.bold = c.bold;
        GdiplusFont font(description, false);
        ASSERT_TRUE(font.HasFont());
        EXPECT_EQ(font.GetFaceFile(), c.file);
    }

    // The metrics from the face's ascender, descender and units per em, one more each.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, TestSupport::kLiberationSansFile, 0, &face), 0);
    FontDescription description("Arial", 13);
    GdiplusFont font(description, false);
    // The size counts as pixels per em: an ascender of 1854 in 2048 units would give 1854 * 13 /
    // 2048 = 11.77, rounded up to 12, plus one, so 13. The descender is negative below the
    // baseline, hence the sign change on the next line.
    const int32_t ascent = static_cast<int32_t>(std::ceil(face->ascender * 13.0 / face->units_per_EM)) + 1;
    const int32_t descent = static_cast<int32_t>(std::ceil(-face->descender * 13.0 / face->units_per_EM)) + 1;
    EXPECT_EQ(font.GetAscent(), ascent);
    EXPECT_EQ(font.GetDescent(), descent);
    EXPECT_EQ(font.GetHeight(), ascent + descent);
    // The face goes first because FT_Done_FreeType also destroys the faces still open in the
    // library.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(SystemFontTest, AFontFileServesOnlyWhenItsFamilyMatches)
{
    FontDescription dejaVu(" dejavu   SANS ", 12);
    dejaVu.fontFile = TestSupport::kDejaVuSansFile;
    EXPECT_EQ(GdiplusFont(dejaVu, false).GetFaceFile(), "");  // the asked family is not trimmed
    dejaVu.family = "DejaVu Sans";
    EXPECT_EQ(GdiplusFont(dejaVu, false).GetFaceFile(), TestSupport::kDejaVuSansFile);
    FontDescription arial("Arial", 12);
    // The file opens but belongs to another family, so it is passed over and the family name
    // decides, as it does below for a path that can't be opened.
    arial.fontFile = TestSupport::kDejaVuSansFile;
    EXPECT_EQ(GdiplusFont(arial, false).GetFaceFile(), TestSupport::kLiberationSansFile);
    FontDescription broken("Arial", 12);
    broken.fontFile = "/nonexistent/font.ttf";
    EXPECT_EQ(GdiplusFont(broken, false).GetFaceFile(), TestSupport::kLiberationSansFile);
}

TEST(SystemFontTest, AnUnknownFamilyMeasuresTenAndDrawsNothing)
{
    FontDescription description("No Such Family At All", 12);
    GdiplusFont font(description, false);
    EXPECT_FALSE(font.HasFont());
    EXPECT_EQ(font.GetHeight(), 1);
    EXPECT_EQ(font.MeasureString(u"Anything"), 10);
    ExpectDrawsNothing(font, Point(0, 0));
}

TEST(SystemFontTest, ARefusedSizeFallsBackToTwelvePoints)
{
    // NaN has its own case because every ordered comparison with it is false, so a plain test for
    // size <= 0 would let it through.
    for (float size : {0.0f, -4.0f, std::numeric_limits<float>::quiet_NaN()}) {
        FontDescription description("Arial", size);
        description.bold = true;
        GdiplusFont font(description, false);
        EXPECT_TRUE(font.HasFont());
        // The constructor writes the replacement size back into the caller's description, so the
        // description must not be taken as unchanged afterwards.
        EXPECT_EQ(description.size, 12);
        EXPECT_EQ(font.GetFaceFile(), TestSupport::kLiberationSansFile);  // regular
        EXPECT_GT(font.MeasureString(u"Hi"), 5);
    }
}

TEST(SystemFontTest, DrawsFromTheVisiblePartsEdgeOneRowDown)
{
    FontDescription description("Arial", 12);
    description.antialias = 1;
    GdiplusFont font(description, true);
    ASSERT_TRUE(font.HasFont());
    const int32_t width = font.MeasureString(u"Level");
    // The clipping check below relies on this: text placed at 4 with a clip from 10 loses 6
    // columns, and a width of at least 21 leaves columns 10 to 24 or more to compare.
    EXPECT_GT(width, 20);
    EXPECT_EQ(font.MeasureString(u""), 0);

    // Centred in a layout box.
    Target centred(100, 40);
    const Rect layout(0, 99, 0, 19);
    const Rect placed = PlaceTextRect(width, font.GetHeight(), Point(0, 0), 1, 1, layout, 1);
    const Rect drawn =
        font.DrawText(Point(0, 0), "Level", 0xffffffff, 255, centred.section.Bounds(), centred.section, 1, 1, layout);
    EXPECT_EQ(drawn, Rect(placed.x1, placed.x2, placed.y1 + 1, placed.y2 + 1));
    EXPECT_GT(centred.Inked(), 20);

    // Clipped on the left, the text starts at the clip's edge.
    Target unclipped(100, 40);
    font.DrawText(Point(10, 5), "Level", 0xffffffff, 255, unclipped.section.Bounds(), unclipped.section, 0, 0, Rect());
    Target clipped(100, 40);
    const Rect clip(10, 99, 0, 39);
    const Rect result = font.DrawText(Point(4, 5), "Level", 0xffffffff, 255, clip, clipped.section, 0, 0, Rect());
    EXPECT_EQ(result.x1, 10);
    // The right edge is still that of text placed at 4. The glyphs start at 10 instead, so the
    // visible box is narrower than the text and the comparison must stop at result.x2.
    EXPECT_EQ(result.x2, 4 + width - 1);
    EXPECT_EQ(clipped.FirstInkColumn(), unclipped.FirstInkColumn());
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 10; x <= result.x2; ++x)
            ASSERT_EQ(clipped.section.pixels[y * 100 + x], unclipped.section.pixels[y * 100 + x]) << x << "," << y;
    // Nothing visible: nothing drawn.
    ExpectDrawsNothing(font, Point(200, 5));
}

TEST(SystemFontTest, OnlyTheFirstFontStartsTheTextServices)
{
    // The count is compared with its value before the fonts, since other tests in the same process
    // may have raised it.
    const int32_t starts = GdiplusFont::StartCount();
    FontDescription description("Arial", 12);
    GdiplusFont first(description, true);
    GdiplusFont second(description, false);
    EXPECT_EQ(GdiplusFont::StartCount(), starts + 1);
}

}  // namespace
}  // namespace UI
