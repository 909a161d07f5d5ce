/*
 * Builds one scene of sample texts and a context menu with two submenus, moves a pointer onto a
 * menu row, and checks the resulting pixels. MenuScene prepares the canvas, builds the windows and
 * computes the points to probe. ExpectScene reads pixels through a function passed in, so the same
 * checks serve a recorded image and a real X11 window. Both fixtures follow one order: prepare the
 * canvas, open the host window, build the scene in its frame. Only then does a test send the
 * pointer move that the checks depend on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelProperMenu.h"

// The family's shared context menu, opened over text in the default fonts, in a host window whose
// presented image is written out for a look, and the same scene in a real X11 window.
namespace {

using UI::Point;
using UI::Rect;

// The colours all differ, so an exact match names the part that was painted. Pixels are read as
// 0xRRGGBB, so the alpha byte here is masked off before each comparison.
constexpr uint32_t kBackground = 0xFF1E2328u;
constexpr uint32_t kFrame = 0xFF5A6470u;
constexpr uint32_t kSelected = 0xFF2D7DD2u;
constexpr uint32_t kUnselected = 0xFF2A2F36u;
constexpr uint32_t kTextSelected = 0xFFFFFFFFu;
constexpr uint32_t kTextUnselected = 0xFFB4BEC8u;
constexpr uint32_t kSampleText = 0xFFE6E6E6u;

// As the main window sets a canvas up: the default fonts, a palette with the menu's entries and the
// family's types; then a root with text in some default fonts and the shared context menu, made by
// the factory and opened with "Presets" highlighted and its submenu open.
struct MenuScene {
    // Maps each font to the text drawn in it, so that ExpectScene can apply different rules to
    // different fonts. These pointers, like the menus below, only refer to the windows; the struct
    // does not delete them.
    std::map<UI::DefaultFont, UI::Text*> samples;
    UI::CorvelProperMenu* menu = nullptr;
    UI::CorvelProperMenu* presets = nullptr;
    UI::CorvelProperMenu* bands = nullptr;

    // Has to run before Build, which asks the window factory for the type "Menu" and needs the
    // family's types registered by then.
    static void PrepareCanvas(UI::Canvas& canvas)
    {
        canvas.InstallDefaultFonts();
        auto palette = std::make_shared<UI::Palette>();
        palette->SetColor("MenuFrameColor", kFrame);
        palette->SetColor("MenuSelectedColor", kSelected);
        palette->SetColor("MenuUnselectedColor", kUnselected);
        palette->SetColor("MenuTextSelectedColor", kTextSelected);
        palette->SetColor("MenuTextUnselectedColor", kTextUnselected);
        palette->SetColor("TouchscreenPrimaryColor", 0xFF40C0F0u);
        canvas.SetPalette(palette);
        UI::RegisterCorvelControlTypes(canvas.GetWindowFactory());
    }
    // Reports failure as a bool because googletest's fatal assertions cannot be used in a function
    // that returns a value. It gives false if a menu could not be made or the top menu did not
    // become visible. The highlight and the open submenu come later, from the pointer move in each
    // test.
    bool Build(UI::Frame& frame)
    {
        auto* root = new TestSupport::FilledWindow(&frame, nullptr, "Main", kBackground);
        root->SetBounds(0, 0, frame.GetWidth(), frame.GetHeight());
        frame.SetRootWindow(root);
        struct Sample {
            UI::DefaultFont font;
            const char* text;
            int32_t y;
        };
        // The samples start at x = 10 and the menu opens at x = 150. A longer text could reach
        // under the menu, whose pixels would then be counted as the text's ink.
        const Sample texts[] = {
            {UI::DEFAULTFONT_NORMAL, "Band 1 Width 100 %", 8},
            {UI::DEFAULTFONT_LARGER_BOLD, "Stereo Imager", 28},
            {UI::DEFAULTFONT_NORMAL_UNDERLINE, "Help on this page", 52},
            {UI::DEFAULTFONT_MONOSPACE, "-12.5 dB", 72},
            {UI::DEFAULTFONT_SUPER_HUGE, "42", 96},
        };
        for (const Sample& sample : texts) {
            auto* text =
                new UI::Text(&frame, root, String("Sample %1").Arg(static_cast<int32_t>(sample.font)), sample.text,
                             static_cast<unsigned int>(sample.font), 4, Point(10, sample.y), kSampleText);
            text->SetEnabled(true);
            samples[sample.font] = text;
        }

        UI::Canvas& canvas = *frame.GetCanvas();
        // Gives null in two cases: the factory makes nothing, or it makes a window that is not a
        // CorvelProperMenu. The second would mean that the family's type was not the one
        // registered for "Menu".
        const auto make = [&](const char* name) {
            Quendle::DesignInterface* made = canvas.GetWindowFactory().CreateWindow("Menu", &frame, nullptr, name);
            return made != nullptr ? dynamic_cast<UI::CorvelProperMenu*>(made->GetWindow()) : nullptr;
        };
        menu = make("Shared Context Menu");
        presets = make("Presets Menu");
        bands = make("Bands Menu");
        // Checked before first use, since the lines below call all three menus without looking.
        if (menu == nullptr || presets == nullptr || bands == nullptr)
            return false;
        frame.SetSharedContextMenu(menu);
        for (const char* text : {"Reset", "Wide", "Narrow"})
            presets->AddTextItem(text);
        bands->AddTextItem("All Bands");
        // The order fixes the row numbers used everywhere else: Copy 0, Presets 1, Bands 2, Edit
        // 3. A row put in between would shift the submenus and all the probed points.
        for (const char* text : {"Copy", "Presets", "Bands", "Edit"})
            menu->AddTextItem(text);
        // The top menu holds the mouse and hands the submenus their events.
        presets->SetModal(false);
        bands->SetModal(false);
        // Rows are named by index, so the items have to be added first.
        menu->SetSubmenu(1, presets);
        menu->SetSubmenu(2, bands);
        menu->ShowAt(nullptr, Point(150, 20));
        return menu->IsVisible();
    }
    // A point of a row, in frame coordinates: `dx` from the menu's left edge, the row's middle.
    Point RowPoint(uint32_t row, int32_t dx) const
    {
        // Item rectangles are relative to the menu, while pixels are read in frame coordinates,
        // hence the shift by the menu's position. The row must be one of those added in Build.
        const Rect r = menu->GetItems()[row].rect.Translated(menu->GetFramePosition());
        return Point(r.x1 + dx, (r.y1 + r.y2) / 2);
    }
    // The left column of a row's arrow, where the triangle covers whole pixels.
    Point ArrowPoint(uint32_t row) const
    {
        // Works from the menu's right edge inward by the arrow's width, the inset and 2 more, then
        // down to the middle of an arrow centred in the row. It can also be asked for a row
        // without a submenu, to show that no arrow is there.
        const Rect r = menu->GetItems()[row].rect.Translated(menu->GetFramePosition());
        const UI::DIBits& arrow = *menu->GetArrow();
        return Point(menu->GetFramePosition().x + menu->GetWidth() - arrow.width - UI::Menu::kInset - 2,
                     r.y1 + (UI::Menu::kRowHeight - arrow.height) / 2 + arrow.height / 2);
    }
};

// The pixels of a frame rectangle that differ from the background, and their colours.
struct Ink {
    // Counts pixels that differ from the background. widestRow is the highest number of such
    // pixels in one row, not the distance between the first and the last, so gaps between letters
    // make it smaller.
    int32_t count = 0;
    std::set<uint32_t> colours;
    int32_t widestRow = 0;
};
Ink InkIn(const Rect& r, const std::function<uint32_t(int32_t, int32_t)>& pixel, uint32_t background)
{
    Ink ink;
    for (int32_t y = r.y1; y <= r.y2; ++y) {
        int32_t row = 0;
        for (int32_t x = r.x1; x <= r.x2; ++x) {
            // Alpha is dropped on both sides, because the reader may leave it out while the colour
            // constants carry 0xFF.
            const uint32_t p = pixel(x, y) & 0xFFFFFFu;
            if (p == (background & 0xFFFFFFu))
                continue;
            ++ink.count;
            ++row;
            ink.colours.insert(p);
        }
        ink.widestRow = std::max(ink.widestRow, row);
    }
    return ink;
}

// What both pictures show, read through a pixel reader of frame coordinates (0xRRGGBB).
void ExpectScene(const MenuScene& scene, const std::function<uint32_t(int32_t, int32_t)>& pixel)
{
    // Brings constants and read pixels to the same 24 bits.
    const auto rgb = [](uint32_t colour) { return colour & 0xFFFFFFu; };
    const UI::CorvelProperMenu& menu = *scene.menu;
    const Point at = menu.GetFramePosition();
    EXPECT_EQ(rgb(pixel(at.x, at.y)), rgb(kFrame)) << "the menu's frame";
    // Four pixels in from the menu's left edge is past the frame, so the row's own fill shows.
    EXPECT_EQ(rgb(pixel(scene.RowPoint(0, 4).x, scene.RowPoint(0, 4).y)), rgb(kUnselected));
    EXPECT_EQ(rgb(pixel(scene.RowPoint(1, 4).x, scene.RowPoint(1, 4).y)), rgb(kSelected)) << "the highlight";
    EXPECT_EQ(rgb(pixel(scene.ArrowPoint(1).x, scene.ArrowPoint(1).y)), rgb(kTextSelected))
        << "the highlighted row's arrow";
    // Row 2 has a submenu but no highlight, so its arrow must keep the unselected text colour
    // while row 1's has the selected one.
    EXPECT_EQ(rgb(pixel(scene.ArrowPoint(2).x, scene.ArrowPoint(2).y)), rgb(kTextUnselected))
        << "the other submenu row's arrow";
    EXPECT_EQ(rgb(pixel(scene.ArrowPoint(0).x, scene.ArrowPoint(0).y)), rgb(kUnselected)) << "no submenu, no arrow";
    // Row 0 is not highlighted, so its text is measured against the unselected fill. Against the
    // window background the whole fill would count as ink.
    const Rect copyText = menu.GetItems()[0].window->GetFrameRect();
    EXPECT_GT(InkIn(copyText, pixel, kUnselected).count, 15) << "the row's text";

    // A fatal failure here leaves only this function: the submenu and text checks are skipped, but
    // the calling test goes on.
    ASSERT_TRUE(scene.presets->IsVisible()) << "the highlighted row opened its submenu";
    const Point sub = scene.presets->GetFramePosition();
    // The submenu may share at most the menu's last column: with the menu at 150 and a width of
    // 80, it must start at 229 or later.
    EXPECT_GT(sub.x, at.x + menu.GetWidth() - 2);
    EXPECT_EQ(rgb(pixel(sub.x, sub.y)), rgb(kFrame));
    EXPECT_EQ(rgb(pixel(sub.x + 4, sub.y + 11)), rgb(kUnselected));
    EXPECT_FALSE(scene.bands->IsVisible());

    for (const auto& [font, text] : scene.samples) {
        SCOPED_TRACE(UI::DefaultFontNames()[font].Bytes());
        const Ink ink = InkIn(text->GetFrameRect(), pixel, kBackground);
        EXPECT_GT(ink.count, 20) << "text drawn";
        // The underlined font is expected in one flat colour, so any second colour means
        // smoothing. The underline appears as a row with ink over almost the whole width, with 2
        // pixels of tolerance. The other fonts must show blended shades, so more than three
        // colours.
        if (font == UI::DEFAULTFONT_NORMAL_UNDERLINE) {
            EXPECT_EQ(ink.colours.size(), 1u) << "one colour: no anti-aliasing";
            EXPECT_GE(ink.widestRow, text->GetWidth() - 2) << "the underline";
        } else {
            EXPECT_GT(ink.colours.size(), 3u) << "anti-aliased";
        }
    }
    EXPECT_GE(scene.samples.at(UI::DEFAULTFONT_SUPER_HUGE)->GetHeight(), 35);
}

class CorvelProperMenuPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    CorvelProperMenuPicture()
    {
        MenuScene::PrepareCanvas(canvas_);
        // The window is 320 x 160, as both ends of each range count. The scene takes its root size
        // from the frame, so the window has to be open before Build runs.
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 319, 0, 159), 1);
        // A constructor cannot use fatal assertions, so the result is kept and the test asserts it
        // first.
        built_ = scene_.Build(*host_->GetFrame());
        Win::PumpMessages();
    }
    ~CorvelProperMenuPicture() override
    {
        // Closed by hand so that the messages this leaves behind are handled while the canvas and
        // the settings still exist.
        host_.reset();
        Win::PumpMessages();
    }
    uint32_t Presented(int32_t x, int32_t y) const { return TestSupport::PresentedPixel(*host_, x, y); }

    // The order of the members matters: the settings use the registry, and the host window uses
    // the canvas and the settings. Members are destroyed in reverse, so each outlives what depends
    // on it.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/CorvelProperMenuPicture", registry_};
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    MenuScene scene_;
    bool built_ = false;
};

TEST_F(CorvelProperMenuPicture, TheSharedMenuShowsPaletteColoursAndArrowsOverDefaultFontText)
{
    // If the build failed, the menu pointers may still be null, and the steps below would use
    // them.
    ASSERT_TRUE(built_);
    ASSERT_NE(host_->GetPresentedImage(), nullptr) << "headless: the window's recorded image";
    EXPECT_EQ(host_->GetFrame()->GetSharedContextMenu(), scene_.menu);
    const Point presets = scene_.RowPoint(1, 10);
    // The move is posted rather than sent, so nothing happens until the messages are pumped. It
    // goes to the host window, and the frame has to pass it to the open menu.
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_MOUSEMOVE, 0, Win::MAKELPARAM(presets.x, presets.y));
    Win::PumpMessages();
    ASSERT_EQ(scene_.menu->GetHighlightedRow(), 1u) << "the open menu holds the mouse";

    ExpectScene(scene_, [this](int32_t x, int32_t y) { return Presented(x, y); });

    const std::filesystem::path picture = TestSupport::PictureFolder() / "CorvelProperMenuPicture.png";
    // Failed expectations in ExpectScene do not end the test, so the picture is still written and
    // can be looked at when a colour is wrong.
    ASSERT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);
    std::cout << "picture: " << picture.string() << "\n";
}

// The same scene inside an X11 parent; a second X client moves the pointer onto "Presets", and the
// pixels read back from the server show the opened menus and the text.
class X11CorvelProperMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    // The work is done here and not in a constructor because skipping and fatal assertions need a
    // plain void function to return from. Without a display the host stays null, and the reset in
    // TearDown then does nothing.
    void SetUp() override
    {
        if (!parent_.Open(400, 300))
            GTEST_SKIP() << "no X display";
        MenuScene::PrepareCanvas(canvas_);
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", nullptr, nullptr)));
        host_->GetFrame()->SetPaintEnabled(true);
        host_->OpenAt(parent_.Handle(), nullptr, "Editor", Rect(0, 319, 0, 159), true, UI::Native::HostWindowOptions(),
                      false);
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        // A zero id means there is no X window, and neither the pointer moves nor the pixel reads
        // below could work.
        ASSERT_NE(x_, 0u);
        ASSERT_TRUE(scene_.Build(*host_->GetFrame()));
        // The X server works on its own time, so the tests let it catch up after building and
        // after each move, before they look at any state or pixel.
        TestSupport::SettleX11(2);
    }
    // The host window sits inside the parent's window, so it is closed while the parent still
    // exists.
    void TearDown() override { host_.reset(); }

    UI::Canvas canvas_{"UI/Layout"};
    TestSupport::X11Parent parent_;
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    MenuScene scene_;
    X11Client::WindowId x_ = 0;
};

TEST_F(X11CorvelProperMenu, APointerOnASubmenuRowHighlightsItAndOpensTheSubmenuOnTheServer)
{
    const Point presets = scene_.RowPoint(1, 10);
    X11Client::SendMotion(x_, presets.x, presets.y);
    TestSupport::SettleX11(3);
    // Fatal, because the pixel checks that follow assume that row 1 is highlighted.
    ASSERT_EQ(scene_.menu->GetHighlightedRow(), 1u);
    ExpectScene(scene_, [this](int32_t x, int32_t y) { return X11Client::PixelAt(x_, x, y); });

    // On to "Bands": its arrow takes the selected colour, the first arrow goes back.
    const Point bands = scene_.RowPoint(2, 10);
    X11Client::SendMotion(x_, bands.x, bands.y);
    TestSupport::SettleX11(3);
    ASSERT_EQ(scene_.menu->GetHighlightedRow(), 2u);
    // The reverse of the arrow colours ExpectScene found a moment ago: the highlight moved from
    // row 1 to row 2, and row 1 must have been painted again.
    EXPECT_EQ(X11Client::PixelAt(x_, scene_.ArrowPoint(2).x, scene_.ArrowPoint(2).y), kTextSelected & 0xFFFFFFu);
    EXPECT_EQ(X11Client::PixelAt(x_, scene_.ArrowPoint(1).x, scene_.ArrowPoint(1).y), kTextUnselected & 0xFFFFFFu);
    // Moving to another row with a submenu swaps the two: the new one opens and the earlier one
    // closes.
    EXPECT_TRUE(scene_.bands->IsVisible());
    EXPECT_FALSE(scene_.presets->IsVisible());
}

}  // namespace
