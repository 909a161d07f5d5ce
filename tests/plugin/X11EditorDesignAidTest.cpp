#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/MenuList.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/plugin/DesignedEditor.h"
#include "tests/support/X11Screens.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Window.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

// Under an X server (scripts/test runs the X11 tests of this program through xvfb-run, with the
// OpenGL overlay forced on): the product's editor, linked into the test, inside a host's X11
// window; design mode is switched on through the exported entry's key selector, the designed
// frame is worked with the server's pointer, and the Design Aid's own window is clicked through
// the X server and closed by the window manager's request.
namespace {

class X11EditorDesignAid : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(parent_.Open(800, 450));
        if (!XTestInput::Open())
            GTEST_SKIP() << "the X server has no XTest extension";
        xtest_ = true;
        editor_.emplace();
        ASSERT_TRUE(editor_->started);
    }
    void TearDown() override
    {
        if (!xtest_)
            return;
        // The editor goes before its parent window.
        editor_.reset();
        TestSupport::SettleX11();
        XTestInput::Close();
    }

    // The editor opened in the parent, with design mode switched on by the host's keys; null when
    // either failed.
    UI::DSPFrame* OpenDesigned()
    {
        if (editor_->Editor(0, parent_.Handle()) != 0)
            return nullptr;
        UI::DSPFrame* const frame = editor_->plugin->GetEditor()->GetDSPFrame();
        TestSupport::SettleX11(2);
        if (!editor_->PressDesignKeys())
            return nullptr;
        frame->GetCanvas()->Tick();
        return GetDesign(*frame).IsDesignOn() ? frame : nullptr;
    }

    // A freely placed window at (300, 120), 80 x 40: the editor's own sit in flex layouts, which
    // own their bounds.
    static UI::Window* Probe(UI::DSPFrame* frame)
    {
        auto* const probe = new UI::Window(frame, nullptr, "Design Probe");
        probe->SetBounds(300, 120, 80, 40);
        probe->Show();
        return probe;
    }

    TestSupport::X11Parent parent_;
    bool xtest_ = false;
    std::optional<PluginTest::DesignedEditor> editor_;
};

TEST_F(X11EditorDesignAid, ThePanelIsAWindowOfItsOwnThatTheManagersCloseOnlyHides)
{
    UI::DSPFrame* const frame = OpenDesigned();
    ASSERT_NE(frame, nullptr) << "the editor inside the host's window is designed";
    UI::DesignAid* const aid = frame->GetCanvas()->GetDesignAid().get();
    ASSERT_NE(aid, nullptr);
    UI::Native::HostWindow* const panel = aid->GetHostWindow();
    TestSupport::SettleX11(3);
    const X11Client::WindowId x = Win::X11WindowOf(panel->GetNativeHandle());
    ASSERT_NE(x, 0u);
    X11Client::Attributes shown;
    ASSERT_TRUE(X11Client::Query(x, shown));
    EXPECT_TRUE(shown.viewable);
    EXPECT_EQ(shown.width, UI::DesignAid::kDefaultClientWidth);
    EXPECT_EQ(shown.height, UI::DesignAid::kDefaultClientHeight);

    // The developer checks "Force design mode on (D) [?]" with the mouse.
    UI::CheckBox* const force = aid->GetForceCheckBox();
    const UI::Point box = force->GetFramePosition();
    XTestInput::ClickAt(x, box.x + force->GetWidth() / 2, box.y + force->GetHeight() / 2);
    XTestInput::Sync();
    TestSupport::SettleX11(3);
    EXPECT_TRUE(aid->IsForceDesignOn());

    X11Client::SendDeleteWindow(x);
    TestSupport::SettleX11(3);
    ASSERT_TRUE(X11Client::Query(x, shown)) << "the window still exists";
    EXPECT_FALSE(shown.viewable);
    EXPECT_NE(panel->GetNativeHandle(), nullptr);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(aid->IsForceDesignOn());
    EXPECT_FALSE(aid->IsShown());
    EXPECT_TRUE(GetDesign(*frame).IsDesignOn()) << "closing the panel ends no design mode";
}

// The developer drags one of the designed frame's windows with the mouse, as the X server reports
// it: the window follows the pointer, and the server's pixels show its yellow selection frame one
// pixel outside it.
TEST_F(X11EditorDesignAid, ADragThroughTheServerMovesAWindowAndShowsItsFrame)
{
    UI::DSPFrame* const frame = OpenDesigned();
    ASSERT_NE(frame, nullptr);

    UI::Window* const probe = Probe(frame);
    const X11Client::WindowId x = Win::X11WindowOf(frame->GetHostWindow()->GetNativeHandle());
    ASSERT_NE(x, 0u);
    Quendle::DesignInterface* const picked = probe->GetDesignInterface();
    const UI::Rect before = UI::Design::FrameRect(*picked);
    XTestInput::MoveTo(x, (before.x1 + before.x2) / 2, (before.y1 + before.y2) / 2);
    XTestInput::Press(1);
    XTestInput::MoveBy(7, 3, 2);
    XTestInput::Release(1);
    XTestInput::Sync();
    TestSupport::SettleX11(3);

    ASSERT_EQ(GetDesign(*frame).GetSelection(), std::vector<Quendle::DesignInterface*>{picked});
    const UI::Rect after = UI::Design::FrameRect(*picked);
    EXPECT_EQ(after.x1, before.x1 + 7);
    EXPECT_EQ(after.y1, before.y1 + 3);
    EXPECT_EQ(after.x2 - after.x1, before.x2 - before.x1) << "moved, not resized";

    // The top edge and the left side of the outline, clear of its handles. The GL overlay's
    // picture reaches the server a moment after the frame's repaint is handled.
    const UI::Point top(after.x1 + 10, after.y1 - 1);
    const UI::Point left(after.x1 - 1, after.y1 + 10);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (X11Client::PixelAt(x, top.x, top.y) != 0xFFFF00u && std::chrono::steady_clock::now() < end) {
        frame->GetCanvas()->Tick();
        TestSupport::SettleX11();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const int width = frame->GetWidth();
    const int height = frame->GetHeight();
    X11Client::SaveCapture(X11Client::Capture(x, width, height), width, height, "X11DesignDrag.png");
    EXPECT_EQ(X11Client::PixelAt(x, top.x, top.y), 0xFFFF00u);
    EXPECT_EQ(X11Client::PixelAt(x, left.x, left.y), 0xFFFF00u);
    EXPECT_NE(X11Client::PixelAt(x, top.x, after.y1), 0xFFFF00u) << "the frame lies outside the window, not on it";
}

// The developer picks a window with the mouse and nudges it with the arrow keys, as the X server
// delivers them to the focused editor: a pixel a press, ten with Shift; the message line says
// where it is.
TEST_F(X11EditorDesignAid, ArrowKeysThroughTheServerNudgeTheSelectedWindow)
{
    UI::DSPFrame* const frame = OpenDesigned();
    ASSERT_NE(frame, nullptr);
    UI::Window* const probe = Probe(frame);
    const X11Client::WindowId x = Win::X11WindowOf(frame->GetHostWindow()->GetNativeHandle());
    ASSERT_NE(x, 0u);
    XTestInput::ClickAt(x, 340, 140);
    XTestInput::Sync();
    TestSupport::SettleX11(3);
    ASSERT_EQ(GetDesign(*frame).GetSelection(), std::vector<Quendle::DesignInterface*>{probe->GetDesignInterface()});

    constexpr unsigned long kRightKey = 0xFF53;
    constexpr unsigned long kUpKey = 0xFF52;
    XTestInput::Key(kRightKey);
    XTestInput::Key(kUpKey, true);
    XTestInput::Sync();
    TestSupport::SettleX11(3);
    EXPECT_EQ(probe->GetBounds(), UI::Rect(301, 380, 110, 149));
    UI::DesignAid* const aid = frame->GetCanvas()->GetDesignAid().get();
    ASSERT_NE(aid, nullptr);
    EXPECT_EQ(aid->GetMessageText()->GetText(), String("Design Probe [301,110 80x40]"));
}

// On a 1280 x 720 screen the panel opens inside it, and so does its command menu ("More
// options..."), which is higher than the screen: its columns lie inside it, and the pointer
// reaches its last entry there (which shows the palette editor).
TEST_F(X11EditorDesignAid, OnASmallScreenThePanelAndEveryEntryOfItsMenuLieInsideIt)
{
    X11Screens::Layout screens;
    if (!screens.Available())
        GTEST_SKIP() << "the X server has no RandR 1.5 with an output to change";
    ASSERT_TRUE(screens.SetScreen(1280, 720));
    screens.Sync();
    TestSupport::SettleX11();
    const auto inside = [](const X11Client::Attributes& a) {
        return a.x >= 0 && a.y >= 0 && a.x + a.width <= 1280 && a.y + a.height <= 720;
    };

    UI::DSPFrame* const frame = OpenDesigned();
    ASSERT_NE(frame, nullptr);
    UI::DesignAid* const aid = frame->GetCanvas()->GetDesignAid().get();
    ASSERT_NE(aid, nullptr);
    TestSupport::SettleX11(3);
    const X11Client::WindowId panel = Win::X11WindowOf(aid->GetHostWindow()->GetNativeHandle());
    X11Client::Attributes shown;
    ASSERT_TRUE(X11Client::Query(panel, shown));
    EXPECT_TRUE(shown.viewable);
    EXPECT_TRUE(inside(shown)) << shown.x << "," << shown.y << " " << shown.width << " x " << shown.height;

    X11Client::Attributes list;
    Win::MenuListLayout layout;
    const Win::MenuListObserver previous = Win::SetMenuListObserver([&](Win::HWND window, size_t level) {
        if (level != 0)
            return;
        const X11Client::WindowId x = Win::X11WindowOf(window);
        layout = Win::ShownMenuListLayout(window);
        if (!X11Client::Query(x, list) || layout.rows.empty())
            return;
        X11Client::SaveCapture(X11Client::Capture(X11Client::Root(), 1280, 720), 1280, 720,
                               "X11DesignAidMenuOn1280x720.png");
        // Where the list lies off the screen the pointer cannot reach its last entry: the menu is
        // put away with Escape instead, and the checks below fail.
        if (!inside(list)) {
            constexpr unsigned long kEscapeKey = 0xFF1B;
            XTestInput::Key(kEscapeKey);
            return;
        }
        const Win::RECT& last = layout.rows.back();
        XTestInput::MoveTo(x, (last.left + last.right) / 2, (last.top + last.bottom) / 2);
        XTestInput::Click();
    });
    const std::vector<UI::SimplePushButton*>& buttons = aid->GetCommandButtons();
    ASSERT_FALSE(buttons.empty());
    UI::SimplePushButton* const more = buttons.back();
    ASSERT_EQ(more->GetName(), String("More Options Button"));
    const UI::Point at = more->GetFramePosition();
    XTestInput::ClickAt(panel, at.x + more->GetWidth() / 2, at.y + more->GetHeight() / 2);
    TestSupport::SettleX11(3);
    Win::SetMenuListObserver(previous);

    ASSERT_FALSE(layout.rows.empty()) << "the menu was shown";
    EXPECT_EQ(layout.rows.size(), 37u);
    EXPECT_GT(layout.rows.back().left, layout.rows.front().left) << "in more than one column";
    EXPECT_EQ(list.width, layout.client.right);
    EXPECT_EQ(list.height, layout.client.bottom);
    EXPECT_TRUE(inside(list)) << list.x << "," << list.y << " " << list.width << " x " << list.height;
    const UI::Native::HostWindow* const palette = frame->GetCanvas()->GetPaletteEditorHostWindow();
    EXPECT_TRUE(palette != nullptr && palette->IsVisible()) << "the last entry was chosen";
}

}  // namespace
