#include <memory>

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
#include "tests/support/RuntimeDesignSwitches.h"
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

constexpr uint32_t kEditor = 29;
constexpr uint32_t kKey = 30;
constexpr uint32_t kUI = 1;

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
        Win::ResetInputState();
        HostProtocol::HostInfoBlock info{};
        info.formatKind = 11;
        plugin_ = std::make_unique<Plugin>(&Host::HostSide::Callback, &host_, "", info, 48000.0f, 1, false);
        Host::ArgumentBlock start(16);
        ASSERT_EQ(Dispatch(5, start.Data()), 0);
    }
    void TearDown() override
    {
        if (plugin_) {
            HostProtocol::EditorBlock close{};
            close.operation = 1;
            Dispatch(kEditor, &close);
        }
        plugin_.reset();
        TestSupport::SettleX11();
        if (xtest_)
            XTestInput::Close();
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        for (const char* value : {"Geometry", "Maximized", "FullScreen"})
            settings.DeleteValue(String("%1/%2.%3")
                                     .Arg(UI::Native::HostWindow::kGeometryKey)
                                     .Arg(UI::DesignAid::kHostWindowName)
                                     .Arg(value));
    }
    int32_t Dispatch(uint32_t selector, void* block)
    {
        return PluginEntry::Dispatch(HostProtocol::kMagic, static_cast<int32_t>(selector), kUI, plugin_.get(), block);
    }

    TestSupport::RuntimeDesignSwitches switches;
    TestSupport::X11Parent parent_;
    bool xtest_ = false;
    Host::HostSide host_;
    std::unique_ptr<Plugin> plugin_;
};

TEST_F(X11EditorDesignAid, ThePanelIsAWindowOfItsOwnThatTheManagersCloseOnlyHides)
{
    HostProtocol::EditorBlock open{};
    open.operation = 0;
    open.parentWindow = reinterpret_cast<uint64_t>(parent_.Handle());
    ASSERT_EQ(Dispatch(kEditor, &open), 0);
    UI::DSPFrame* const frame = plugin_->GetEditor()->GetDSPFrame();
    TestSupport::SettleX11(2);

    for (const uint32_t held : {Win::VK_CONTROL, Win::VK_SHIFT, Win::VK_MENU})
        Win::SetKeyDown(held, true);
    HostProtocol::KeyBlock key{0, 'D', 'd', 0, 0, 0};
    Dispatch(kKey, &key);
    for (const uint32_t held : {Win::VK_CONTROL, Win::VK_SHIFT, Win::VK_MENU})
        Win::SetKeyDown(held, false);
    ASSERT_EQ(key.handled, 1u);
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
