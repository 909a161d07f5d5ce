/*
 * Covers the small routines below the views: naming font families, turning context state into
 * paints, packing colours into ARGB, converting text, and drawing through cairo into a bitmap held
 * in memory. Most tests run a table of cases and compare exact results. The surface tests share
 * three helpers: one makes a cleared bitmap, one fills a single unit square through the canvas,
 * and one copies the pixels out for comparison. Those tests also pin down ownership, since a
 * surface shares its bitmap and must keep it alive for as long as it may draw.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "flex/Color.h"
#include "flex/SkiaDrawContext.h"
#include "flex/SkiaSurface.h"
#include "flex/TextConversion.h"
#include "flex/Typeface.h"
#include "ui/graphics/MemoryDrawContext.h"

namespace {

using Brisvel::Typeface;

TEST(FlexFamilyNameTest, EntriesNameTheirFamilies)
{
    struct Case {
        const char* what;
        Typeface::FamilyEntry entry;
        const char* expected;  // null: no family
    };
    // The value 7 stands for an enumerator the switch does not know and falls back to the
    // sans-serif name. A font file has no family name to offer before it is loaded, so it gives a
    // null string and not an empty one.
    const Case cases[] = {
        {"serif", Brisvel::GenericFontFamily::Serif, "Times New Roman"},
        {"sans-serif", Brisvel::GenericFontFamily::SansSerif, "Arial"},
        {"fixed-pitch", Brisvel::GenericFontFamily::FixedPitch, "Courier"},
        {"an unknown generic value", static_cast<Brisvel::GenericFontFamily>(7), "Arial"},
        {"a named family", Brisvel::FontFamilyName{"Nowhere Sans"}, "Nowhere Sans"},
        {"a font file", Brisvel::FontResourceFile{"UI/fonts/Roboto-Regular.ttf"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const String name = Typeface::FamilyName(c.entry);
        if (c.expected == nullptr) {
            EXPECT_TRUE(name.IsNull());
        } else {
            EXPECT_EQ(name.Bytes(), c.expected);
        }
    }
}

TEST(FlexPaintTest, PaintsCarryTheContextsColourAlphaAndWidth)
{
    // The bitmap context is there because the draw context needs one to wrap; nothing is drawn, so
    // one pixel is enough.
    UI::MemoryDrawContext classic("paints");
    classic.Resize(UI::Size{1, 1}, 1.0f);
    Quendle::DrawContext context(classic);
    context.fillColor = {1.0f, 0.5f, 0.0f, 0.5f};
    context.strokeColor = {0.0f, 0.0f, 1.0f, 1.0f};
    context.globalAlpha = 0.5f;
    context.strokeWidth = 3.0f;
    context.antiAlias = false;

    // 0.25 × 255 = 63.75 and 0.5 × 255 = 127.5: both round to the nearer byte, halves upwards.
    EXPECT_EQ(context.MakeFillPaint(), (Quendle::Paint{0x40FF8000u, false, Quendle::Paint::Style::Fill, -1.0f}));
    EXPECT_EQ(context.MakeStrokePaint(), (Quendle::Paint{0x800000FFu, false, Quendle::Paint::Style::Stroke, 3.0f}));

    context.antiAlias = true;
    context.globalAlpha = 1.0f;
    EXPECT_TRUE(context.MakeFillPaint().antiAlias);
    // With the global alpha back at 1 the colour's own 0.5 is left, and 127.5 rounds up to 128.
    EXPECT_EQ(context.MakeFillPaint().color >> 24, 128u);
}

TEST(FlexColorTest, OutOfRangeComponentsStayInTheirByte)
{
    // Each component is limited before it is packed. Without that, red at 2 or an alpha of 1 × 3
    // would run over into other bits of the word, and the negative green would not end at zero.
    EXPECT_EQ((Brisvel::Color{2.0f, -1.0f, 0.0f, 1.0f}.ToARGB(3.0f)), 0xFFFF0000u);
    // NaN fails every ordered comparison, so a plain clamp can let it through, and converting it
    // to an integer is undefined. The expected result is an alpha of zero.
    EXPECT_EQ((Brisvel::Color{0.0f, 0.0f, 0.0f, 1.0f}.ToARGB(std::numeric_limits<float>::quiet_NaN())), 0u);
}

TEST(FlexTextConversionTest, NormalisesToComposedForm)
{
    struct Case {
        const char* what;
        std::u16string text;
        std::u16string expected;
    };
    // The lone surrogate is not valid UTF-16, yet normalising hands it back unchanged. Replacing
    // it is left to the UTF-8 conversion, which the next test checks.
    const Case cases[] = {
        {"empty", u"", u""},
        {"already composed", u"caf\u00E9 \u4E2D\u6587", u"caf\u00E9 \u4E2D\u6587"},
        {"a combining accent", u"cafe\u0301", u"caf\u00E9"},
        {"Hangul jamo", u"\u1100\u1161", u"\uAC00"},
        // A result longer than the input: a composition exclusion decomposes.
        {"longer than the input", u"\U0001D15E", u"\U0001D157\U0001D165"},
        {"a lone surrogate", std::u16string(1, char16_t{0xD800}), std::u16string(1, char16_t{0xD800})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Brisvel::NormalizeToNFC(c.text), c.expected);
    }
}

TEST(FlexTextConversionTest, EncodesUtf8)
{
    const String empty = Brisvel::WideToUtf8String(u"");
    // Empty input gives an empty string, which callers can tell apart from a null one.
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(empty.IsEmpty());
    // The four characters need one, two, three and four bytes, so every UTF-8 length is covered,
    // including a surrogate pair that has to be joined first.
    EXPECT_EQ(Brisvel::WideToUtf8String(u"A\u00E9\u4E2D\U0001F600").Bytes(), "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // An unpaired surrogate has no UTF-8 form and becomes the replacement character U+FFFD.
    EXPECT_EQ(Brisvel::WideToUtf8String(std::u16string(1, char16_t{0xDC00})).Bytes(), "\xEF\xBF\xBD");
}

// A 4 × 3 logical bitmap at display scale 2 (8 × 6 pixels), cleared to transparent.
std::shared_ptr<UI::DIBits> MakeBits(float scale = 2.0f)
{
    auto bits = UI::DIBits::Create(UI::Size{8, 6}, 0u);
    bits->scale = scale;
    bits->hasAlpha = true;
    return bits;
}

// Fills a square of one logical unit with opaque blue at a position given in the canvas's own
// coordinates, after scale and origin. The flush is needed because the tests read the pixel memory
// directly, and cairo may hold back drawing until it is told to finish.
void FillUnit(const Quendle::SkiaSurface& surface, double x, double y)
{
    cairo_t* canvas = surface.Canvas();
    cairo_set_source_rgba(canvas, 0.0, 0.0, 1.0, 1.0);
    cairo_rectangle(canvas, x, y, 1.0, 1.0);
    cairo_fill(canvas);
    cairo_surface_flush(surface.Surface());
}

// The stride is used as a count of pixels and not of bytes, so the 8 × 6 bitmap gives 48 values,
// row by row, to match the grids below.
std::vector<uint32_t> Pixels(const UI::DIBits& bits)
{
    return std::vector<uint32_t>(bits.pixels.get(), bits.pixels.get() + bits.stride * bits.height);
}

TEST(FlexSurfaceTest, DrawsIntoTheBitmapScaledClippedAndMoved)
{
    constexpr uint32_t o = 0u, B = 0xFF0000FFu;
    struct Case {
        const char* what;
        Quendle::SkiaTargetSettings settings;
        double x, y;
        std::vector<uint32_t> expected;
    };
    // At scale 2 the unit square at (1, 1) covers columns and rows 2 to 3. An origin of (2, 1)
    // moves it to (3, 2), which is columns 6 to 7 and rows 4 to 5. In the last case the clip ends
    // at 1.5 × 2 = 3 pixels, while the moved square covers columns 2 to 3, so column 2 alone is
    // painted.
    const Case cases[] = {
        {"scaled", {}, 1.0, 1.0, {o, o, o, o, o, o, o, o,  //
                                  o, o, o, o, o, o, o, o,  //
                                  o, o, B, B, o, o, o, o,  //
                                  o, o, B, B, o, o, o, o,  //
                                  o, o, o, o, o, o, o, o,  //
                                  o, o, o, o, o, o, o, o}},
        {"moved by the origin",
         {std::nullopt, Quendle::SkiaTargetSettings::Offset{2.0f, 1.0f}},
         1.0,
         1.0,
         {o, o, o, o, o, o, o, o,  //
          o, o, o, o, o, o, o, o,  //
          o, o, o, o, o, o, o, o,  //
          o, o, o, o, o, o, o, o,  //
          o, o, o, o, o, o, B, B,  //
          o, o, o, o, o, o, B, B}},
        // The clip is in the bitmap's logical units and does not move with the origin.
        {"clipped, then moved",
         {Quendle::SkiaTargetSettings::Clip{0.0f, 0.0f, 1.5f, 3.0f}, Quendle::SkiaTargetSettings::Offset{1.0f, 0.0f}},
         0.0,
         1.0,
         {o, o, o, o, o, o, o, o,  //
          o, o, o, o, o, o, o, o,  //
          o, o, B, o, o, o, o, o,  //
          o, o, B, o, o, o, o, o,  //
          o, o, o, o, o, o, o, o,  //
          o, o, o, o, o, o, o, o}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bits = MakeBits();
        Quendle::SkiaSurface surface = Quendle::CreateSkiaSurface(c.settings, bits);
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface.Owner().get(), bits.get());
        FillUnit(surface, c.x, c.y);
        EXPECT_EQ(Pixels(*bits), c.expected);
    }
}

TEST(FlexSurfaceTest, KeepsTheBitmapAliveAndRefusesUnusableOnes)
{
    std::weak_ptr<UI::DIBits> watched;
    {
        // Declared outside the inner block so that it outlives the local pointer to the bitmap and
        // ends up as its last owner.
        Quendle::SkiaSurface surface;
        {
            auto bits = MakeBits(1.0f);
            watched = bits;
            surface = Quendle::CreateSkiaSurface({}, bits);
        }
        ASSERT_FALSE(watched.expired());
        FillUnit(surface, 0.0, 0.0);
        EXPECT_EQ(watched.lock()->pixels[0], 0xFF0000FFu);
    }
    EXPECT_TRUE(watched.expired());

    auto invalid = UI::DIBits::Create(UI::Size{-1, -1}, checked_value<uint32_t>{});
    auto empty = UI::DIBits::Create(UI::Size{0, 5}, checked_value<uint32_t>{});
    // A null pointer is refused through both bitmap types, and so are a negative size and a size
    // with one zero side. The refusal is a surface that tests false, not an exception.
    EXPECT_FALSE(Quendle::CreateSkiaSurface({}, std::shared_ptr<UI::DIBits>()));
    EXPECT_FALSE(Quendle::CreateSkiaSurface({}, std::shared_ptr<UI::Native::DIBSection>()));
    EXPECT_FALSE(Quendle::CreateSkiaSurface({}, invalid));
    EXPECT_FALSE(Quendle::CreateSkiaSurface({}, empty));
}

}  // namespace
