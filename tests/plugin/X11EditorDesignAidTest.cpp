#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/host/ArgumentBlock.h"
#include "platform/host/HostSide.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "plugin/HostProtocol.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "tests/plugin/DesignedEditor.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/core/HostWindow.h"
#include "ui/shell/DSPFrame.h"
#include "ui/shell/MainPluginWindow.h"

// Under an X server (scripts/test runs the X11 tests of this program through xvfb-run, with the
// OpenGL overlay forced on): the product's editor, linked into the test, inside a host's X11
// window; design mode is switched on through the exported entry's key selector, and the Design
// Aid's own window is clicked through the X server and closed by the window manager's request.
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

    TestSupport::X11Parent parent_;
    bool xtest_ = false;
    std::optional<PluginTest::DesignedEditor> editor_;
};

TEST_F(X11EditorDesignAid, ThePanelIsAWindowOfItsOwnThatTheManagersCloseOnlyHides)
{
    ASSERT_EQ(editor_->Editor(0, parent_.Handle()), 0);
    UI::DSPFrame* const frame = editor_->plugin->GetEditor()->GetDSPFrame();
    TestSupport::SettleX11(2);

    ASSERT_TRUE(editor_->PressDesignKeys());
    frame->GetCanvas()->Tick();
    ASSERT_TRUE(frame->GetDesign().IsDesignOn()) << "the editor inside the host's window is designed";
    UI::DesignAid* const aid = frame->GetCanvas()->GetDesignAid().get();
    ASSERT_NE(aid, nullptr);
    UI::Native::HostWindow* const panel = aid->GetHostWindow();
    TestSupport::SettleX11(3);
    const X11Client::WindowId x = Win::X11WindowOf(panel->GetNativeHandle());
    ASSERT_NE(x, 0u);
    X11Client::Attributes shown;
    ASSERT_TRUE(X11Client::Query(x, shown));
    EXPECT_TRUE(shown.viewable);
    EXPECT_EQ(shown.width, 250);
    EXPECT_EQ(shown.height, 550);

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
    EXPECT_TRUE(frame->GetDesign().IsDesignOn()) << "closing the panel ends no design mode";
}

}  // namespace
