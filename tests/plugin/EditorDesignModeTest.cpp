/*
 * Switches design mode on and off from the host's side and drags a window with host mouse events,
 * checking the Design Aid, the selection and the pixels presented. A test opens the editor,
 * presses the design keys and ticks the canvas, since the switch takes effect in the tick. Mouse
 * events then go through the plugin's dispatch to the design, while some selections and guides are
 * set on it directly. Pictures are written after a repaint or a pumped update, so they show the
 * state just checked.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "platform/win/Bitmap.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/plugin/DesignedEditor.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/RuntimeDesignSwitches.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameInput.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

namespace {

// The host's mouse selector (31); design mode takes every event while it is on.
void Mouse(PluginTest::DesignedEditor& editor, uint32_t kind, int32_t x, int32_t y)
{
    // The kinds used here are 0 for a press, 6 for a move and 1 for a release. The block is passed
    // by address because the plugin reports back in its handled field.
    HostProtocol::MouseBlock mouse{x, y, 0.0f, 0.0f, kind, 0, 0, 0};
    EXPECT_EQ(editor.Dispatch(HostProtocol::Selector::EditorMouseEvent, &mouse), 0);
    EXPECT_EQ(mouse.handled, 1u);
}

// What the frame's window presented last, at a frame point (the window holds the frame at its
// origin).
uint32_t Pixel(UI::Frame* frame, int32_t frameX, int32_t frameY)
{
    // The picture covers the host window, so the frame's origin in it is added to reach the right
    // pixel.
    const int32_t x = frameX + frame->GetOrigin().x;
    const int32_t y = frameY + frame->GetOrigin().y;
    auto* const host = dynamic_cast<UI::Native::HostWindowWindows*>(frame->GetHostWindow());
    const UI::Native::DIBSection* const image = host != nullptr ? host->GetPresentedImage() : nullptr;
    EXPECT_NE(image, nullptr);
    // Zero stands for a point outside the picture. It cannot be mistaken for a colour, since real
    // pixels come back with full alpha.
    if (image == nullptr || x < 0 || y < 0 || x >= image->width || y >= image->height)
        return 0;
    // Rows are stride pixels apart, which may exceed the width. Setting the top byte lets callers
    // compare with opaque colours: 0x00FFFF00 comes back as 0xFFFFFF00.
    return image->pixels[y * image->stride + x] | 0xFF000000u;
}

class EditorDesignMode : public ::testing::Test {
protected:
    // Constructed afresh for each test; the tests open the editor themselves.
    PluginTest::DesignedEditor editor;
};

TEST_F(EditorDesignMode, CtrlShiftAltDFromTheHostDesignsTheEditorAndShowsTheDesignAid)
{
    ASSERT_TRUE(editor.started);
    ASSERT_EQ(editor.Editor(0), 0);
    UI::DSPFrame* const frame = editor.plugin->GetEditor()->GetDSPFrame();
    UI::Canvas* const canvas = frame->GetCanvas();

    // The keys merely ask for the switch, which the canvas carries out in its next tick.
    ASSERT_TRUE(editor.PressDesignKeys());
    EXPECT_FALSE(GetDesign(*frame).IsDesignOn()) << "until the canvas ticks";
    canvas->Tick();
    ASSERT_TRUE(GetDesign(*frame).IsDesignOn());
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
        // The first visible child is taken as it is, the second just when its width differs from
        // the first's. Equal widths would give the geometry field checked below a single number to
        // show.
        if (child->IsVisible() && (picked.empty() || child->GetWidth() != picked.front()->GetWidth()))
            picked.push_back(child);
        if (picked.size() == 2)
            break;
    }
    ASSERT_EQ(picked.size(), 2u);
    for (UI::Window* window : picked)
        GetDesign(*frame).AddToSelection(window->GetDesignInterface());
    // The windows were added directly rather than by clicks, so the panel's texts are brought up
    // to date here before they are read.
    GetDesign(*frame).UpdatePrompt();
    EXPECT_EQ(aid->GetNameText()->GetText(), String("2 windows selected"));
    // Widths of, say, 100 and 140 have no common value, so the field shows the mixed mark.
    EXPECT_EQ(aid->GetGeometryEdits()[2]->GetText(), String("[...]"));
    // The update is carried out through window messages, so they are pumped before the picture is
    // taken.
    panelHost->RequestUpdate();
    Win::PumpMessages();
    const std::filesystem::path png = TestSupport::PictureFolder() / "DesignAidTwoEditorWindows.png";
    EXPECT_EQ(panelHost->WritePresentedImage(String(png.string())), std::nullopt);

    // The same keys switch design mode off, again at the tick. The panel is hidden rather than
    // destroyed, so its pointers are still used below.
    ASSERT_TRUE(editor.PressDesignKeys());
    canvas->Tick();
    EXPECT_FALSE(GetDesign(*frame).IsDesignOn());
    EXPECT_FALSE(panelHost->IsVisible());
    EXPECT_FALSE(aid->IsShown());
    EXPECT_TRUE(GetDesign(*frame).GetSelection().empty());
    EXPECT_EQ(editor.Editor(1), 0);
}

TEST_F(EditorDesignMode, ADragThroughTheHostsMouseSelectorMovesAWindowAndShowsItsFrame)
{
    ASSERT_TRUE(editor.started);
    ASSERT_EQ(editor.Editor(0), 0);
    UI::DSPFrame* const frame = editor.plugin->GetEditor()->GetDSPFrame();
    UI::Canvas* const canvas = frame->GetCanvas();
    ASSERT_TRUE(editor.PressDesignKeys());
    canvas->Tick();
    ASSERT_TRUE(GetDesign(*frame).IsDesignOn());

    // The editor's own windows sit in flex layouts that place them, and those ignore a drag (the
    // layout owns their bounds); a freely placed window of the editor's frame takes it.
    UI::Design& design = GetDesign(*frame);
    auto* const probe = new UI::Window(frame, nullptr, "Design Probe");
    // SetBounds takes a position and a size, unlike Rect, which takes edges.
    probe->SetBounds(300, 120, 80, 40);
    probe->Show();
    auto* const neighbour = new UI::Window(frame, nullptr, "Design Probe Neighbour");
    // Its left edge is at 307, where the probe's lands after moving 7 from 300, so the two line up
    // once the drag is done.
    neighbour->SetBounds(307, 200, 60, 30);
    neighbour->Show();
    Quendle::DesignInterface* const picked = probe->GetDesignInterface();
    const UI::Rect before = UI::Design::FrameRect(*picked);
    const UI::Point at((before.x1 + before.x2) / 2, (before.y1 + before.y2) / 2);
    // A press in the probe's middle, a move by (7, 3) and a release at the same point. The press
    // also selects the probe, so no separate click is needed.
    Mouse(editor, 0, at.x, at.y);
    Mouse(editor, 6, at.x + 7, at.y + 3);
    Mouse(editor, 1, at.x + 7, at.y + 3);
    ASSERT_EQ(design.GetSelection(), std::vector<Quendle::DesignInterface*>{picked});
    const UI::Rect after = UI::Design::FrameRect(*picked);
    // The probe ends with its left edge at 307 and its top at 123.
    EXPECT_EQ(after.x1, before.x1 + 7) << picked->GetName().Bytes();
    EXPECT_EQ(after.y1, before.y1 + 3);

    // The picture: two windows selected, one Ctrl-hovered with its marks, two guides (one
    // selected) and a rubber band with its label.
    Win::SetKeyDown(Win::VK_SHIFT, true);
    // The point lies inside the neighbour, which spans 60 by 30 from (307, 200). Shift adds it to
    // the selection beside the probe.
    Mouse(editor, 0, 330, 210);
    Mouse(editor, 1, 330, 210);
    Win::SetKeyDown(Win::VK_SHIFT, false);
    ASSERT_EQ(design.GetSelection().size(), 2u);
    // Added after the drag has been checked, so the guides play no part in where the probe landed.
    design.AddGuide(0, 120, false);
    design.AddGuide(1, 90, true);
    // The cursor is set in screen coordinates and the mouse block uses frame coordinates. Both
    // must name the same point, two pixels inside the probe's corner, for the hover.
    const UI::Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
    Win::SetCursorPos(origin.x + after.x1 + 2, origin.y + after.y1 + 2);
    frame->GetInput().SetMouseInside(true);
    Win::SetKeyDown(Win::VK_CONTROL, true);
    Mouse(editor, 6, after.x1 + 2, after.y1 + 2);
    Win::SetKeyDown(Win::VK_CONTROL, false);
    Win::SetKeyDown(Win::VK_MENU, true);
    Win::SetKeyDown(Win::VK_SHIFT, true);
    // The press starts clear of both probes with Alt and Shift held, and the move stretches the
    // band to 110 by 60. The release waits until the pictures are written, so the band is still
    // being dragged when the frame is painted.
    Mouse(editor, 0, 430, 230);
    Mouse(editor, 6, 540, 290);
    Win::SetKeyDown(Win::VK_SHIFT, false);
    Win::SetKeyDown(Win::VK_MENU, false);
    frame->InvalidateRect(nullptr, frame->GetRect(), false);
    frame->Paint(true);
    // The selection frame's yellow within two pixels of the moved window's edge.
    bool yellow = false;
    // Walks along the top edge and stops at the first yellow pixel. With the top at 123, rows 121
    // to 125 are looked at, so the frame may be drawn just inside or outside the edge.
    for (int32_t x = after.x1 - 2; x <= after.x2 + 2 && !yellow; ++x) {
        for (int32_t y = after.y1 - 2; y <= after.y1 + 2 && !yellow; ++y)
            yellow = Pixel(frame, x, y) == 0xFFFFFF00u;
    }
    EXPECT_TRUE(yellow) << "the yellow selection frame";
    auto* const host = dynamic_cast<UI::Native::HostWindowWindows*>(frame->GetHostWindow());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->WritePresentedImage(String((TestSupport::PictureFolder() / "design-mode-editor.png").string())),
              std::nullopt);

    // The Design Aid with its settings rows, from its own host window.
    UI::DesignAid* const aid = canvas->GetDesignAid().get();
    ASSERT_NE(aid, nullptr);
    // The panel is painted through its own frame, as painting the editor's frame leaves that
    // picture untouched.
    aid->Show();
    UI::Frame* const aidFrame = aid->GetFrame();
    aidFrame->InvalidateRect(nullptr, aidFrame->GetRect(), false);
    aidFrame->Paint(true);
    auto* const aidHost = dynamic_cast<UI::Native::HostWindowWindows*>(aidFrame->GetHostWindow());
    ASSERT_NE(aidHost, nullptr);
    EXPECT_EQ(aidHost->WritePresentedImage(String((TestSupport::PictureFolder() / "design-aid-settings.png").string())),
              std::nullopt);
    // Ends the rubber band drag begun above before the editor is closed.
    Mouse(editor, 1, 540, 290);
    EXPECT_EQ(editor.Editor(1), 0);
}

}  // namespace
