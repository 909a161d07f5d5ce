#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/LayoutPropertyReader.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/FreeTypeFont.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

struct FontsCanvas : ::testing::Test {
    Canvas canvas{"UI/Layouts"};

    const Util::PropertySerializer::AdvancedTypeRegistrationInfo* FontType()
    {
        return canvas.GetPropertyTypeRegistry().FindType(kDefaultFontTypeName);
    }
};

// The face file the font's renderer found for its family.
std::string FileName(const Font& font)
{
    if (font.GetRenderer() == nullptr)
        return std::string();
    return std::filesystem::path(font.GetRenderer()->GetDescription().fontFile.Bytes()).filename().string();
}

TEST_F(FontsCanvas, TheSeventeenFontsAreTheTablesFacesOnTheInstalledFamilies)
{
    canvas.InstallDefaultFonts();
    struct Case {
        DefaultFont id;
        const char* family;
        const char* fallback;
        float size;
        bool bold, italic, underline, antialiased, autoHint;
        // The face the installed-fonts list gives the family on this machine.
        const char* file;
    };
    const Case cases[] = {
        {DEFAULTFONT_NORMAL, "Arial", "", 11, false, false, false, true, false, "LiberationSans-Regular.ttf"},
        {DEFAULTFONT_SMALL, "Arial", "", 10, false, false, false, true, false, "LiberationSans-Regular.ttf"},
        {DEFAULTFONT_SMALLER, "Arial", "", 9, false, false, false, true, false, "LiberationSans-Regular.ttf"},
        {DEFAULTFONT_TINY, "Arial", "", 8, false, false, false, true, true, "LiberationSans-Regular.ttf"},
        {DEFAULTFONT_LARGE, "Arial", "", 12, false, false, false, true, false, "LiberationSans-Regular.ttf"},
        {DEFAULTFONT_LARGER, "Arial", "", 14, false, false, false, true, false, "LiberationSans-Regular.ttf"},
        {DEFAULTFONT_EVEN_LARGER, "Arial", "", 17, false, false, false, true, false, "LiberationSans-Regular.ttf"},
        {DEFAULTFONT_HUGE, "Arial", "", 21, false, false, false, true, false, "LiberationSans-Regular.ttf"},
        {DEFAULTFONT_SUPER_HUGE, "Arial", "", 35, false, false, false, true, false, "LiberationSans-Regular.ttf"},
        {DEFAULTFONT_NORMAL_ITALIC, "Arial", "", 11, false, true, false, true, false, "LiberationSans-Italic.ttf"},
        {DEFAULTFONT_NORMAL_BOLD, "Arial", "", 11, true, false, false, true, false, "LiberationSans-Bold.ttf"},
        {DEFAULTFONT_LARGER_BOLD, "Arial", "", 14, true, false, false, true, false, "LiberationSans-Bold.ttf"},
        {DEFAULTFONT_NORMAL_UNDERLINE, "Arial", "", 11, false, false, true, false, false, "LiberationSans-Regular.ttf"},
        {DEFAULTFONT_NARROW, "Arial", "", 12, false, false, false, true, false, "LiberationSans-Regular.ttf"},
        {DEFAULTFONT_UNICODE, "Arial Unicode MS", "Arial", 11, false, false, false, true, false, "DejaVuSans.ttf"},
        {DEFAULTFONT_UNICODE_ITALIC, "Arial Unicode MS", "Arial", 11, false, true, false, true, false,
         "DejaVuSans-Oblique.ttf"},
        {DEFAULTFONT_MONOSPACE, "Consolas", "", 14, false, false, false, true, false, "LiberationMono-Regular.ttf"},
    };
    std::set<const Font*> distinct;
    for (const Case& c : cases) {
        SCOPED_TRACE(DefaultFontNames()[c.id].Bytes());
        Font* font = canvas.GetFont(c.id);
        ASSERT_NE(font, nullptr);
        distinct.insert(font);
        const FontDescription& d = font->GetDescription();
        EXPECT_EQ(d.family, String(c.family));
        EXPECT_EQ(d.fallbackFamily, String(c.fallback));
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(d.bold, c.bold);
        EXPECT_EQ(d.italic, c.italic);
        EXPECT_EQ(d.underline, c.underline);
        EXPECT_EQ(d.antialias, c.antialiased ? 1 : 0);
        EXPECT_EQ(d.autoHint, c.autoHint);
        EXPECT_TRUE(d.kerning);
        // The description's defaults stay.
        EXPECT_FALSE(d.faceIndex.has_value());
        EXPECT_EQ(d.renderer, 0);
        EXPECT_EQ(d.renderMode, 0);
        EXPECT_EQ(d.emboldening, 0.0f);
        EXPECT_EQ(FileName(*font), c.file);
        EXPECT_FALSE(font->UsesSystemRenderer());
        EXPECT_GT(font->GetHeight(), 0);
    }
    EXPECT_EQ(distinct.size(), 17u) << "one font each";
    EXPECT_EQ(canvas.GetFont(DEFAULTFONT_NARROW)->GetDescription().Hash(),
              canvas.GetFont(DEFAULTFONT_LARGE)->GetDescription().Hash())
        << "narrow looks like large";
}

TEST_F(FontsCanvas, AnIdWithoutAFontAndNoIdGiveTheNormalFont)
{
    canvas.InstallDefaultFonts();
    Font* normal = canvas.GetFont(DEFAULTFONT_NORMAL);
    EXPECT_EQ(canvas.GetFont(17), normal);
    EXPECT_EQ(canvas.GetFont(-1), normal);
    EXPECT_EQ(canvas.GetFont(), normal);
}

TEST_F(FontsCanvas, ASecondCallRebuildsEveryFontAndKeepsTheType)
{
    canvas.InstallDefaultFonts();
    const auto* type = FontType();
    ASSERT_NE(type, nullptr);
    // Addresses only: the earlier fonts are gone after the call.
    std::vector<const Font*> first;
    for (int32_t id = 0; id < 17; ++id)
        first.push_back(canvas.GetFont(id));
    const uint32_t live = Font::GetLiveFontCount();

    canvas.InstallDefaultFonts();
    EXPECT_EQ(FontType(), type) << "registered once";
    EXPECT_EQ(Font::GetLiveFontCount(), live) << "the earlier fonts were replaced, not kept";
    for (int32_t id = 0; id < 17; ++id) {
        SCOPED_TRACE(id);
        // Each new font is made while the one it replaces still lives, so its address differs.
        EXPECT_NE(canvas.GetFont(id), first[static_cast<size_t>(id)]);
    }
}

TEST_F(FontsCanvas, TheFontTypeReadsAndWritesTheSeventeenNames)
{
    ASSERT_EQ(FontType(), nullptr) << "a bare canvas has no Font type";
    canvas.InstallDefaultFonts();
    const Util::PropertySerializer& registry = canvas.GetPropertyTypeRegistry();
    struct Case {
        const char* text;
        std::optional<int32_t> id;
        const char* written;
    };
    const Case cases[] = {
        {"DEFAULTFONT_NORMAL", 0, "DEFAULTFONT_NORMAL"},
        {"DEFAULTFONT_SUPER_HUGE", 8, "DEFAULTFONT_SUPER_HUGE"},
        {"DEFAULTFONT_NORMAL_UNDERLINE", 12, "DEFAULTFONT_NORMAL_UNDERLINE"},
        {"DEFAULTFONT_MONOSPACE", 16, "DEFAULTFONT_MONOSPACE"},
        // Layouts' enumeration values are read without regard to letter case.
        {"defaultfont_large", 4, "DEFAULTFONT_LARGE"},
        {"DEFAULTFONT_GIANT", std::nullopt, nullptr},
        {"8", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = registry.Deserialize(kDefaultFontTypeName, c.text);
        ASSERT_EQ(read.has_value(), c.id.has_value());
        if (!read)
            continue;
        const DefaultFont* font = boost::any_cast<DefaultFont>(&read->value);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(static_cast<int32_t>(*font), *c.id);
        const std::optional<String> written = registry.SerializeValue(kDefaultFontTypeName, read->value, boost::any());
        ASSERT_TRUE(written);
        EXPECT_EQ(written->Bytes(), c.written);
    }
}

TEST_F(FontsCanvas, ALayoutsFontPropertyReadsTheIdAndIsWrittenBackByName)
{
    canvas.InstallDefaultFonts();
    Util::PropertyHolder holder;
    holder.AddTypedProperty<DefaultFont>("Readout Font", kDefaultFontTypeName, DEFAULTFONT_NORMAL);
    const Util::PropertySerializer& registry = canvas.GetPropertyTypeRegistry();
    DeferredSignalEmit emit =
        ReadLayoutProperty(holder, registry, nullptr, "Readout Font", kDefaultFontTypeName, "DEFAULTFONT_SUPER_HUGE");
    EXPECT_EQ(holder.GetTypedProperty<DefaultFont>("Readout Font"), DEFAULTFONT_SUPER_HUGE);
    EXPECT_EQ(canvas.GetFont(*holder.GetTypedProperty<DefaultFont>("Readout Font"))->GetDescription().size, 35.0f);
    std::vector<Util::PropertySerializer::SerializedProperty> written;
    ASSERT_TRUE(registry.SerializeProperties(holder, written));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].value, String("DEFAULTFONT_SUPER_HUGE"));
    EXPECT_EQ(written[0].typeName, String(kDefaultFontTypeName));
}

TEST_F(FontsCanvas, AFontTypeRegisteredEarlierStays)
{
    // An earlier user of the canvas read "Font" values by names of its own.
    enum class Own { kPlain, kFancy };
    ASSERT_TRUE(RegisterCaselessEnumType<Own>(canvas.GetPropertyTypeRegistry(), kDefaultFontTypeName,
                                              {String("Plain"), String("Fancy")}));
    const auto* type = FontType();
    canvas.InstallDefaultFonts();
    EXPECT_EQ(FontType(), type);
    const Util::PropertySerializer& registry = canvas.GetPropertyTypeRegistry();
    EXPECT_FALSE(registry.Deserialize(kDefaultFontTypeName, "DEFAULTFONT_SUPER_HUGE"));
    ASSERT_TRUE(registry.Deserialize(kDefaultFontTypeName, "Fancy"));
    EXPECT_NE(canvas.GetFont(DEFAULTFONT_SUPER_HUGE), canvas.GetFont(DEFAULTFONT_NORMAL)) << "the fonts are made";
}

// The rows of a text drawn in white on transparent black: how many pixels each row covers, and
// whether any pixel is only partly covered.
struct Coverage {
    std::map<int32_t, int32_t> rows;
    int32_t partial = 0;
    int32_t widestRow = 0;
};

Coverage DrawWhite(Font& font, const char* text)
{
    OffscreenMemoryDrawContext dc("Fonts");
    dc.Resize(Size(120, 40), 1.0f);
    dc.Clear();
    dc.DrawText(font, Point(4, 4), text, 0xffffff, 255);
    const Native::DIBSection& section = *dc.GetDIBSection();
    Coverage coverage;
    for (int32_t y = 0; y < section.height; ++y) {
        for (int32_t x = 0; x < section.width; ++x) {
            const uint32_t pixel = section.pixels[static_cast<std::ptrdiff_t>(y) * section.stride + x];
            if (pixel == 0)
                continue;
            ++coverage.rows[y];
            if (pixel != 0xffffffffu)
                ++coverage.partial;
        }
        if (const auto row = coverage.rows.find(y); row != coverage.rows.end())
            coverage.widestRow = std::max(coverage.widestRow, row->second);
    }
    return coverage;
}

TEST_F(FontsCanvas, TheUnderlinedFontDrawsAnUnderlineInWholePixels)
{
    canvas.InstallDefaultFonts();
    const char* const text = "mom";
    const int32_t width = canvas.GetFont(DEFAULTFONT_NORMAL_UNDERLINE)->GetStringWidth(text, 1);
    const Coverage underlined = DrawWhite(*canvas.GetFont(DEFAULTFONT_NORMAL_UNDERLINE), text);
    const Coverage normal = DrawWhite(*canvas.GetFont(DEFAULTFONT_NORMAL), text);

    EXPECT_EQ(underlined.partial, 0) << "no anti-aliasing";
    EXPECT_GT(normal.partial, 0) << "the normal font is anti-aliased";
    // "mom" has no descenders: only the underline spans (nearly) the whole text below the letters.
    EXPECT_GE(underlined.widestRow, width - 2);
    EXPECT_LT(normal.widestRow, width - 2);
    ASSERT_FALSE(underlined.rows.empty());
    ASSERT_FALSE(normal.rows.empty());
    EXPECT_GT(underlined.rows.rbegin()->first, normal.rows.rbegin()->first) << "the line lies below the letters";
}

}  // namespace
}  // namespace UI
