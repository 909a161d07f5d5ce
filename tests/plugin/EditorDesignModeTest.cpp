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
#include "tests/plugin/DesignedEditor.h"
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

class EditorDesignMode : public ::testing::Test {
protected:
    PluginTest::DesignedEditor editor;
};

TEST_F(EditorDesignMode, CtrlShiftAltDFromTheHostDesignsTheEditorAndShowsTheDesignAid)
{
    ASSERT_TRUE(editor.started);
    ASSERT_EQ(editor.Editor(0), 0);
    UI::DSPFrame* const frame = editor.plugin->GetEditor()->GetDSPFrame();
    UI::Canvas* const canvas = frame->GetCanvas();

    ASSERT_TRUE(editor.PressDesignKeys());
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
    EXPECT_EQ(Win::GetOwner(panelHost->GetNativeHandle()),
              editor.plugin->GetEditor()->GetHostWindow()->GetNativeHandle());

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

    ASSERT_TRUE(editor.PressDesignKeys());
    canvas->Tick();
    EXPECT_FALSE(frame->GetDesign().IsDesignOn());
    EXPECT_FALSE(panelHost->IsVisible());
    EXPECT_FALSE(aid->IsShown());
    EXPECT_TRUE(frame->GetDesign().GetSelection().empty());
    EXPECT_EQ(editor.Editor(1), 0);
}

}  // namespace
