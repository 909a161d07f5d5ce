/*
 * Drives a list box, its scroll bar and a context menu through a real host window and checks both
 * the list's state and the pixels shown. Editor builds the same window tree for both fixtures.
 * ScrollListPicture opens it in a popup host and posts window messages, pumping after each one.
 * X11ScrollList opens it inside an X11 parent, sends events from a second client and advances a
 * manual clock, since held presses repeat on canvas ticks. In both, the host window is destroyed
 * before the canvas it was made with.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "platform/system/TickCount.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/Menu.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DrawContext.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// The list box as the product reaches it: made by a layout inside a host window, driven by the
// window messages a user's wheel, keys and clicks become, and seen in the presented image.
namespace {

using UI::Point;
using UI::Rect;

constexpr uint32_t kBackground = 0xFF203040u;
constexpr uint32_t kListColor = 0xFF303848u;
// The thumb and track colours are the flat bar's fallbacks. They hold because Editor sets no
// slider colours in the palette.
constexpr uint32_t kThumb = 0xFF7F7F7Fu;
constexpr uint32_t kTrack = 0xFFD5D5D5u;

// The child's Name is the key Editor::Build looks it up by. The list covers x 20 to 219 and y 20
// to 169 of the frame, and the pixel checks are placed by these numbers.
const char* const kLayout =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
    "<NewChild Name=\"Presets ListBox\" Type=\"ListBox\" X=\"20\" Y=\"20\" Width=\"200\" Height=\"150\">"
    "<Property Name=\"Cell Height\" Type=\"Int\" Value=\"18\" />"
    "<Property Name=\"Font\" Type=\"Font\" Value=\"DEFAULTFONT_NORMAL\" />"
    "</NewChild>\n"
    "</QxCanvasLayout-1>\n";

// A control that opens the frame's shared menu on a right click, with two rows.
class MenuOwner : public UI::Window {
public:
    MenuOwner(UI::Frame* frame, UI::Window* parent) : UI::Window(frame, parent, "Menu Owner") {}
    bool OnRightDown(const Point& point, uint32_t) override
    {
        // The frame's menu may not be set. The click is then reported as not handled.
        UI::Menu* const menu = GetFrame()->GetSharedContextMenu();
        if (menu == nullptr)
            return false;
        // The menu is shared and outlives each click, so without clearing it every right click
        // would add two more rows.
        menu->Clear();
        menu->AddTextItem("Copy").Connect(*this, [this] { chosen.push_back("Copy"); });
        menu->AddTextItem("Paste").Connect(*this, [this] { chosen.push_back("Paste"); });
        menu->ShowAt(this, point);
        return true;
    }
    void Paint(UI::DrawContext& dc) override
    {
        dc.FillRect(GetClientRect(), UI::DrawContext::kFill, 0xFF805020u, 255);
        UI::Window::Paint(dc);
    }
    std::vector<std::string> chosen;
};

// The editor's window tree: a root that loads the layout, the list filled with 30 presets, and
// a menu owner beside it.
struct Editor {
    UI::Window* root = nullptr;
    UI::ListBox* list = nullptr;
    MenuOwner* owner = nullptr;
    UI::Menu* menu = nullptr;

    // Returns false when the layout does not load or holds no list box of the expected name. The
    // later pointers are then still null, so a test must check the result before it uses Bar or
    // the other helpers.
    bool Build(UI::Frame& frame, const TestSupport::ScratchFolder& folder)
    {
        UI::Canvas& canvas = *frame.GetCanvas();
        // The widget types have to be known to the factory before the layout that names the
        // ListBox type is loaded.
        UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
        root = new UI::Window(&frame, nullptr, "Main");
        frame.SetRootWindow(root);
        if (!TestSupport::LoadLayoutText(frame, *root, folder, "UI/Layout/Presets.layout", kLayout))
            return false;
        // The cast gives null both for a missing child and for one of another type, so one check
        // covers the two.
        list = dynamic_cast<UI::ListBox*>(root->FindChild("Presets ListBox"));
        if (list == nullptr)
            return false;
        list->SetColorProperty(kListColor);
        // The fourth colour, 0xFFF0C040, is the fill of a selected cell that the picture test
        // looks for.
        list->SetItemColors(0xFFE0E0E0u, 0xFF101010u, std::nullopt, 0xFFF0C040u, std::nullopt, std::nullopt);
        for (int i = 0; i < 30; ++i)
            list->InsertItem(String("Preset %1").Arg(i + 1));
        owner = new MenuOwner(&frame, root);
        // Covers x from 240, clear of the list's right edge at 219, so a right click at (280, 40)
        // lands on this window.
        owner->SetBounds(240, 20, 55, 50);
        menu = new UI::Menu(&frame, nullptr, "Shared Context Menu");
        frame.SetSharedContextMenu(menu);
        return true;
    }
    UI::ScrollBar& Bar() const { return *list->GetScrollView()->GetVerticalScrollBar(); }
    // The thumb's first row in frame coordinates.
    int32_t ThumbTop() const { return Bar().GetFramePosition().y + 2 + Bar().GetThumbOffset(); }
    // The middle of a bar 12 wide. The flat track begins 3 pixels in, so a column closer to the
    // edge could miss both track and thumb.
    int32_t BarX() const { return Bar().GetFramePosition().x + 6; }
};

class ScrollListPicture : public ::testing::Test {
protected:
    ScrollListPicture()
    {
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 299, 0, 199), 1, kBackground);
        // A fatal assertion cannot be used in a constructor, so the result is kept and the test
        // asserts it first.
        built_ = editor_.Build(*host_->GetFrame(), folder_);
        Win::PumpMessages();
    }
    ~ScrollListPicture() override
    {
        // Closing the host explicitly lets the messages this causes be pumped while the canvas and
        // settings still exist.
        host_.reset();
        Win::PumpMessages();
    }
    uint32_t Presented(int32_t x, int32_t y) const { return TestSupport::PresentedPixel(*host_, x, y); }
    // A wheel message carries its point in screen coordinates, unlike the button messages, which
    // take client coordinates and are posted without this conversion.
    Win::LPARAM ScreenPoint(int32_t x, int32_t y) const
    {
        Win::POINT origin{0, 0};
        Win::ClientToScreen(host_->GetNativeHandle(), &origin);
        return Win::MAKELPARAM(origin.x + x, origin.y + y);
    }
    // Pumps right after posting, so the effect of the message can be checked as soon as this
    // returns.
    void Post(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
    {
        Win::PostMessageW(host_->GetNativeHandle(), message, wParam, lParam);
        Win::PumpMessages();
    }

    // Declared before settings_, whose initializer takes it.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/ScrollListPicture", registry_};
    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Editor editor_;
    bool built_ = false;
};

TEST_F(ScrollListPicture, WheelKeysAndTheSharedMenuShowInThePresentedImage)
{
    ASSERT_TRUE(built_);
    UI::ListBox& list = *editor_.list;
    ASSERT_TRUE(list.GetScrollView()->IsVerticalBarShown()) << "30 cells of 18 in 150 pixels";
    EXPECT_EQ(Presented(editor_.BarX(), editor_.ThumbTop() + 3), kThumb);
    EXPECT_EQ(Presented(editor_.BarX(), 160), kTrack);
    EXPECT_EQ(Presented(100, 180), kBackground);
    EXPECT_EQ(Presented(100, 20), 0xFF000000u) << "the border";
    // Kept from before the wheel turns, to check afterwards that the thumb has left this place.
    const int32_t firstTop = editor_.ThumbTop();

    // Three notches down over the list: 120 pixels of content.
    Post(Win::WM_MOUSEWHEEL, Win::WPARAM{0x10000u - 360} << 16, ScreenPoint(100, 100));
    // The high word 0x10000 - 360 = 65176 reads as -360 in signed 16 bits, three notches of -120.
    // At 40 pixels a notch that makes 120.
    EXPECT_EQ(list.GetScrollView()->GetScrollOffset().y, 120);
    EXPECT_GT(editor_.ThumbTop(), firstTop);
    EXPECT_EQ(Presented(editor_.BarX(), editor_.ThumbTop() + 3), kThumb) << "the thumb moved in the picture";
    EXPECT_NE(Presented(editor_.BarX(), firstTop + 1), kThumb);

    // A click on the first cell shown selects it; keys go on from there.
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, Win::MAKELPARAM(60, 25));
    Post(Win::WM_LBUTTONUP, 0, Win::MAKELPARAM(60, 25));
    ASSERT_EQ(list.GetSelection(), 6u) << "at offset 120, cell 6 (108 to 125) is under the click";
    // Two focuses are involved: SetFocus gives the host window the native one, and SetFocusWindow
    // makes the list the window inside the frame that gets the keys.
    Win::SetFocus(host_->GetNativeHandle());
    Win::PumpMessages();
    host_->GetFrame()->SetFocusWindow(&list);
    Post(Win::WM_KEYDOWN, Win::VK_DOWN, 0);
    Post(Win::WM_KEYDOWN, Win::VK_NEXT, 0);
    EXPECT_EQ(list.GetSelection(), 15u) << "down, then a page of 150 / 18 = 8";
    // From cell 6 the down key leads to 7 and the page to 7 + 8 = 15, the item labelled "Preset
    // 16", since labels count from 1.
    const UI::ListBoxItem& selected = *list.GetItem(15);
    ASSERT_TRUE(selected.IsVisible());
    const Rect cell = selected.GetFrameRect();
    EXPECT_EQ(Presented(cell.x2 - 20, cell.y1 + 1), 0xFFF0C040u) << "the selected cell's fill";

    // The shared menu: a right click opens it at the point, its release leaves it open, a click on
    // a row chooses it.
    Post(Win::WM_RBUTTONDOWN, Win::MK_RBUTTON, Win::MAKELPARAM(280, 40));
    Post(Win::WM_RBUTTONUP, 0, Win::MAKELPARAM(281, 41));
    UI::Menu& menu = *editor_.menu;
    ASSERT_TRUE(menu.IsVisible());
    const Rect shown = menu.GetFrameRect();
    // The menu was asked for at x 280, which leaves 20 columns up to 299, so it is moved left
    // until its right edge fits.
    EXPECT_EQ(shown.x2, 299) << "kept inside the frame";
    EXPECT_EQ(Presented(shown.x1, shown.y1 + 10), 0xFF0A963Cu) << "the menu's frame colour";
    EXPECT_EQ(Presented(shown.x1 + 3, shown.y1 + 30), 0xFF0A9678u) << "its background";

    // Written while the menu is still open, because the click below closes it.
    const std::filesystem::path picture = TestSupport::PictureFolder() / "ScrollListPicture.png";
    EXPECT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);

    // 30 rows below the menu's top lies the second row, "Paste". The press alone chooses it, with
    // no release posted.
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, Win::MAKELPARAM(shown.x1 + 10, shown.y1 + 30));
    EXPECT_EQ(editor_.owner->chosen, std::vector<std::string>{"Paste"});
    EXPECT_FALSE(menu.IsVisible());
}

// The same editor inside an X11 parent; a second X client drags the thumb and holds a press on
// the track while the canvas ticks, and the pixels read back from the server follow.
class X11ScrollList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a display the test is skipped here with host_ still null. TearDown runs all the
        // same, and resetting a null pointer does nothing.
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(parent_.Open(400, 300));
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", nullptr, nullptr)));
        host_->GetFrame()->SetBackground(kBackground, true);
        host_->GetFrame()->SetPaintEnabled(true);
        ASSERT_TRUE(editor_.Build(*host_->GetFrame(), folder_));
        host_->OpenAt(parent_.Handle(), nullptr, "Editor", Rect(0, 299, 0, 199), true, UI::Native::HostWindowOptions(),
                      false);
        // Asked for after OpenAt, as the native window is needed to find its X11 id. The second
        // client sends its events to this id and reads pixels from it.
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        Settle();
    }
    // The host window goes before its parent.
    void TearDown() override { host_.reset(); }
    static void Settle() { TestSupport::SettleX11(2); }
    // Sets the alpha byte, so that what the server returns can be compared with the opaque colour
    // constants.
    uint32_t Pixel(int32_t x, int32_t y) const { return X11Client::PixelAt(x_, x, y) | 0xFF000000u; }
    Win::POINT Origin() const
    {
        Win::POINT origin{0, 0};
        Win::ClientToScreen(host_->GetNativeHandle(), &origin);
        return origin;
    }
    // A button sent by the second client, with the screen point the server would give it.
    void Button(bool press, int32_t x, int32_t y) const { TestSupport::SendX11Button(*host_, x_, press, 1, x, y); }
    // The cursor is placed in screen coordinates, hence the origin added to the client point.
    void PointerAt(int32_t x, int32_t y) const { Win::SetCursorPos(Origin().x + x, Origin().y + y); }
    // The order matters: the clock moves first so that timers are due, the tick runs them, and
    // settling lets the new pixels reach the server before they are read.
    void Rest(uint32_t ms)
    {
        clock_.Advance(ms);
        canvas_.Tick();
        Settle();
    }

    // The clock and its installation come before the canvas, so the canvas is built under manual
    // time and destroyed before either of them.
    TestSupport::ManualTickCount clock_{10000};
    Win::ScopedTickClock installed_{clock_};
    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    TestSupport::X11Parent parent_;
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Editor editor_;
    X11Client::WindowId x_ = 0;
};

TEST_F(X11ScrollList, AThumbDragAndAHeldTrackPressScrollTheList)
{
    UI::ListBox& list = *editor_.list;
    const int32_t x = editor_.BarX();
    const int32_t top = editor_.ThumbTop();
    EXPECT_EQ(Pixel(x, top + 3), kThumb);

    // The thumb down by 20 pixels of the track.
    Button(true, x, top + 3);
    X11Client::SendMotion(x_, x, top + 23);
    Settle();
    Button(false, x, top + 23);
    const int32_t dragged = list.GetScrollView()->GetScrollOffset().y;
    EXPECT_GT(dragged, 0);
    EXPECT_EQ(Pixel(x, editor_.ThumbTop() + 3), kThumb);
    // A thumb that moved down by about 20 rows has left row top + 1, whatever its length.
    EXPECT_NE(Pixel(x, top + 1), kThumb) << "the old place shows the track";

    // A press held near the bottom of the track pages at once and again as the ticks pass.
    const int32_t near = editor_.Bar().GetFramePosition().y + editor_.Bar().GetHeight() - 6;
    // The button event brings its own point, but the repeats come from ticks and go by where the
    // pointer is. It has to rest there before the press.
    PointerAt(x, near);
    Button(true, x, near);
    // Read before time advances, so this is the effect of the press alone. The next two rests are
    // the 200 ms delay and the first 100 ms repeat.
    const int32_t paged = list.GetScrollView()->GetScrollOffset().y;
    EXPECT_GT(paged, dragged);
    Rest(200);
    Rest(100);
    const int32_t repeated = list.GetScrollView()->GetScrollOffset().y;
    EXPECT_GT(repeated, paged);
    Button(false, x, near);
    Rest(300);
    EXPECT_EQ(list.GetScrollView()->GetScrollOffset().y, repeated) << "released";
    EXPECT_EQ(Pixel(x, editor_.ThumbTop() + 3), kThumb);
    // The drag alone accounts for about 20 rows, so being lower than that shows the paging moved
    // the thumb too.
    EXPECT_GT(editor_.ThumbTop(), top + 20);
}

}  // namespace
