/*
 * Checks how FreeTypeFont finds its file, sizes the face, preloads glyphs and measures text. The
 * fixture copies a real font into a scratch folder and registers it as Arial, so the lookup runs
 * against known paths. Fonts on one file share the canvas's face, which is why SetScale and
 * ApplyScale come before glyph lookup and measuring. Widths are compared with FreeType's own
 * rendering or with fonts made for one use.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/MachineStore.h"
#include "tests/support/ScopedMachineStore.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/graphics/FreeTypeFont.h"

namespace UI {
namespace {

namespace fs = std::filesystem;

using TestSupport::RegistryText;
const char* const kSansFile = TestSupport::kLiberationSansFile;

// A fake installed list naming one face, "Arial" in a scratch Fonts folder.
class FreeTypeFontTest : public ::testing::Test {
protected:
    FreeTypeFontTest()
    {
        fs::create_directories(scratch_.Path() / "fonts");
        // The copy gets a name of its own, so a resolved path can be told from the source file.
        fs::copy_file(kSansFile, scratch_.Path() / "fonts" / "Sans.ttf");
        Registry::Tree tree;
        // The entry is in capitals with a type suffix, yet the tests ask for plain Arial, so the
        // lookup has to bridge both.
        tree.Write(Registry::kInstalledFontsKey, "ARIAL (TRUETYPE)", RegistryText(u"Sans.ttf"));
        machine_.emplace(std::make_shared<Registry::ReadOnlyStore>(std::move(tree)),
                         std::vector<std::string>{Folder()});
    }
    std::string Folder() const { return (scratch_.Path() / "fonts").string() + "/"; }

    // Declared first and so destroyed last, after the store and the canvas whose faces come from
    // this folder.
    TestSupport::ScratchFolder scratch_;
    std::optional<TestSupport::ScopedMachineStore> machine_;
    Canvas canvas_{"UI/Layout"};
};

TEST_F(FreeTypeFontTest, ResolvesTheFileThroughTheFamilyOrItsFallback)
{
    FontDescription arial("Arial", 12);
    FreeTypeFont font(&canvas_, arial);
    EXPECT_TRUE(font.IsValid());
    EXPECT_EQ(arial.fontFile.Bytes(), Folder() + "Sans.ttf");  // written back for the caller

    FontDescription nowhere("Nowhere", 12);
    nowhere.emboldening = -0.5f;
    EXPECT_FALSE(FreeTypeFont(&canvas_, nowhere).IsValid());
    EXPECT_TRUE(nowhere.fontFile.IsEmpty());

    nowhere.fallbackFamily = "Arial";
    FreeTypeFont fallback(&canvas_, nowhere);
    EXPECT_TRUE(fallback.IsValid());
    EXPECT_EQ(nowhere.fontFile.Bytes(), Folder() + "Sans.ttf");
    // A negative emboldening turns positive when the font comes from the fallback family.
    EXPECT_EQ(fallback.GetDescription().emboldening, 0.5f);
    // Fonts on one file share the canvas's face.
    EXPECT_EQ(fallback.GetFace(), font.GetFace());
}

TEST_F(FreeTypeFontTest, BadFontFilesGiveAnInvalidFont)
{
    const fs::path path = scratch_.Path() / "fonts" / "Short.ttf";
    fs::copy_file(kSansFile, path);
    // Cut to 4000 bytes the file exists but does not open as a font, unlike the family above that
    // has no file.
    fs::resize_file(path, 4000);
    FontDescription shortFile("Arial", 12);
    shortFile.fontFile = String(path.c_str());
    EXPECT_FALSE(FreeTypeFont(&canvas_, shortFile).IsValid());
    // A fallback family resolves to a file that opens.
    shortFile.fallbackFamily = "Sans";
    EXPECT_TRUE(FreeTypeFont(&canvas_, shortFile).IsValid());
    // The description now names the file that opened, not the broken one it came with.
    EXPECT_EQ(shortFile.fontFile.Bytes(), Folder() + "Sans.ttf");
}

TEST_F(FreeTypeFontTest, SizesTheFaceAndPreloadsTheLatinLabelGlyphs)
{
    FontDescription description("Arial", 12);
    description.renderMode = 1;
    FreeTypeFont font(&canvas_, description);
    ASSERT_TRUE(font.IsValid());
    EXPECT_EQ(font.GetLoadFlags(), 0);
    EXPECT_GT(font.GetAscent(), font.GetDescent());
    EXPECT_GT(font.GetDescent(), 1);
    EXPECT_EQ(font.GetHeight(), font.GetAscent() + font.GetDescent());
    ASSERT_NE(font.CachedGlyphs(1), nullptr);
    // The constructor fills the cache for scale 1 alone; scale 2 has none until the font is put to
    // use at it.
    EXPECT_EQ(font.CachedGlyphs(1)->size(), 78u);
    EXPECT_EQ(font.CachedGlyphs(2), nullptr);

    font.SetScale(2);
    font.ApplyScale();
    std::vector<FreeTypeFont::GlyphEntry> entries;
    font.GetGlyphIndices(u"é", entries);
    EXPECT_NE(font.GetGlyph(font.GetFace(), entries[0].index), nullptr);
    ASSERT_NE(font.CachedGlyphs(2), nullptr);
    EXPECT_EQ(font.CachedGlyphs(2)->size(), 78u);  // the é itself is loaded on each use

    FontDescription mono("Arial", 12);
    mono.autoHint = true;
    EXPECT_EQ(FreeTypeFont(&canvas_, mono).GetLoadFlags(), 0x21020);
    // The AGG renderer sizes the face itself.
    FontDescription agg("Arial", 12);
    agg.renderMode = 2;
    FreeTypeFont aggFont(&canvas_, agg);
    EXPECT_TRUE(aggFont.IsValid());
    // The base class leaves the ascent at 1 in mode 2 and does not take it from the face.
    EXPECT_EQ(aggFont.GetAscent(), 1);
}

// The widths checked against FreeType's own rendering of the same glyphs, at 12 and 24 pixels.
TEST_F(FreeTypeFontTest, MeasuresFromTheFirstInkToTheLastWithRoundedAdvances)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, kSansFile, 0, &face), 0);

    FontDescription description("Arial", 12);
    description.renderMode = 1;
    FreeTypeFont font(&canvas_, description);
    ASSERT_TRUE(font.IsValid());
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        // The scale goes into the resolution: 12 points at 144 dpi are 24 pixels. The horizontal 0
        // means the same as the vertical.
        FT_Set_Char_Size(face, 0, 12 * 64, 0, static_cast<FT_UInt>(72 * scale));
        auto render = [&](char16_t c) {
            EXPECT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER), 0);
            return face->glyph;
        };
        font.SetScale(scale);
        font.ApplyScale();
        auto measure = [&](const std::u16string& text) {
            std::vector<FreeTypeFont::GlyphEntry> entries;
            font.GetGlyphIndices(text, entries);
            return font.MeasureRun(text, entries);
        };
        const FT_GlyphSlot o = render(u'o');
        // Copied out at once, because the next load overwrites the face's one glyph slot, to which
        // o points.
        const int oLeft = o->bitmap_left;
        const int oRight = o->bitmap_left + static_cast<int>(o->bitmap.width);
        EXPECT_EQ(measure(u"o"), oRight - oLeft);
        const FT_GlyphSlot l = render(u'l');
        const int lLeft = l->bitmap_left;
        const int lAdvance = static_cast<int>((l->advance.x + 32) >> 6);
        // The run starts at the l's ink, so its bearing is subtracted, and the o's right edge
        // counts from the rounded advance.
        EXPECT_EQ(measure(u"lo"), lAdvance - lLeft + oRight);
        // Units no face maps add nothing, before or after the ink; nor does anything after a
        // terminating zero.
        EXPECT_EQ(measure(u"o\U0001F600"), oRight - oLeft);
        EXPECT_EQ(measure(u"\U0001F600o"), oRight - oLeft);
        // The length is given because a literal alone would end at the zero.
        EXPECT_EQ(measure(std::u16string(u"o\0l", 3)), oRight - oLeft);
        EXPECT_EQ(measure(u""), 0);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Fonts on one face keep sizes of their own, and a font kept at one scale is not set again for
// every text: whatever the order of scales and fonts, a text measures as on a font made for it.
TEST_F(FreeTypeFontTest, AKeptSizeServesAgainAndAChangedScaleOrFontResizes)
{
    FontDescription small("Arial", 12);
    small.renderMode = 1;
    FontDescription large("Arial", 24);
    large.renderMode = 1;
    FreeTypeFont font(&canvas_, small);
    FreeTypeFont other(&canvas_, large);
    ASSERT_TRUE(font.IsValid() && other.IsValid());
    ASSERT_EQ(font.GetFace(), other.GetFace());
    // Glyphs outside the preloaded set are loaded at whatever size is current.
    const std::u16string text = u"#1, \u00e9#";
    auto measure = [&](FreeTypeFont& on, float scale) {
        on.SetScale(scale);
        on.ApplyScale();
        std::vector<FreeTypeFont::GlyphEntry> entries;
        on.GetGlyphIndices(text, entries);
        return on.MeasureRun(text, entries);
    };
    // Takes the description by value, since the font constructor writes the resolved file into the
    // one it gets.
    auto fresh = [&](FontDescription description, float scale) {
        FreeTypeFont made(&canvas_, description);
        return measure(made, scale);
    };
    const int32_t smallAt1 = fresh(small, 1.0f);
    const int32_t smallAt2 = fresh(small, 2.0f);
    const int32_t largeAt1 = fresh(large, 1.0f);
    // If these widths were equal, a wrong size could go unseen. Size 12 at scale 2 and size 24 at
    // scale 1 are both 24 pixels, so that pair is left out.
    ASSERT_LT(smallAt1, smallAt2);
    ASSERT_LT(smallAt1, largeAt1);

    struct Use {
        FreeTypeFont* on;
        float scale;
        int32_t width;
    };
    // The order covers a repeat, a scale up and back, a change of font at one scale, and both at
    // once, from the large font at 1 to the small at 2.
    const Use uses[] = {{&font, 1.0f, smallAt1}, {&font, 1.0f, smallAt1},  {&font, 2.0f, smallAt2},
                        {&font, 2.0f, smallAt2}, {&font, 1.0f, smallAt1},  {&other, 1.0f, largeAt1},
                        {&font, 1.0f, smallAt1}, {&other, 1.0f, largeAt1}, {&font, 2.0f, smallAt2},
                        {&font, 1.0f, smallAt1}};
    for (size_t i = 0; i < std::size(uses); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(measure(*uses[i].on, uses[i].scale), uses[i].width);
    }
}

}  // namespace
}  // namespace UI
