/*
 * Runs Font on a Canvas and checks which renderer it takes, how it measures and shortens text, and
 * which pixels it changes. The fixture plants an installed-fonts list in which Arial is a copy of
 * a known sans face, so fonts are found through the normal lookup but with a predictable result.
 * Limits for fitted and translated text are measured with the font itself rather than written as
 * pixel numbers. Drawing goes to an off-screen context that records the reported area, and
 * ChangedPixels then compares that area, or the clip, with the surface.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "QxBase/Util/ConfigFile.h"
#include "platform/registry/MachineStore.h"
#include "tests/support/FontFiles.h"
#include "tests/support/ScopedMachineStore.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/FreeTypeFont.h"
#include "ui/graphics/FreeTypeFontAGG.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/graphics/StringWidthCache.h"
#include "ui/graphics/SystemFont.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

namespace fs = std::filesystem;

// Remembers the area the last text operation answered.
class AnsweringDrawContext : public OffscreenMemoryDrawContext {
public:
    AnsweringDrawContext() : OffscreenMemoryDrawContext("Font") {}
    void HighlightDrawnArea(const String&, const Rect& area) override { answered = area; }
    // Rect takes x1, x2, y1, y2 with inclusive ends, so an end of -1 makes this empty. The drawing
    // tests rely on that to notice that no area was reported.
    Rect answered{0, -1, 0, -1};
};

// The surface's pixels that are no longer transparent black, inside and outside a device rectangle.
std::pair<int32_t, int32_t> ChangedPixels(const Native::DIBSection& surface, const Rect& inside)
{
    // The first count is for pixels inside the rectangle, the second for those outside. The
    // numbers mean something only if the surface was cleared before drawing, because every nonzero
    // pixel counts as changed.
    std::pair<int32_t, int32_t> counts{0, 0};
    for (int32_t y = 0; y < surface.height; ++y) {
        for (int32_t x = 0; x < surface.width; ++x) {
            // The stride is counted in pixels: with a stride of 80, point (3, 2) is at index 163.
            // Widening y first keeps the product out of 32-bit arithmetic.
            if (surface.pixels[static_cast<std::ptrdiff_t>(y) * surface.stride + x] != 0u)
                ++(inside.Contains(Point(x, y)) ? counts.first : counts.second);
        }
    }
    return counts;
}

// "Arial" installed as a copy of the sans face in a scratch Fonts folder, on a canvas that keeps
// text widths in memory.

class FontTest : public ::testing::Test {
protected:
    FontTest()
    {
        fs::create_directories(scratch_.Path() / "fonts");
        fs::copy_file(TestSupport::kLiberationSansFile, scratch_.Path() / "fonts" / "Sans.ttf");
        // The first fallback family, a CJK face, as an installed font would point at it.
        fs::create_symlink(TestSupport::kNotoSansCJKFile, scratch_.Path() / "fonts" / "Unicode.ttc");
        Registry::Tree tree;
        // The names are stored in upper case while the tests ask for "Arial", so each lookup also
        // depends on matching without regard to case.
        tree.Write(Registry::kInstalledFontsKey, "ARIAL (TRUETYPE)", TestSupport::RegistryText(u"Sans.ttf"));
        tree.Write(Registry::kInstalledFontsKey, "ARIAL UNICODE MS (TRUETYPE)",
                   TestSupport::RegistryText(u"Unicode.ttc"));
        machine_.emplace(std::make_shared<Registry::ReadOnlyStore>(std::move(tree)),
                         std::vector<std::string>{(scratch_.Path() / "fonts").string() + "/"});
    }
    // The forcing value is deleted after every test, set or not, so that it cannot decide the
    // renderer of the next one.
    ~FontTest() override { settings_.DeleteValue(Canvas::kForceSystemFontRendererValue); }

    static FontDescription Arial(float size = 11) { return FontDescription("Arial", size); }

    Util::ConfigFile settings_{Canvas::kSettingsKey};
    TestSupport::ScratchFolder scratch_;
    // Optional because the store can be built only after the constructor body has filled the tree
    // and the folder. Members are destroyed in reverse order, so the canvas goes first, then this
    // store, then the scratch files.
    std::optional<TestSupport::ScopedMachineStore> machine_;
    Canvas canvas_{"PXI", 1, "UI/Layout", LayoutCacheSettings{true, std::nullopt}};
};

TEST_F(FontTest, TheRendererIsChosenOnceFromTheSettingTheDescriptionAndTheFace)
{
    struct Case {
        const char* what;
        bool forced;
        int32_t renderer;
        int32_t renderMode;
        const char* family;
        bool system;
        bool agg;
    };
    const Case cases[] = {
        {"FreeType", false, 0, 0, "Arial", false, false},
        {"the AGG mode", false, 0, 2, "Arial", false, true},
        {"the description asks for the system renderer", false, 1, 0, "Arial", true, false},
        {"forced, whatever the kind", true, 0, 2, "Arial", true, false},
        {"forced", true, 0, 0, "Arial", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written for every row, false included, so that no row inherits the setting of the one
        // before. It must come before the Font is built, which is when the renderer is chosen.
        settings_.SetBool(Canvas::kForceSystemFontRendererValue, c.forced);
        FontDescription description(c.family, 11);
        description.renderer = c.renderer;
        description.renderMode = c.renderMode;
        Font font(&canvas_, description);
        EXPECT_EQ(font.UsesSystemRenderer(), c.system);
        EXPECT_EQ(font.GetRenderer() == nullptr, c.system);
        // GetRenderer is null for a system font, and dynamic_cast of a null pointer gives null, so
        // this line also holds for those rows.
        EXPECT_EQ(dynamic_cast<FreeTypeFontAGG*>(font.GetRenderer()) != nullptr, c.agg);
        // The bound is 1 because that is the height a font reports when no face could be loaded.
        EXPECT_GT(font.GetHeight(), 1) << "a face loaded, the system renderer's one too";
        EXPECT_GT(font.GetTextWidth("Word", 1), 0);
    }
}

TEST_F(FontTest, AFamilyNoRendererFindsMeasuresTenWithoutASystemFace)
{
    Font font(&canvas_, FontDescription("No Such Family", 11));
    // An assertion that stops the test, because the next line dereferences the system renderer.
    ASSERT_TRUE(font.UsesSystemRenderer());
    EXPECT_FALSE(font.GetSystemRenderer()->HasFont());
    EXPECT_EQ(font.GetHeight(), 1);
    EXPECT_EQ(font.GetTextWidth("Word", 1), 10);
    EXPECT_EQ(font.GetTextWidth("", 1), 0);
}

TEST_F(FontTest, TwoSystemFontsStartTheRendererOnceAndStopItWithTheSecond)
{
    settings_.SetBool(Canvas::kForceSystemFontRendererValue, true);
    // The counters run for the whole process, so the test compares against their values at this
    // point. It also needs that no other system font is alive, or the first one below would not
    // cause a start.
    const int32_t starts = GdiplusFont::StartCount();
    const int32_t stops = GdiplusFont::StopCount();
    auto first = std::make_unique<Font>(&canvas_, Arial());
    auto second = std::make_unique<Font>(&canvas_, Arial(14));
    EXPECT_EQ(GdiplusFont::StartCount(), starts + 1);
    EXPECT_EQ(Font::GetSystemFontCount(), 2u);
    // The number of system fonts goes 0, 1, 2 and then 1, 0. Only the step from 0 to 1 starts the
    // renderer and only the step from 1 to 0 stops it, so this release leaves the stop count
    // alone.
    first.reset();
    EXPECT_EQ(GdiplusFont::StopCount(), stops);
    second.reset();
    EXPECT_EQ(GdiplusFont::StopCount(), stops + 1);
    EXPECT_EQ(Font::GetSystemFontCount(), 0u);
}

TEST_F(FontTest, SystemMetricsFollowTheCellRule)
{
    // The sans face: 2048 units to the em, a cell ascent of 1854 and a cell descent of 434.
    struct Case {
        float size;
        int32_t ascent;
        int32_t descent;
    };
    // The rows fit units * size / 2048, rounded up, plus one. At size 20 the ascent is 18.1,
    // giving 19 + 1 = 20, and the descent is 4.2, giving 5 + 1 = 6.
    const Case cases[] = {{11, 11, 4}, {12, 12, 4}, {20, 20, 6}};
    FontDescription description = Arial();
    description.renderer = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        description.size = c.size;
        Font font(&canvas_, description);
        EXPECT_EQ(font.GetAscent(), c.ascent);
        EXPECT_EQ(font.GetDescent(), c.descent);
        EXPECT_EQ(font.GetHeight(), c.ascent + c.descent);
    }
}

TEST_F(FontTest, GetStringWidthUsesTheCacheUnlessItIsOffOrATranslatorIsActive)
{
    Font font(&canvas_, Arial());
    ASSERT_NE(font.GetRenderer(), nullptr);
    const int32_t measured = font.GetTextWidth("OK", 1);
    EXPECT_EQ(font.GetStringWidth("OK", 1), measured);
    StringWidthCache& cache = *canvas_.GetStringWidthCache();
    // The entry is keyed by the renderer's own description, so the lookup has to use that one and
    // not the description passed to Font.
    EXPECT_EQ(cache.Lookup("OK", font.GetRenderer()->GetDescription(), 1), measured) << "recorded";
    // 999 is far wider than "Hi" could measure, so getting it back proves that the text was not
    // measured again.
    cache.Insert("Hi", font.GetRenderer()->GetDescription(), 1, 999);
    EXPECT_EQ(font.GetStringWidth("Hi", 1), 999) << "read from the cache";

    // The callback returns its text unchanged, yet its mere presence must bypass the cache;
    // otherwise the planted 999 would come back.
    canvas_.SetTextCallback([](const String& text) { return text; });
    EXPECT_EQ(font.GetStringWidth("Hi", 1), font.GetTextWidth("Hi", 1)) << "a translator may change the text";
    canvas_.SetTextCallback(nullptr);

    // This canvas is built without the layout cache settings, so the same width has to come from
    // measuring.
    Canvas uncached("UI/Layout");
    Font plain(&uncached, Arial());
    EXPECT_EQ(plain.GetStringWidth("OK", 1), measured);
}

TEST_F(FontTest, PrepareTextTranslatesOnlyWithATranslator)
{
    Font font(&canvas_, Arial());
    EXPECT_EQ(font.PrepareText("Gain"), String("Gain"));
    // Measured before the translator is installed. Afterwards this text would itself be bracketed,
    // to "[[Gain]]", and the comparison would be wrong.
    const int32_t bracketed = font.GetTextWidth("[Gain]", 1);
    canvas_.SetTextCallback([](const String& text) { return String("[") + text + "]"; });
    EXPECT_EQ(font.PrepareText("Gain"), String("[Gain]"));
    EXPECT_EQ(font.GetTextWidth("Gain", 1), bracketed) << "measured as drawn";
}

TEST_F(FontTest, FitTextShortensToTheLimitKeepingWholeCharacters)
{
    Font font(&canvas_, Arial());
    // Taking the limits from the font keeps the rows independent of the face's actual widths.
    const auto width = [&](const char* text) { return font.GetStringWidth(text, 1); };
    struct Case {
        const char* text;
        int32_t maxWidth;
        int mode;
        const char* ellipsis;
        const char* expected;
    };
    // Mode 0 cuts the end and mode 1 the middle, keeping characters from both ends: at the width
    // of "ab...gh", "abcdefgh" loses "cdef". A limit one pixel below the ellipsis leaves no room
    // even for that, and the result is empty.
    const Case cases[] = {
        {"word", width("word") + 1, 0, nullptr, "word"},
        {"abcdefgh", width("abc..."), 0, nullptr, "abc..."},
        {"abcdefgh", width("ab...gh"), 1, nullptr, "ab...gh"},
        {"abcdefgh", width("a...h"), 1, nullptr, "a...h"},
        {"abcdefgh", width("ab~"), 0, "~", "ab~"},
        {"abcdefgh", width("...") - 1, 0, nullptr, ""},
        {"abcdefgh", width("...") - 1, 1, nullptr, ""},
        {"abcdefgh", width("..."), 0, nullptr, "..."},
        // Two bytes each: never split.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", width("\xC3\xA9\xC3\xA9..."), 0, nullptr, "\xC3\xA9\xC3\xA9..."},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", width("\xC3\xA9...\xC3\xA9"), 1, nullptr, "\xC3\xA9...\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.maxWidth));
        // A null String selects the default "...", while "~" replaces it.
        const String fitted = font.FitText(c.text, c.maxWidth, c.mode, c.ellipsis ? String(c.ellipsis) : String());
        EXPECT_EQ(fitted, String(c.expected));
        // Even when nothing fits, the result is an empty text and not a null one.
        EXPECT_FALSE(fitted.IsNull());
        EXPECT_LE(font.GetStringWidth(fitted, 1), std::max(c.maxWidth, width(c.text)));
    }
}

TEST_F(FontTest, TheDescriptionHashFollowsTheDrawnFields)
{
    const uint16_t base = Arial().Hash();
    EXPECT_EQ(Arial().Hash(), base);
    // Each change is applied to a fresh description, so exactly one field differs from the base.
    const auto changed = [&](auto change) {
        FontDescription description = Arial();
        change(description);
        return description.Hash();
    };
    // A 16-bit hash cannot keep all descriptions apart. These inequalities hold for the values
    // chosen here, and a new way of hashing could make one of them collide.
    EXPECT_NE(changed([](FontDescription& d) { d.size = 12; }), base);
    EXPECT_NE(changed([](FontDescription& d) { d.bold = true; }), base);
    EXPECT_NE(changed([](FontDescription& d) { d.faceIndex = 0; }), base) << "unset is not 0";
    EXPECT_NE(changed([](FontDescription& d) { d.renderMode = 2; }), base);
    EXPECT_NE(changed([](FontDescription& d) { d.fontFile = "/fonts/a.ttf"; }), base);
    // Descriptions that differ only in kerning share a hash, so the hash alone cannot tell them
    // apart.
    EXPECT_EQ(changed([](FontDescription& d) { d.kerning = false; }), base) << "kerning takes no part";
}

TEST_F(FontTest, TextDrawnThroughADrawContextStaysInsideTheAnsweredArea)
{
    struct Case {
        const char* what;
        int32_t renderer;
        int32_t renderMode;
        float scale;
    };
    // The system renderer answers in target pixels, so it is seen at scale 1 only.
    const Case cases[] = {
        {"FreeType", 0, 0, 1},  {"FreeType at 2x", 0, 0, 2},      {"AGG", 0, 2, 1},
        {"AGG at 2x", 0, 2, 2}, {"the system renderer", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontDescription description = Arial(14);
        description.renderer = c.renderer;
        description.renderMode = c.renderMode;
        Font font(&canvas_, description);
        AnsweringDrawContext dc;
        dc.Resize(Size(80, 30), c.scale);
        dc.Clear();
        dc.SetOrigin(Point(3, 2));
        dc.DrawText(font, Point(4, 3), "Wig", 0xffffff, 255);
        ASSERT_FALSE(dc.answered.IsEmpty());
        // The origin (3, 2) plus the text position (4, 3) gives (7, 5), the least corner the area
        // may have.
        EXPECT_GE(dc.answered.x1, 7) << "moved by the origin";
        EXPECT_GE(dc.answered.y1, 5);
        // The answered area is in unscaled units while the surface holds device pixels, so it is
        // scaled before counting.
        const auto [inside, outside] = ChangedPixels(*dc.GetDIBSection(), dc.answered.Scale(c.scale));
        // Without this lower bound a blank surface would pass, since it has no changed pixels
        // outside either.
        EXPECT_GT(inside, 10);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(FontTest, TheClipBoundsWhatTheFontDraws)
{
    Font font(&canvas_, Arial(14));
    AnsweringDrawContext dc;
    dc.Resize(Size(80, 30), 1);
    dc.Clear();
    // Columns 0 to 9 over the full height. The text starts at column 2 and is wider than the eight
    // columns left to it, so drawing that ignored the clip would show up outside.
    const Rect clip(0, 9, 0, 29);
    dc.SetClipRect(clip);
    dc.DrawText(font, Point(2, 2), "Wide text", 0xffffff, 255);
    const auto [inside, outside] = ChangedPixels(*dc.GetDIBSection(), clip);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(FontTest, ACharacterTheFaceLacksComesFromTheCanvasFallbackFont)
{
    // The lookup the editor's registration installs lets the renderers reach the canvas's fallback
    // fonts.
    Font::InstallFallbackLookup();
    Font font(&canvas_, Arial(14));
    ASSERT_NE(font.GetRenderer(), nullptr);
    // Index 0 is FreeType's answer for a character the face does not have. If the sans face had
    // this one, the fallback would not be tested.
    ASSERT_EQ(FT_Get_Char_Index(font.GetRenderer()->GetFace(), 0x4E2D), 0u);
    std::vector<FreeTypeFont::GlyphEntry> entries;
    font.GetRenderer()->GetGlyphIndices(u"A\u4E2D", entries);
    ASSERT_EQ(entries.size(), 2u);
    Font* const fallback = canvas_.GetFallbackFont(0);
    ASSERT_NE(fallback, nullptr);
    ASSERT_NE(fallback->GetRenderer(), nullptr);
    EXPECT_EQ(entries[0].font, font.GetRenderer());
    // A glyph index has meaning only in its own face, so each entry carries the renderer it
    // belongs to. Here that is the very renderer of the canvas's first fallback font.
    EXPECT_EQ(entries[1].font, fallback->GetRenderer());
    EXPECT_NE(entries[1].index, 0u);

    // The fallback glyph widens the run and is drawn.
    EXPECT_GT(font.GetTextWidth("A\xE4\xB8\xAD", 1), font.GetTextWidth("A", 1) + 5);
    AnsweringDrawContext dc;
    dc.Resize(Size(40, 30), 1);
    dc.Clear();
    dc.DrawText(font, Point(2, 2), "\xE4\xB8\xAD", 0xffffff, 255);
    ASSERT_FALSE(dc.answered.IsEmpty());
    EXPECT_GT(ChangedPixels(*dc.GetDIBSection(), dc.answered).first, 20);
}

}  // namespace
}  // namespace UI
