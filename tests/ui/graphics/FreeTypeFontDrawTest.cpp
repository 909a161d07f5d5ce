/*
 * Checks how FreeTypeFont places, mixes, underlines, caches and clips a run of text. The Draw
 * helper applies the scale before DrawRun, and the tests judge the pixels or the returned
 * rectangle. ReferenceGlyph renders the same character with FreeType directly, so coverage can be
 * compared pixel by pixel, and GammaProbe records the contrast handed to TextGamma. The caching
 * test goes through DrawText instead, with windows registered on the canvas. The fixture clears
 * the fallback lookup, which is set by a free function and not on a font.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <ft2build.h>
#include FT_OUTLINE_H

#include "tests/support/FontFiles.h"
#include "tests/support/PixelMemory.h"
#include "tests/support/ScopedMachineStore.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Window.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/FreeTypeFont.h"
#include "ui/graphics/PixelOps.h"
#include "ui/graphics/RenderedTextCache.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

using TestSupport::PixelMemory;

constexpr uint32_t kBlack = 0xff000000;
// On black (whose average counts as 64) this grey has no contrast: the gamma is exactly 1.
constexpr uint32_t kNeutralGrey = 0xff404040;

FontDescription SansAt(float size, int32_t antialias = 0, int32_t renderMode = 0)
{
    FontDescription description("Arial", size);
    description.fontFile = TestSupport::kLiberationSansFile;
    description.antialias = antialias;
    description.renderMode = renderMode;
    return description;
}

// Returns the rectangle where the run was placed. It is not cut to the clip, and it is empty when
// nothing of the run is visible.
Rect Draw(FreeTypeFont& font, PixelMemory& memory, const String& text, uint32_t colour, Rect clip, Point at = {})
{
    std::vector<FreeTypeFont::GlyphEntry> entries;
    font.ApplyScale();
    return font.DrawRun(at, text, colour, 255, clip, Size(memory.width, memory.height), memory.width, memory.data(), 0,
                        0, Rect(), entries);
}

Rect Whole(const PixelMemory& memory)
{
    return Rect(0, memory.width - 1, 0, memory.height - 1);
}

// Records the contrast the background gave.
class GammaProbe : public FreeTypeFont {
public:
    using FreeTypeFont::FreeTypeFont;
    float TextGamma(int32_t contrast) override
    {
        contrasts.push_back(contrast);
        return FreeTypeFont::TextGamma(contrast);
    }
    // Keeps size and ascent and recomputes the height, so ascent plus descent still equals the
    // height.
    void SetDescent(float descent) { SetMetrics(GetSize(), GetAscent(), descent, GetAscent() + descent); }
    std::vector<int32_t> contrasts;
};

// FreeType's own rendering of one character of a face, placed as the renderer places a run that
// starts at (0, 0): the anti-aliased and the monochrome coverage, 0 to 255, by pixel.
struct ReferenceGlyph {
    ReferenceGlyph(const char* file, float size, FT_Int32 loadFlags, char16_t c, int32_t w, int32_t h)
        : smooth(static_cast<std::size_t>(w * h), 0), mono(static_cast<std::size_t>(w * h), 0),
          inMono(static_cast<std::size_t>(w * h), false), width(w)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, file, 0, &face);
        FT_Set_Char_Size(face, 0, std::lround(size * 64), 72, 72);
        // Adding 63 before the floor rounds the 26.6 ascender up to a whole pixel: 704 gives 11,
        // 705 gives 12.
        const auto baseline = static_cast<int32_t>(std::floor((face->size->metrics.ascender + 63) / 64.0));
        for (FT_Render_Mode mode : {FT_RENDER_MODE_NORMAL, FT_RENDER_MODE_MONO}) {
            // The glyph is loaded anew for each mode because FT_Render_Glyph replaces the slot's
            // outline with a bitmap, and the box must come from the outline.
            FT_Load_Char(face, c, loadFlags);
            FT_Glyph glyph = nullptr;
            FT_Get_Glyph(face->glyph, &glyph);
            FT_BBox box{};
            FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_UNSCALED, &box);
            FT_Done_Glyph(glyph);
            FT_Render_Glyph(face->glyph, mode);
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // Masking with -64 floors the left edge to a whole pixel, and subtracting it moves the
            // first ink to the run's start. An xMin of 70 becomes 64, one pixel, so the bitmap
            // goes one column left of its bearing.
            const int32_t left = -static_cast<int32_t>((box.xMin & -64) >> 6) + face->glyph->bitmap_left;
            const int32_t top = baseline - face->glyph->bitmap_top;
            for (uint32_t r = 0; r < bitmap.rows; ++r)
                for (uint32_t col = 0; col < bitmap.width; ++col) {
                    const int32_t x = left + static_cast<int32_t>(col);
                    const int32_t y = top + static_cast<int32_t>(r);
                    if (x < 0 || y < 0 || x >= w || y >= h)
                        continue;
                    const unsigned char* row = bitmap.buffer + r * bitmap.pitch;
                    const std::size_t at = static_cast<std::size_t>(y * w + x);
                    if (mode == FT_RENDER_MODE_NORMAL) {
                        smooth[at] = row[col];
                    } else {
                        // Monochrome rows hold eight pixels a byte, highest bit first: column 10
                        // is byte 1, shifted right by 5.
                        mono[at] = (row[col >> 3] >> (7 - (col & 7))) & 1 ? 255 : 0;
                        // Marks the monochrome bitmap's whole box, blank pixels included. The test
                        // expects black outside it, even where the smooth rendering has coverage.
                        inMono[at] = true;
                    }
                }
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<int32_t> smooth;
    std::vector<int32_t> mono;
    std::vector<bool> inMono;
    int32_t width;
};

class FreeTypeFontDrawTest : public ::testing::Test {
protected:
    // A lookup may hold references to a test's local fonts, so it must not outlive the test.
    ~FreeTypeFontDrawTest() override { SetFallbackRendererLookup(nullptr); }

    TestSupport::ScopedMachineStore machine_;
    Canvas canvas_{"UI/Layout"};
};

TEST(PlaceTextRectTest, AlignsToThePointOrCentresInTheLayout)
{
    struct Case {
        int32_t hAlign, vAlign;
        Rect layout;
        int32_t roundedScale;
        Rect expected;
    };
    const Point at(100, 50);
    const Rect none;
    const Rect box(0, 99, 0, 19);
    // The text is 10 by 13. Alignment 2 takes the whole size off the point: 100 - 10 = 90 and 50 -
    // 13 = 37. The box counts from the point, so x is 100 + (100 - 10) / 2 = 145 and y is 50 + (20
    // - 13) / 2 = 53 at scale 2, 54 at scale 1.
    const Case cases[] = {
        {0, 0, none, 1, Rect(100, 109, 50, 62)},
        {1, 1, none, 1, Rect(95, 104, 44, 56)},  // -(10 + 1) / 2 and -(13 / 2)
        {2, 2, none, 1, Rect(90, 99, 37, 49)},
        // A valid layout centres inside it, ignoring the point; at scale 1 one row lower.
        {1, 1, box, 1, Rect(145, 154, 54, 66)},
        {1, 1, box, 2, Rect(145, 154, 53, 65)},
        // Only centring reads the layout.
        {0, 2, box, 1, Rect(100, 109, 37, 49)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hAlign << "," << c.vAlign << " scale " << c.roundedScale);
        EXPECT_EQ(PlaceTextRect(10, 13, at, c.hAlign, c.vAlign, c.layout, c.roundedScale), c.expected);
    }
    // A text of height 13 centred in rows 0 to 19 starts 4 rows below the point.
    EXPECT_EQ(PlaceTextRect(10, 13, Point(0, 7), 1, 1, Rect(0, 99, 0, 19), 1).y1, 7 + 4);
}

TEST(FontDescriptionTest, TheHashFollowsWhatChangesThePixelsOnly)
{
    // The hash goes into the key of the rendered text cache, as the caching test shows, so
    // descriptions with one hash can share cached strings. A field that alters the pixels must
    // therefore change it.
    const FontDescription base = SansAt(12);
    EXPECT_EQ(base.Hash(), SansAt(12).Hash());
    FontDescription kerning = base;
    kerning.kerning = false;
    kerning.fallbackFamily = "Arial Unicode MS";
    EXPECT_EQ(kerning.Hash(), base.Hash());
    FontDescription other[5] = {base, base, base, base, base};
    other[0].size = 13;
    other[1].underline = true;
    other[2].faceIndex = 0;  // set differs from unset
    other[3].renderMode = 1;
    other[4].family = "Arial ";
    for (const FontDescription& description : other)
        EXPECT_NE(description.Hash(), base.Hash());
}

TEST_F(FreeTypeFontDrawTest, CoverageMixesMonochromeAndAntiAliasedBySizeAndMode)
{
    struct Case {
        int32_t antialias, renderMode;
        float size, mix;
    };
    // Without antialiasing the mix is 0, pure monochrome; modes 1 and 3 give 1, pure smooth. In
    // mode 0 the three sizes lie on 0.1 + 0.05 x size, so 12 gives 0.7.
    const Case cases[] = {{0, 0, 12, 0},    {1, 1, 12, 1},    {1, 3, 12, 1},
                          {1, 0, 12, 0.7f}, {1, 0, 10, 0.6f}, {1, 0, 16, 0.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.antialias << " mode " << c.renderMode << " at " << c.size);
        FontDescription description = SansAt(c.size, c.antialias, c.renderMode);
        FreeTypeFont font(&canvas_, description);
        ASSERT_TRUE(font.IsValid());
        EXPECT_FLOAT_EQ(font.MixFactor(), c.mix);
        PixelMemory memory(24, 24, kBlack);
        const Rect placed = Draw(font, memory, "g", kNeutralGrey, Whole(memory));
        ASSERT_FALSE(placed.IsEmpty());
        const int32_t w = static_cast<int32_t>(placed.Width());
        const int32_t h = static_cast<int32_t>(placed.Height());
        // The reference takes the font's load flags, so both are hinted alike, and the placed
        // size, so their pixels line up from (0, 0).
        const ReferenceGlyph reference(TestSupport::kLiberationSansFile, c.size, font.GetLoadFlags(), u'g', w, h);
        int32_t inked = 0;
        for (int32_t y = 0; y < memory.height; ++y)
            for (int32_t x = 0; x < memory.width; ++x) {
                uint32_t expected = kBlack;
                if (x < w && y < h && reference.inMono[static_cast<std::size_t>(y * w + x)]) {
                    const float m = static_cast<float>(reference.mono[static_cast<std::size_t>(y * w + x)]);
                    const float g = static_cast<float>(reference.smooth[static_cast<std::size_t>(y * w + x)]);
                    // The mix runs from monochrome to smooth: with 0.6, mono 255 and smooth 100
                    // give 0.6 x (100 - 255) + 255 = 162. The neutral grey keeps gamma at 1, so no
                    // table bends this value.
                    const auto a = static_cast<uint32_t>(std::lround((c.mix * (g - m) + m) / 255.0f * 255.0f));
                    expected = CompositePixelCoverage(kBlack, (kNeutralGrey & 0xffffff) | a << 24, 1);
                }
                inked += expected != kBlack ? 1 : 0;
                ASSERT_EQ(memory.at(x, y), expected) << x << "," << y;
            }
        EXPECT_GT(inked, 10);
    }
}

TEST_F(FreeTypeFontDrawTest, TheBackgroundSetsTheGamma)
{
    FontDescription description = SansAt(12, 1, 1);
    GammaProbe font(&canvas_, description);
    PixelMemory black(30, 20, kBlack);
    Draw(font, black, "Hi", 0xffffffff, Whole(black));
    PixelMemory white(30, 20, 0xffffffff);
    Draw(font, white, "Hi", kBlack, Whole(white));
    // Green weighs three, red two and blue one; the average of a grey is the grey.
    PixelMemory grey(30, 20, 0xff808080);
    Draw(font, grey, "Hi", 0xff00ff00, Whole(grey));
    // Two glyphs leave one entry, so the gamma is chosen once per run. The black background counts
    // as 64 and white as 255; pure green text counts as 255, not as the weighted half. The calls
    // below would add entries, so the list is compared first.
    ASSERT_EQ(font.contrasts, (std::vector<int32_t>{255 - 64, -255, 255 - 128}));
    EXPECT_FLOAT_EQ(font.TextGamma(191), 1 - 191 * 0.3f / 255);
    EXPECT_GT(font.TextGamma(-255), 1);
}

TEST_F(FreeTypeFontDrawTest, TheUnderlineLiesBelowTheBaselineInsideTheVisiblePart)
{
    FontDescription plain = SansAt(12);
    FontDescription underlined = plain;
    underlined.underline = true;
    GammaProbe font(&canvas_, underlined);
    FreeTypeFont reference(&canvas_, plain);
    // The first expectation rests on this: from a descent of 1 the line has a row below the
    // baseline. With 0.5 it moves up to the baseline row.
    ASSERT_GE(font.GetDescent(), 1);
    const int32_t baseline = static_cast<int32_t>(std::floor(font.GetAscent()));

    // The rows that differ from the same text without the underline.
    auto underlineRows = [&](Rect clip) {
        PixelMemory with(40, 20, kBlack);
        PixelMemory without(40, 20, kBlack);
        Draw(font, with, "ox", 0xffffffff, clip);
        Draw(reference, without, "ox", 0xffffffff, clip);
        std::vector<int32_t> rows;
        for (int32_t y = 0; y < with.height; ++y)
            for (int32_t x = 0; x < with.width; ++x)
                if (with.at(x, y) != without.at(x, y)) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    EXPECT_EQ(underlineRows(Rect(0, 39, 0, 19)), std::vector<int32_t>{baseline + 1});
    EXPECT_TRUE(underlineRows(Rect(0, 39, 0, baseline)).empty());
    font.SetDescent(0.5f);
    EXPECT_EQ(underlineRows(Rect(0, 39, 0, 19)), std::vector<int32_t>{baseline});
}

TEST_F(FreeTypeFontDrawTest, TextCachingWindowsDrawFromCachedStrings)
{
    FontDescription description = SansAt(12, 1, 1);
    FreeTypeFont font(&canvas_, description);
    Native::DIBSection target;
    target.Create(Size(60, 20), 1);
    std::fill(target.pixels, target.pixels + 60 * 20, kBlack);
    const Rect clip = target.Bounds();

    // No caching window paints: drawn straight, the rectangle returned.
    EXPECT_FALSE(font.DrawText(Point(2, 1), "Band", 0xffffffff, 255, clip, target, 0, 0, Rect()).IsEmpty());

    Window dialog(nullptr, nullptr, "Dialog");
    Window label(nullptr, &dialog, "Label");
    // Caching is set on the dialog while the label, its child, paints, so the strings are kept
    // under the dialog.
    canvas_.SetWindowTextCaching(&dialog, true);
    canvas_.PushPaintWindow(&label);
    // Must match the key DrawText builds, or Find returns null although the string is cached.
    const uint32_t key = 2u ^ description.Hash();
    RenderedTextCache& cache = canvas_.GetRenderedTextCache();
    std::fill(target.pixels, target.pixels + 60 * 20, kBlack);
    // When the text goes through the cache the returned rectangle is empty, though pixels were
    // drawn, as the count below shows.
    EXPECT_TRUE(font.DrawText(Point(2, 1), "Band", 0xffffffff, 255, clip, target, 0, 0, Rect()).IsEmpty());
    const std::shared_ptr<DIBits> cached = cache.Find(&dialog, key, "Band", 0xffffffff);
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(cached->hasAlpha);
    EXPECT_EQ(cached->height, static_cast<int32_t>(font.GetHeight()));
    EXPECT_NE(std::count(target.pixels, target.pixels + 60 * 20, kBlack), 60 * 20);

    // The next draw only blits what the cache holds.
    auto red = DIBits::Create(Size(2, 2), 0xffff0000u);
    red->hasAlpha = true;
    cache.Insert(&dialog, key, "Band", 0xffffffff, red);
    std::fill(target.pixels, target.pixels + 60 * 20, kBlack);
    font.DrawText(Point(2, 1), "Band", 0xffffffff, 255, clip, target, 0, 0, Rect());
    EXPECT_EQ(target.pixels[1 * 60 + 2], 0xffff0000u);
    EXPECT_EQ(std::count(target.pixels, target.pixels + 60 * 20, 0xffff0000u), 4);

    // A text of no width caches and draws nothing.
    std::fill(target.pixels, target.pixels + 60 * 20, kBlack);
    EXPECT_TRUE(font.DrawText(Point(2, 1), " ", 0xffffffff, 255, clip, target, 0, 0, Rect()).IsEmpty());
    EXPECT_EQ(cache.Find(&dialog, key, " ", 0xffffffff), nullptr);
    EXPECT_EQ(std::count(target.pixels, target.pixels + 60 * 20, kBlack), 60 * 20);

    // Unregistering drops the window's strings.
    canvas_.SetWindowTextCaching(&dialog, false);
    EXPECT_EQ(cache.Find(&dialog, key, "Band", 0xffffffff), nullptr);
    // The canvas outlives the local windows, so they are taken off it before they go.
    canvas_.PopPaintWindow(&label);
}

TEST_F(FreeTypeFontDrawTest, ACharacterOnlyAFallbackMapsComesFromItsFace)
{
    FontDescription own = SansAt(12);
    FreeTypeFont font(&canvas_, own);
    FontDescription symbols("Arial Unicode MS", 12);
    symbols.fontFile = TestSupport::kDejaVuSansFile;
    FreeTypeFont fallback(&canvas_, symbols);
    ASSERT_TRUE(fallback.IsValid());
    ASSERT_EQ(FT_Get_Char_Index(font.GetFace(), 0x2603), 0u);
    std::vector<int32_t> asked;
    // Index 0 gives nothing and index 1 the fallback, so the search has to go on past a null.
    SetFallbackRendererLookup([&](Canvas& canvas, int32_t index) -> FreeTypeFont* {
        EXPECT_EQ(&canvas, &canvas_);
        asked.push_back(index);
        return index == 1 ? &fallback : nullptr;
    });

    std::vector<FreeTypeFont::GlyphEntry> entries;
    font.GetGlyphIndices(u"o\u2603", entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].font, &font);
    EXPECT_EQ(entries[1].font, &fallback);
    EXPECT_EQ(entries[1].index, FT_Get_Char_Index(fallback.GetFace(), 0x2603));
    // The o is found in the own face and asks nothing; the snowman asks until a font maps it.
    EXPECT_EQ(asked, (std::vector<int32_t>{0, 1}));

    // The fallback glyph's ink ends the run; no kerning is asked across the faces.
    font.ApplyScale();
    const auto oGlyph = font.GetGlyph(font.GetFace(), entries[0].index);
    const auto snowman = fallback.GetGlyph(fallback.GetFace(), entries[1].index);
    FT_BBox o{};
    FT_BBox s{};
    FT_Glyph_Get_CBox(oGlyph->glyph, FT_GLYPH_BBOX_GRIDFIT, &o);
    FT_Glyph_Get_CBox(snowman->glyph, FT_GLYPH_BBOX_GRIDFIT, &s);
    // The width starts at the o's first ink, so its xMin is subtracted. Adding 32 before the shift
    // rounds the advance to the nearest pixel: 427 becomes 7. The boxes are grid-fitted, so their
    // shifts lose nothing.
    EXPECT_EQ(font.MeasureRun(u"o\u2603", entries), -(o.xMin >> 6) + ((oGlyph->advance.x + 32) >> 6) + (s.xMax >> 6));

    PixelMemory memory(40, 20, kBlack);
    const Rect placed = Draw(font, memory, "\xE2\x98\x83", 0xffffffff, Whole(memory));
    EXPECT_FALSE(placed.IsEmpty());
    EXPECT_LT(std::count(memory.pixels.begin(), memory.pixels.end(), kBlack), 40 * 20 - 10);
}

TEST_F(FreeTypeFontDrawTest, NothingVisibleDrawsNothing)
{
    FontDescription description = SansAt(12);
    FreeTypeFont font(&canvas_, description);
    PixelMemory memory(30, 20, kBlack);
    EXPECT_TRUE(Draw(font, memory, "", 0xffffffff, Whole(memory)).IsEmpty());
    // This clip lies right of the 30 columns; the next run lies wholly left of them.
    EXPECT_TRUE(Draw(font, memory, "Hi", 0xffffffff, Rect(40, 50, 0, 19)).IsEmpty());
    EXPECT_TRUE(Draw(font, memory, "Hi", 0xffffffff, Whole(memory), Point(-100, 0)).IsEmpty());
    EXPECT_EQ(std::count(memory.pixels.begin(), memory.pixels.end(), kBlack), 30 * 20);
    // Drawn partly off the bitmap's left edge: placed where asked, clipped.
    const Rect placed = Draw(font, memory, "Hi", 0xffffffff, Whole(memory), Point(-3, 2));
    EXPECT_EQ(placed.x1, -3);
    EXPECT_EQ(placed.y1, 2);
}

}  // namespace
}  // namespace UI
