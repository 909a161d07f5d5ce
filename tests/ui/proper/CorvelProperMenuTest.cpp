#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "tests/support/WindowPixels.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/ImageCache.h"
#include "ui/palette/Palette.h"
#include "ui/proper/CorvelProperMenu.h"

namespace UI {
namespace {

constexpr uint32_t kFrame = 0xFF102030u;
constexpr uint32_t kSelected = 0xFF2060A0u;
constexpr uint32_t kUnselected = 0xFF303030u;
constexpr uint32_t kTextSelected = 0xFFFFE040u;
constexpr uint32_t kTextUnselected = 0xFFC8C8C8u;
constexpr uint32_t kTouchscreen = 0xFF40C0F0u;

struct MenuEntry {
    const char* name;
    uint32_t color;
};
const MenuEntry kMenuEntries[] = {
    {"MenuFrameColor", kFrame},
    {"MenuSelectedColor", kSelected},
    {"MenuUnselectedColor", kUnselected},
    {"MenuTextSelectedColor", kTextSelected},
    {"MenuTextUnselectedColor", kTextUnselected},
    {"TouchscreenPrimaryColor", kTouchscreen},
};

// The alpha bytes of a bitmap and whether every pixel's colour is the one given.
std::vector<uint8_t> Alphas(const DIBits& bits)
{
    std::vector<uint8_t> alphas;
    for (int32_t i = 0; i < bits.width * bits.height; ++i)
        alphas.push_back(static_cast<uint8_t>(bits.pixels[static_cast<std::size_t>(i)] >> 24));
    return alphas;
}
// Pixels without alpha have no colour to speak of unless every pixel is asked for.
bool AllOfColour(const DIBits& bits, uint32_t color, bool visibleOnly = false)
{
    for (int32_t i = 0; i < bits.width * bits.height; ++i) {
        const uint32_t pixel = bits.pixels[static_cast<std::size_t>(i)];
        if ((pixel >> 24 != 0 || !visibleOnly) && (pixel & 0xFFFFFFu) != (color & 0xFFFFFFu))
            return false;
    }
    return true;
}

// A canvas with the default fonts and a palette of the menu's six entries, less those a test leaves
// out; a menu of three rows whose middle one opens a submenu.
struct CorvelMenus : ::testing::Test {
    Canvas canvas{"UI/Layouts"};
    std::shared_ptr<Palette> palette = std::make_shared<Palette>();
    Frame frame{&canvas, Point(0, 0), Rect(0, 399, 0, 299)};
    DrawContext dc;
    CorvelProperMenu* menu = nullptr;
    CorvelProperMenu* submenu = nullptr;

    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    CorvelMenus()
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        canvas.InstallDefaultFonts();
        canvas.SetPalette(palette);
        frame.AttachHost(&dc, &dc);
    }
    void Make(std::optional<std::string> leftOut = std::nullopt)
    {
        for (const MenuEntry& entry : kMenuEntries) {
            if (!leftOut || *leftOut != entry.name)
                palette->SetColor(entry.name, entry.color);
        }
        // Plain menus fall back to this one; the family's menu never does.
        palette->SetColor("DialogBackgroundColor", 0xFF3C3C3Cu);
        menu = new CorvelProperMenu(&frame, nullptr, "Shared Context Menu");
        submenu = new CorvelProperMenu(&frame, nullptr, "Submenu");
        submenu->AddTextItem("Reset");
        for (const char* text : {"Copy", "Presets", "Edit"})
            menu->AddTextItem(text);
        menu->SetSubmenu(1, submenu);
        menu->Show();
    }
    // The arrow's middle pixel on its left edge, which the triangle covers whole, in a row.
    Point ArrowPoint(int32_t row) const
    {
        const int32_t left = menu->GetWidth() - menu->GetArrow()->width - Menu::kInset - 2;
        return Point(left, Menu::kRowHeight * row + (Menu::kRowHeight - menu->GetArrow()->height) / 2 +
                               menu->GetArrow()->height / 2);
    }
};

TEST_F(CorvelMenus, TheSixPaletteEntriesColourTheMenuAndItsArrows)
{
    Make();
    EXPECT_EQ(menu->GetFrameColor(), kFrame);
    EXPECT_EQ(menu->GetHighlightColor(), kSelected);
    EXPECT_EQ(menu->GetBackgroundColor(), kUnselected);
    EXPECT_EQ(menu->GetHighlightedTextColor(), kTextSelected);
    EXPECT_EQ(menu->GetTextColor(), kTextUnselected);
    EXPECT_EQ(menu->GetColor(), kTouchscreen) << "not the dialog background";
    EXPECT_EQ(menu->GetTypeName(), String("CorvelProperMenu"));

    ASSERT_NE(menu->GetHighlightedArrow(), nullptr);
    ASSERT_NE(menu->GetArrow(), nullptr);
    EXPECT_TRUE(AllOfColour(*menu->GetHighlightedArrow(), kTextSelected));
    EXPECT_TRUE(AllOfColour(*menu->GetArrow(), kTextUnselected));
    // The archive's arrows are white; recolouring keeps their alpha and leaves the shared copy alone.
    const std::shared_ptr<DIBits> archived = LoadImageBits(CorvelProperMenu::kSelectedArrowImage, 0.0f);
    ASSERT_NE(archived, nullptr);
    EXPECT_TRUE(AllOfColour(*archived, 0xFFFFFFu, true));
    EXPECT_EQ(Alphas(*menu->GetHighlightedArrow()), Alphas(*archived));
    EXPECT_EQ(menu->GetHighlightedArrow()->width, 5);
    EXPECT_EQ(menu->GetHighlightedArrow()->height, 9);
}

TEST_F(CorvelMenus, ASubmenuRowShowsItsArrowInTheRowsTextColourHighlightedOrNot)
{
    Make();
    {
        TestSupport::WindowPixels pixels(*menu);
        EXPECT_EQ(pixels.At(ArrowPoint(1).x, ArrowPoint(1).y), kTextUnselected);
        EXPECT_EQ(pixels.At(ArrowPoint(0).x, ArrowPoint(0).y), kUnselected) << "no submenu, no arrow";
        EXPECT_EQ(pixels.At(0, 0), kFrame);
    }
    ASSERT_TRUE(menu->OnMouseMove(Point(10, Menu::kRowHeight + 5), 0));
    ASSERT_EQ(menu->GetHighlightedRow(), 1u);
    TestSupport::WindowPixels pixels(*menu);
    EXPECT_EQ(pixels.At(ArrowPoint(1).x, ArrowPoint(1).y), kTextSelected);
    EXPECT_EQ(pixels.At(Menu::kInset + 2, ArrowPoint(1).y), kSelected) << "on the highlight";
}

TEST_F(CorvelMenus, ApplyingAChangedSelectedTextColourRecoloursTheSelectedArrowAtOnce)
{
    Make();
    ASSERT_TRUE(menu->OnMouseMove(Point(10, Menu::kRowHeight + 5), 0));
    constexpr uint32_t kNewText = 0xFF00FF00u;
    palette->SetColor("MenuTextSelectedColor", kNewText);
    canvas.UpdatePaletteColors();
    EXPECT_EQ(menu->GetHighlightedTextColor(), kNewText);
    EXPECT_TRUE(AllOfColour(*menu->GetHighlightedArrow(), kNewText));
    EXPECT_TRUE(AllOfColour(*menu->GetArrow(), kTextUnselected));
    TestSupport::WindowPixels pixels(*menu);
    EXPECT_EQ(pixels.At(ArrowPoint(1).x, ArrowPoint(1).y), kNewText);
}

TEST_F(CorvelMenus, AnEntryThePaletteLacksIsTransparent)
{
    for (const MenuEntry& entry : kMenuEntries) {
        SCOPED_TRACE(entry.name);
        palette = std::make_shared<Palette>();
        canvas.SetPalette(palette);
        Make(entry.name);
        const uint32_t seen[] = {menu->GetFrameColor(),           menu->GetHighlightColor(), menu->GetBackgroundColor(),
                                 menu->GetHighlightedTextColor(), menu->GetTextColor(),      menu->GetColor()};
        for (std::size_t n = 0; n < std::size(kMenuEntries); ++n)
            EXPECT_EQ(seen[n], std::string(kMenuEntries[n].name) == entry.name ? 0u : kMenuEntries[n].color);
        delete menu;
        delete submenu;
    }
}

TEST_F(CorvelMenus, WithoutAFrameColourTheFrameIsNotDrawn)
{
    Make("MenuFrameColor");
    TestSupport::WindowPixels pixels(*menu);
    // The probe starts opaque black; the row background starts one pixel in.
    EXPECT_EQ(pixels.At(0, 0), 0xFF000000u);
    EXPECT_EQ(pixels.At(menu->GetWidth() - 1, 10), 0xFF000000u);
    EXPECT_EQ(pixels.At(1, 1), kUnselected);
}

TEST_F(CorvelMenus, WithoutAPaletteEverythingIsTransparent)
{
    canvas.SetPalette(nullptr);
    menu = new CorvelProperMenu(&frame, nullptr, "Bare");
    EXPECT_EQ(menu->GetFrameColor(), 0u);
    EXPECT_EQ(menu->GetBackgroundColor(), 0u);
    EXPECT_EQ(menu->GetTextColor(), 0u);
    EXPECT_EQ(menu->GetColor(), 0u);
    EXPECT_TRUE(AllOfColour(*menu->GetArrow(), 0u));
}

TEST_F(CorvelMenus, WithoutOneArrowNoArrowIsDrawn)
{
    Make();
    const Point arrow = ArrowPoint(1);
    // What a missing file leaves: one arrow empty.
    menu->SetArrowBitmaps(menu->GetHighlightedArrow(), nullptr);
    TestSupport::WindowPixels pixels(*menu);
    EXPECT_EQ(pixels.At(arrow.x, arrow.y), kUnselected);
    menu->OnPaletteChanged();
    EXPECT_EQ(menu->GetArrow(), nullptr) << "recolouring an empty arrow does nothing";
}

}  // namespace
}  // namespace UI
