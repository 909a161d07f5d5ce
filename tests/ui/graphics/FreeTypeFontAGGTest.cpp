/*
 * Checks FreeTypeFontAGG by measuring and drawing short runs, then comparing widths, ink and gamma
 * with FreeType's outline figures, with a formula written out, or with other runs. The fixture's
 * Draw builds a font on the shared canvas, applies its scale and draws on a black bitmap; InkOf
 * and InkBands turn the pixels into bounds, a sum and rows. Some tests use the font or its
 * renderer directly. The fallback lookup is set by a free function, not on a font, so the fixture
 * clears it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <ft2build.h>
#include FT_OUTLINE_H

#include "tests/support/FontFiles.h"
#include "tests/support/PixelMemory.h"
#include "tests/support/ScopedMachineStore.h"
#include "ui/canvas/Canvas.h"
#include "ui/graphics/FreeTypeFontAGG.h"

namespace UI {
namespace {

using TestSupport::PixelMemory;

constexpr uint32_t kBlack = 0xff000000;

FontDescription AGGSans(float size)
{
    FontDescription description("Arial", size);
    description.fontFile = TestSupport::kLiberationSansFile;
    description.renderMode = 2;
    return description;
}

// The columns and rows that hold ink.
struct Ink {
    // The starting bounds lie outside the bitmaps used here, so the first inked pixel sets all
    // four through min and max. Without ink, left stays above right and sum stays 0.
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int64_t sum = 0;
};

// Green stands for coverage because Draw uses a grey, whose channels are equal. A fully covered
// pixel of 0xff404040 on black adds 64 to the sum.
Ink InkOf(const PixelMemory& memory)
{
    Ink ink;
    for (int32_t y = 0; y < memory.height; ++y)
        for (int32_t x = 0; x < memory.width; ++x)
            if (const uint32_t green = (memory.at(x, y) >> 8) & 0xff; green != 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.sum += green;
            }
    return ink;
}

// Rows with ink, as runs [first, last].
std::vector<std::pair<int32_t, int32_t>> InkBands(const PixelMemory& memory)
{
    std::vector<std::pair<int32_t, int32_t>> bands;
    for (int32_t y = 0; y < memory.height; ++y) {
        bool inked = false;
        for (int32_t x = 0; x < memory.width && !inked; ++x)
            inked = (memory.at(x, y) & 0xffffff) != 0;
        // A row directly below the last band extends it, otherwise it opens a new one: ink in rows
        // 3, 4 and 9 gives {3, 4} and {9, 9}.
        if (inked && !bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else if (inked)
            bands.emplace_back(y, y);
    }
    return bands;
}

class FreeTypeFontAGGTest : public ::testing::Test {
protected:
    // The tests' lookups capture fonts local to the test body by reference. Those are gone when
    // the fixture is destroyed, so the lookup must not stay set for the next test.
    ~FreeTypeFontAGGTest() override { SetFallbackRendererLookup(nullptr); }

    // The colour has no contrast to the black: the gamma stays 1 whatever the emboldening.
    PixelMemory Draw(FontDescription description, const String& text, int32_t w = 120, int32_t h = 80)
    {
        FreeTypeFontAGG font(&canvas_, description);
        EXPECT_TRUE(font.IsValid());
        PixelMemory memory(w, h, kBlack);
        std::vector<FreeTypeFont::GlyphEntry> entries;
        font.ApplyScale();
        // Rect takes left, right, top and bottom with inclusive ends, so the whole bitmap is 0 to
        // w - 1 and 0 to h - 1.
        font.DrawRun(Point(10, 5), text, 0xff404040, 255, Rect(0, w - 1, 0, h - 1), Size(w, h), w, memory.data(), 0, 0,
                     Rect(), entries);
        return memory;
    }

    TestSupport::ScopedMachineStore machine_;
    Canvas canvas_{"UI/Layout"};
};

TEST_F(FreeTypeFontAGGTest, OutlinesKeepTheirWidthAndStretchWithTheSpacingFactor)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, TestSupport::kLiberationSansFile, 0, &face), 0);
    // The size is in 1/64 point, and at 72 dpi a point is a pixel, so this is 24 pixels. The
    // outline box is in 1/64 pixel too, hence the division below.
    FT_Set_Char_Size(face, 0, 24 * 64, 72, 72);
    FT_Load_Char(face, 'H', FT_LOAD_NO_HINTING);
    FT_BBox box{};
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const double trueWidth = static_cast<double>(box.xMax - box.xMin) / 64;
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    const Ink plain = InkOf(Draw(AGGSans(24), "H"));
    EXPECT_NEAR(plain.right - plain.left + 1, trueWidth, 2);
    // The ink starts where the run is placed.
    EXPECT_NEAR(plain.left, 10 + box.xMin / 64.0, 1.5);

    // The spacing factor adds 0.4 x pixels between glyphs, the letter spacing its pixels.
    auto measure = [&](float spacingFactor, float letterSpacing) {
        FontDescription description = AGGSans(24);
        description.spacingFactor = spacingFactor;
        description.letterSpacing = letterSpacing;
        FreeTypeFontAGG font(&canvas_, description);
        std::vector<FreeTypeFont::GlyphEntry> entries;
        return font.MeasureRun(u"HHH", entries);
    };
    // Three glyphs have two gaps: the factor adds 2 x 0.4 x 24 = 19.2 pixels, the letter spacing 2
    // x 3 = 6. The tolerance covers rounding to whole pixels.
    EXPECT_NEAR(measure(1, 0) - measure(0, 0), 2 * 0.4 * 24, 1);
    EXPECT_NEAR(measure(0, 3) - measure(0, 0), 2 * 3, 1);
}

TEST_F(FreeTypeFontAGGTest, ALineFeedStartsALineBelowAndTheWidestLineIsTheWidth)
{
    FontDescription description = AGGSans(24);
    FreeTypeFontAGG font(&canvas_, description);
    ASSERT_TRUE(font.IsValid());
    font.ApplyScale();
    std::vector<FreeTypeFont::GlyphEntry> entries;
    const int32_t cdef = font.MeasureRun(u"cdef", entries);
    EXPECT_GT(cdef, font.MeasureRun(u"ab", entries));
    EXPECT_EQ(font.MeasureRun(u"ab\ncdef", entries), cdef);
    EXPECT_EQ(font.MeasureRun(u"cdef\nab", entries), cdef);
    EXPECT_EQ(font.MeasureRun(u"", entries), 0);

    // Placement clips a run to one line; the renderer itself draws every line.
    PixelMemory memory(60, 80, kBlack);
    // The first baseline is 20, so the second falls on 50, inside the 80 rows. The letter x has no
    // descender and one unbroken body, so each line leaves one band.
    font.GetRenderer()->Draw(u"x\nx", 5, 20, 0xffffffff, 1, Size(60, 80), 60, memory.data(), Rect(0, 59, 0, 79));
    const auto bands = InkBands(memory);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[1].first - bands[0].first, 30);  // 1.25 x 24 pixels
    EXPECT_EQ(bands[1].second - bands[0].second, 30);
    EXPECT_EQ(bands[0].second, 19);  // the ink sits on the baseline
}

TEST_F(FreeTypeFontAGGTest, NegativeEmboldeningThickensOnlyFallbackGlyphs)
{
    FontDescription symbols("Arial Unicode MS", 12);
    symbols.fontFile = TestSupport::kDejaVuSansFile;
    FreeTypeFont fallback(&canvas_, symbols);
    ASSERT_TRUE(fallback.IsValid());
    SetFallbackRendererLookup([&](Canvas&, int32_t index) { return index == 0 ? &fallback : nullptr; });

    auto drawn = [&](float emboldening, const char* text) {
        FontDescription description = AGGSans(24);
        description.emboldening = emboldening;
        return Draw(description, text).pixels;
    };
    const char* const snowman = "\xE2\x98\x83";
    // The face's own glyphs ignore a negative value, and 0.005 is too small to change either kind
    // of glyph.
    EXPECT_EQ(drawn(-0.5f, "o"), drawn(0, "o"));
    EXPECT_EQ(drawn(0.005f, "o"), drawn(0, "o"));
    EXPECT_EQ(drawn(0.005f, snowman), drawn(0, snowman));
    EXPECT_NE(drawn(0.5f, "o"), drawn(0, "o"));

    auto inkOf = [&](float emboldening, const char* text) {
        FontDescription description = AGGSans(24);
        description.emboldening = emboldening;
        return InkOf(Draw(description, text));
    };
    const Ink thin = inkOf(0, snowman);
    EXPECT_GT(thin.sum, 0);
    // On a fallback glyph the sign does not matter, just the size: -0.5 and 0.5 give the same ink,
    // and more of it than 0 does.
    EXPECT_GT(inkOf(-0.5f, snowman).sum, thin.sum);
    EXPECT_EQ(inkOf(-0.5f, snowman).sum, inkOf(0.5f, snowman).sum);
}

TEST_F(FreeTypeFontAGGTest, FacesOfOneCollectionStayApartInTheEngine)
{
    FontDescription proportional("Noto Sans CJK KR", 12);
    proportional.fontFile = TestSupport::kNotoSansCJKFile;
    proportional.faceIndex = 1;
    FreeTypeFont fallback(&canvas_, proportional);
    ASSERT_TRUE(fallback.IsValid());
    FontDescription mono("Noto Sans Mono CJK KR", 12);
    mono.fontFile = TestSupport::kNotoSansCJKFile;
    mono.faceIndex = 6;
    mono.renderMode = 2;
    auto measure = [&] {
        FreeTypeFontAGG font(&canvas_, mono);
        std::vector<FreeTypeFont::GlyphEntry> entries;
        return font.MeasureRun(u"iiii", entries);
    };
    const int32_t alone = measure();
    // The fallback face of the same file is opened first; the own face is still the monospaced one.
    SetFallbackRendererLookup([&](Canvas&, int32_t index) { return index == 0 ? &fallback : nullptr; });
    EXPECT_EQ(measure(), alone);
    FontDescription narrow = proportional;
    narrow.renderMode = 2;
    FreeTypeFontAGG proportionalFont(&canvas_, narrow);
    std::vector<FreeTypeFont::GlyphEntry> entries;
    // A proportional i is narrower than the fixed cell, so equal widths would mean that both fonts
    // had got the same face.
    EXPECT_LT(proportionalFont.MeasureRun(u"iiii", entries), alone);
}

TEST_F(FreeTypeFontAGGTest, GammaFollowsSizeAndEmboldening)
{
    FontDescription description = AGGSans(12);
    FreeTypeFontAGG font(&canvas_, description);
    ASSERT_TRUE(font.IsValid());
    const double root = std::sqrt(191.0 / 255);
    // At size 12 the divisor is (12 / 10) squared: 1 - 0.8655 x 0.3 / 1.44 is about 0.820, and the
    // opposite contrast mirrors it to about 1.180. At size 5 the divisor is 1, not 0.25, which
    // gives about 0.740.
    EXPECT_FLOAT_EQ(font.TextGamma(191), static_cast<float>(1 - root * 0.3 / (1.2 * 1.2)));
    EXPECT_FLOAT_EQ(font.TextGamma(-191), static_cast<float>(1 + root * 0.3 / (1.2 * 1.2)));
    FontDescription small = AGGSans(5);
    FreeTypeFontAGG smallFont(&canvas_, small);
    EXPECT_FLOAT_EQ(smallFont.TextGamma(191), static_cast<float>(1 - root * 0.3));

    // The table of the last draw.
    PixelMemory memory(40, 20, kBlack);
    std::vector<FreeTypeFont::GlyphEntry> entries;
    font.ApplyScale();
    font.DrawRun(Point(0, 0), "ab", 0xffffffff, 255, Rect(0, 39, 0, 19), Size(40, 20), 40, memory.data(), 0, 0, Rect(),
                 entries);
    // White is 255 and a black background counts as 64, so the contrast is 191. With gamma near
    // 0.820 entry 128 becomes 145, while 0 and 255 map to themselves.
    const float gamma = font.TextGamma(255 - 64);
    const auto& table = font.GetRenderer()->GetGammaTable();
    for (int32_t i : {0, 1, 64, 128, 200, 255})
        EXPECT_EQ(table[static_cast<std::size_t>(i)],
                  static_cast<int32_t>(std::floor(std::pow(i / 255.0, static_cast<double>(gamma)) * 255 + 0.5)));
}

TEST_F(FreeTypeFontAGGTest, MetricsAreAtScaleOneWhileTheFaceFollowsTheScale)
{
    FontDescription description = AGGSans(12);
    FreeTypeFontAGG font(&canvas_, description);
    ASSERT_TRUE(font.IsValid());
    const float ascent = font.GetAscent();
    EXPECT_GT(ascent, 8);
    EXPECT_FLOAT_EQ(font.GetHeight(), font.GetAscent() + font.GetDescent());
    std::vector<FreeTypeFont::GlyphEntry> entries;
    const int32_t width = font.MeasureRun(u"Width", entries);
    font.SetScale(2);
    // SetScale is followed by ApplyScale before anything is read. The metrics stay those of size
    // 12, while the renderer's pixel size becomes 12 x 2 = 24 and measured widths double.
    font.ApplyScale();
    EXPECT_NEAR(font.GetAscent(), ascent, 0.6);
    EXPECT_EQ(font.GetRenderer()->GetPixelSize(), 24);
    EXPECT_NEAR(font.MeasureRun(u"Width", entries), 2 * width, 2);
}

}  // namespace
}  // namespace UI
