#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/host/ArgumentBlock.h"
#include "platform/host/HostSide.h"
#include "platform/win/Window.h"
#include "plugin/HostProtocol.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/RuntimeDesignSwitches.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/Text.h"
#include "ui/core/HostWindow.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/shell/DSPFrame.h"
#include "ui/shell/MainPluginWindow.h"

namespace {

constexpr uint32_t kEditor = 29;
constexpr uint32_t kKey = 30;
constexpr uint32_t kUI = 1;

// The product's instance linked into the test, played by a host through the exported entry's
// dispatch, with the developer's design switch set in the sandbox registry.
class EditorDesignMode : public ::testing::Test {
protected:
    EditorDesignMode()
    {
        Win::ResetInputState();
        HostProtocol::HostInfoBlock info{};
        info.formatKind = 11;
        plugin_ = std::make_unique<Plugin>(&Host::HostSide::Callback, &host_, "", info, 48000.0f, 1, false);
        Host::ArgumentBlock start(16);
        EXPECT_EQ(Dispatch(5, start.Data()), 0);
    }
    ~EditorDesignMode() override
    {
        plugin_.reset();
        Win::PumpMessages();
        Win::ResetInputState();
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
    // Ctrl+Shift+Alt+D as the host hands it on; whether the editor took it.
    bool PressDesignKeys()
    {
        for (const uint32_t held : {Win::VK_CONTROL, Win::VK_SHIFT, Win::VK_MENU})
            Win::SetKeyDown(held, true);
        HostProtocol::KeyBlock key{0, 'D', 'd', 0, 0, 0};
        Dispatch(kKey, &key);
        for (const uint32_t held : {Win::VK_CONTROL, Win::VK_SHIFT, Win::VK_MENU})
            Win::SetKeyDown(held, false);
        return key.handled == 1;
    }

    TestSupport::RuntimeDesignSwitches switches;
    Host::HostSide host_;
    std::unique_ptr<Plugin> plugin_;
};

TEST_F(EditorDesignMode, CtrlShiftAltDFromTheHostDesignsTheEditorAndShowsTheDesignAid)
{
    HostProtocol::EditorBlock open{};
    open.operation = 0;
    ASSERT_EQ(Dispatch(kEditor, &open), 0);
    UI::DSPFrame* const frame = plugin_->GetEditor()->GetDSPFrame();
    UI::Canvas* const canvas = frame->GetCanvas();

    ASSERT_TRUE(PressDesignKeys());
    EXPECT_FALSE(frame->GetDesign().IsDesignOn()) << "until the canvas ticks";
    canvas->Tick();
    ASSERT_TRUE(frame->GetDesign().IsDesignOn());
    UI::DesignAid* const aid = canvas->GetDesignAid().get();
    ASSERT_NE(aid, nullptr);
    auto* const panelHost = dynamic_cast<UI::Native::HostWindowWindows*>(aid->GetHostWindow());
    ASSERT_NE(panelHost, nullptr);
    EXPECT_EQ(panelHost->GetName(), String("Design Aid Host Window"));
    EXPECT_TRUE(panelHost->IsVisible());
    EXPECT_EQ(aid->GetLiveDesignFrame(), frame);
    EXPECT_EQ(aid->GetNameText()->GetText(), String("No selection"));
    EXPECT_EQ(Win::GetOwner(panelHost->GetNativeHandle()), plugin_->GetEditor()->GetHostWindow()->GetNativeHandle());

    // Two of the editor's windows of different widths, as a developer picks them.
    std::vector<UI::Window*> picked;
    for (UI::Window* child : frame->GetRootWindow()->GetChildren()) {
        if (child->IsVisible() && (picked.empty() || child->GetWidth() != picked.front()->GetWidth()))
            picked.push_back(child);
        if (picked.size() == 2)
            break;
    }
    ASSERT_EQ(picked.size(), 2u);
    for (UI::Window* window : picked)
        frame->GetDesign().AddToSelection(window->GetDesignInterface());
    frame->GetDesign().UpdatePrompt();
    EXPECT_EQ(aid->GetNameText()->GetText(), String("2 windows selected"));
    EXPECT_EQ(aid->GetGeometryEdits()[2]->GetText(), String("[...]"));
    panelHost->RequestUpdate();
    Win::PumpMessages();
    const std::filesystem::path png = TestSupport::PictureFolder() / "DesignAidTwoEditorWindows.png";
    EXPECT_EQ(panelHost->WritePresentedImage(String(png.string())), std::nullopt);

    ASSERT_TRUE(PressDesignKeys());
    canvas->Tick();
    EXPECT_FALSE(frame->GetDesign().IsDesignOn());
    EXPECT_FALSE(panelHost->IsVisible());
    EXPECT_FALSE(aid->IsShown());
    EXPECT_TRUE(frame->GetDesign().GetSelection().empty());

    HostProtocol::EditorBlock close{};
    close.operation = 1;
    EXPECT_EQ(Dispatch(kEditor, &close), 0);
}

}  // namespace
