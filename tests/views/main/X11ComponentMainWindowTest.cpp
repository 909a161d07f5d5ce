/*
 * Opens the editor inside a real X11 parent and checks its history and options tool windows from
 * the X server's side. Toolbar signals open and close them, and key presses are sent to the tool
 * windows' own X windows to see that they reach the editor's key bindings. After each such step
 * the test settles X11 before it looks, because requests and events travel to and from the server
 * asynchronously.
 */
#include <gtest/gtest.h>

#include <memory>

#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/ProductEditor.h"
#include "tests/views/main/X11EditorScene.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/core/HostWindow.h"
#include "views/options/OptionDialog.h"
#include "views/options/PelluxKeyboardHandler.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/PelluxHistoryWindow.h"
#include "views/shell/ShellControlsShared.h"
#include "ui/styled/PelluxPushButton.h"

namespace {

using MainTest::ProductEditorPlugin;
using MainTest::TestMainWindow;

// The product's editor inside an X11 parent window with its tool windows.
class X11ComponentMainWindow : public MainTest::X11TestEditorScene {
protected:
    void SetUp() override
    {
        // Without a display Open returns before it makes window_, so the skip also keeps the test
        // bodies from dereferencing a null pointer.
        if (!Open(900, 500, false, false))
            GTEST_SKIP() << "no X display";
    }
    UI::ShellControlsShared* Toolbar() const { return window_->GetHeaderView()->GetWindow(); }
    // The tool window's X11 window: its own, viewable, owned by the editor's.
    void ExpectOwnedToolWindow(UI::Native::HostWindow* host)
    {
        // A failed ASSERT in here returns from this helper only, and the calling test runs on.
        const X11Client::WindowId tool = Win::X11WindowOf(host->GetNativeHandle());
        ASSERT_NE(tool, 0u);
        // A tool window drawn inside the editor's X window would report the editor's id, so this
        // tells a separate window from an embedded one.
        ASSERT_NE(tool, EditorId());
        X11Client::Attributes attributes;
        ASSERT_TRUE(X11Client::Query(tool, attributes));
        EXPECT_TRUE(attributes.viewable);
        EXPECT_EQ(X11Client::TransientFor(tool), EditorId());
    }
    bool Viewable(UI::Native::HostWindow* host) const
    {
        // A host without an X window, a failed query and an unmapped window all give false, so a
        // false result does not tell whether the window still exists.
        X11Client::Attributes attributes;
        const X11Client::WindowId id = Win::X11WindowOf(host->GetNativeHandle());
        return id != 0 && X11Client::Query(id, attributes) && attributes.viewable;
    }
};

TEST_F(X11ComponentMainWindow, TheToolWindowsOpenOwnedByTheEditorAndCloseFromTheToolbar)
{
    UI::Native::HostWindow* history = window_->GetHistoryHostWindow();
    // The signal works as a toggle: this first emission opens the window, and the same one further
    // down closes it.
    Toolbar()->historyRequested.Emit();
    TestSupport::SettleX11(2);
    ExpectOwnedToolWindow(history);
    X11Client::Attributes attributes;
    ASSERT_TRUE(X11Client::Query(Win::X11WindowOf(history->GetNativeHandle()), attributes));
    EXPECT_EQ(attributes.width, 370);
    EXPECT_EQ(attributes.height, 460);
    EXPECT_TRUE(Toolbar()->GetHistoryButton()->IsPressed());
    // For a look: the window as the server shows it, captions and all.
    const X11Client::WindowId tool = Win::X11WindowOf(history->GetNativeHandle());
    X11Client::SaveCapture(X11Client::Capture(tool, 370, 460), 370, 460, "X11HistoryToolWindow.png");

    UI::Native::HostWindow* options = window_->GetOptionsHostWindow();
    Toolbar()->optionsRequested.Emit();
    TestSupport::SettleX11(2);
    ExpectOwnedToolWindow(options);
    EXPECT_TRUE(Toolbar()->GetOptionsButton()->IsPressed());

    // Both windows are open at this point, so these emissions close them, and the buttons must
    // come up again along with them.
    Toolbar()->historyRequested.Emit();
    Toolbar()->optionsRequested.Emit();
    TestSupport::SettleX11(2);
    EXPECT_FALSE(Viewable(history));
    EXPECT_FALSE(Viewable(options));
    EXPECT_FALSE(Toolbar()->GetHistoryButton()->IsPressed());
    EXPECT_FALSE(Toolbar()->GetOptionsButton()->IsPressed());
}

TEST_F(X11ComponentMainWindow, KeysTypedInTheHistoryWindowReachTheEditorsKeyboardHandler)
{
    Controller::EnumParam* support = plugin_.Global<Controller::EnumParam>("Global Keyboard Support");
    // A machine-wide choice: put back afterwards.
    const unsigned int stored = support->GetValue();
    support->SetValue(Command::PelluxKeyboardHandler::kFull);
    int asked = 0;
    Trackable tracker;
    // The slot writes to the local counter by reference while the canvas outlives this body, so
    // the command must not stay registered past the end of the test.
    ConnectAdaptedSlot(canvas_->GetCommandManager().AddCommand(String("File.Preset Browser")), tracker,
                       [&](Command::CommandInvocation&) {
                           ++asked;
                           return true;
                       });
    Toolbar()->historyRequested.Emit();
    TestSupport::SettleX11(2);
    const X11Client::WindowId tool = Win::X11WindowOf(window_->GetHistoryHostWindow()->GetNativeHandle());
    ASSERT_NE(tool, 0u);
    // The value is an X keysym, not the key code the handler works with. The handler's own test
    // gives it 0x70 and gets File.Help, so the count below rises only if the press is translated
    // to P on the way.
    X11Client::SendKeyPress(tool, 0x70 /* XK_p */);
    TestSupport::SettleX11(2);
    // Exactly one: zero would mean that the key stopped at the tool window, two that it was
    // handled twice.
    EXPECT_EQ(asked, 1);
    canvas_->GetCommandManager().RemoveCommand(String("File.Preset Browser"));
    support->SetValue(stored);
}

TEST_F(X11ComponentMainWindow, AnOTypedInTheOptionsWindowClosesItThroughTheEditorsKeys)
{
    Controller::EnumParam* support = plugin_.Global<Controller::EnumParam>("Global Keyboard Support");
    // A machine-wide choice: put back afterwards.
    const unsigned int stored = support->GetValue();
    support->SetValue(Command::PelluxKeyboardHandler::kFull);
    UI::Native::HostWindow* options = window_->GetOptionsHostWindow();
    Toolbar()->optionsRequested.Emit();
    TestSupport::SettleX11(2);
    // Proves that the window is up first, as otherwise the checks for a closed window below would
    // pass without the key doing anything.
    ExpectOwnedToolWindow(options);
    const X11Client::WindowId tool = Win::X11WindowOf(options->GetNativeHandle());
    // The keysym is that of a lower-case o, whereas the handler binds the code 'O' to FIle.Options
    // at the full level. With the window already open, that command has to close it.
    X11Client::SendKeyPress(tool, 0x006f /* XK_o */);
    TestSupport::SettleX11(2);
    // Closing must show in three places: the X server's view of the window, the dialog's own state
    // and the toolbar button.
    EXPECT_FALSE(Viewable(options));
    EXPECT_FALSE(window_->GetOptionsDialog()->IsOpen());
    EXPECT_FALSE(Toolbar()->GetOptionsButton()->IsPressed());
    support->SetValue(stored);
}

}  // namespace
