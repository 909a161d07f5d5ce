/*
 * Checks that the window tree tool and design mode's selection follow each other, whichever side
 * the change starts from. The fixture reaches the frame, the design and the tool through the
 * running editor, and compares the tree's selected rows with the design's selection. One test
 * opens the tool by key, matches its rows to the frame's windows and then clicks and steps in both
 * directions. The other opens it from the command menu, brings about the states that have a colour
 * of their own and writes a picture.
 */
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/WindowTree.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "protocol/HostProtocol.h"
#include "tests/plugin/DesignedEditor.h"
#include "tests/support/PictureFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Legend.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/TreeList.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

// The window tree tool over the product's designed editor, played through the exported entry's
// dispatch: opened by T and by the command menu, its rows and design mode's selection kept equal,
// and the design keys that step and fold its rows.
namespace {

using Element = Quendle::DesignInterface;
using UI::TreeNode;
using UI::WindowTree;

class EditorWindowTree : public ::testing::Test {
protected:
    ~EditorWindowTree() override
    {
        // Also cleared here because a failed ASSERT leaves a test early, which would keep its menu
        // script installed for later tests.
        Win::SetPopupMenuScript(nullptr);
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        // The tool's filter is a stored setting too; left behind, it could change which rows a
        // later test finds.
        settings.DeleteValue(WindowTree::kShowSelectionOnlyValue);
        for (const char* value : {"Geometry", "Maximized", "FullScreen"})
            settings.DeleteValue(String("%1/%2.%3")
                                     .Arg(UI::Native::HostWindow::kGeometryKey)
                                     .Arg(UI::DesignAid::kWindowTreeHostName)
                                     .Arg(value));
    }
    UI::DSPFrame* Frame() const { return editor.Frame(); }
    UI::Design& Design() const { return GetDesign(*Frame()); }
    UI::DesignAid* Aid() const { return Frame()->GetCanvas()->GetDesignAid().get(); }
    // Null until the tool has been opened. It is looked up again at each call, so a tree made
    // after the fixture was set up is found.
    WindowTree* Tree() const { return Aid() != nullptr ? Aid()->GetWindowTree() : nullptr; }

    // A failed ASSERT in a helper returns from the helper alone; the calling test goes on with the
    // failure recorded.
    void OpenDesigned() { ASSERT_TRUE(editor.OpenDesigned()); }
    void Key(uint32_t key) { EXPECT_TRUE(editor.PressKey(key)) << key; }
    void Click(const UI::Point& point) { EXPECT_TRUE(editor.Click(point.x, point.y)); }
    // A click on a row as the tool's window delivers it to its frame.
    void ClickRow(const Element* window)
    {
        // Goes from window to id to row, and the row must be on screen, since the click below is
        // given as a position in the tool's frame.
        UI::TreeListItem* const row = Tree()->GetTreeList()->FindItem(Tree()->FindId(window));
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->IsVisibleOnScreen());
        // Counted from the row's top left corner: a row at (0, 40) is clicked at (300, 49).
        const UI::Point at(row->GetFramePosition().x + 300, row->GetFramePosition().y + 9);
        UI::Frame* const tool = Tree()->GetFrame();
        // Press and release come at the same point, so the pair is a click and not a drag.
        tool->HandleMouseEvent(UI::Frame::kLeftDown, at, 0, 0.0f, 0.0f);
        tool->HandleMouseEvent(UI::Frame::kLeftUp, at, 0, 0.0f, 0.0f);
    }
    // Covers rows inside folded branches as well, in the tree's own order. Comparing the result
    // with the design's selection therefore compares order too, which matters once more than one
    // window is selected.
    std::vector<Element*> SelectedRows() const
    {
        std::vector<Element*> windows;
        for (const std::shared_ptr<TreeNode>& node : Tree()->GetTreeList()->GetAllNodes())
            if (node->selected)
                windows.push_back(node->key);
        return windows;
    }
    Element* KeyedContainer() const { return PluginTest::KeyedContainer(*Frame()); }

    PluginTest::DesignedEditor editor;
};

TEST_F(EditorWindowTree, TOpensTheToolOverTheEditorsWindowsAndClicksSelectBothWays)
{
    ASSERT_TRUE(editor.started);
    OpenDesigned();
    Key('T');
    ASSERT_NE(Tree(), nullptr);
    ASSERT_NE(Aid()->GetWindowTreeHost(), nullptr);
    EXPECT_TRUE(Aid()->GetWindowTreeHost()->IsVisible());
    EXPECT_EQ(Aid()->GetWindowTreeHost()->GetName(), String(UI::DesignAid::kWindowTreeHostName));
    // Every window of the editor's frame has its row.
    size_t windows = 0;
    // Held in a std::function so that the lambda can call itself for the children. An id of 0
    // means that the window has no row.
    const std::function<void(Element*)> count = [&](Element* element) {
        ++windows;
        EXPECT_NE(Tree()->FindId(element), 0u) << element->GetName().CString();
        for (Element* child : element->GetChildren())
            count(child);
    };
    for (UI::Window* top : Frame()->GetTopLevelWindows())
        count(top->GetDesignInterface());
    // The walk showed that no window lacks a row; equal counts add that there are no rows beyond
    // them. 40 windows with 41 rows would fail here.
    EXPECT_EQ(Tree()->GetTreeList()->GetAllNodes().size(), windows);

    // A click in design mode selects and reveals the row.
    Element* const container = KeyedContainer();
    ASSERT_NE(container, nullptr);
    const UI::Rect rect = UI::Design::FrameRect(*container);
    // Three units inside the corner, so a rectangle starting at (10, 20) is clicked at (13, 23). A
    // child may lie there, so the window to go on with is read from the selection and not assumed
    // to be the container.
    Click(UI::Point(rect.x1 + 3, rect.y1 + 3));
    ASSERT_FALSE(Design().GetSelection().empty());
    Element* const clicked = Design().GetSelection().front();
    EXPECT_EQ(SelectedRows(), Design().GetSelection());
    EXPECT_TRUE(Tree()->GetTreeList()->FindItem(Tree()->FindId(clicked))->IsVisibleOnScreen()) << "revealed";

    // A click on another row selects that window in the editor frame.
    Element* const parent = clicked->GetParent();
    ASSERT_NE(parent, nullptr);
    ClickRow(parent);
    EXPECT_EQ(Design().GetSelection(), std::vector<Element*>{parent});
    EXPECT_EQ(SelectedRows(), std::vector<Element*>{parent});

    // = shows the parent's children, 0 and 9 step through the rows, - folds them again.
    TreeNode* const node = Tree()->GetTreeList()->FindNode(parent);
    // Folded by hand first, so that the = key has something to open. 187 and 189 are the Windows
    // key codes of = and -.
    node->collapsed = true;
    Tree()->GetTreeList()->Refresh();
    Key(187);
    EXPECT_FALSE(node->collapsed);
    Key('0');
    ASSERT_EQ(Design().GetSelection().size(), 1u);
    // The row below is the first child just because the parent has been unfolded; with the branch
    // folded, the step would leave it.
    EXPECT_EQ(Design().GetSelection().front(), parent->GetChildren().front()) << "the row below";
    Key('9');
    EXPECT_EQ(Design().GetSelection(), std::vector<Element*>{parent});
    Key(189);
    EXPECT_TRUE(node->collapsed);
    EXPECT_EQ(editor.Editor(1), 0);
}

TEST_F(EditorWindowTree, TheCommandMenusEntryOpensTheToolAndThePictureShowsItOverTheEditor)
{
    ASSERT_TRUE(editor.started);
    OpenDesigned();
    // Answers the popup menu in the user's place, choosing the entry by its label. It has to be
    // installed before the button's signal is emitted, as the menu is asked for during that call.
    Win::SetPopupMenuScript([](const Win::PopupMenuRequest& request) {
        return Win::FindMenuCommand(request.menu, {u"Show window tree tool (T)"});
    });
    Aid()->GetCommandButtons()[UI::DesignAid::kMoreOptionsButton]->GetClickedSignal().Emit();
    Win::SetPopupMenuScript(nullptr);
    ASSERT_NE(Tree(), nullptr);
    EXPECT_TRUE(Aid()->GetWindowTreeHost()->IsVisible());

    // Every category in view: the editor's keyed and hidden windows, a disabled one and a new
    // one that the layout would make.
    Element* const container = KeyedContainer();
    ASSERT_NE(container, nullptr);
    // Placement takes two steps: this call names the type, the window and its parent, and the
    // click 20 units inside the container makes the window and selects it.
    Design().BeginPlacement("Box", "Window Tree Probe", container);
    const UI::Point origin = container->GetFramePosition();
    Click(UI::Point(origin.x + 20, origin.y + 20));
    // Calling front() on an empty selection is undefined, so an empty one becomes null and fails
    // the check below instead.
    Element* const probe = Design().GetSelection().empty() ? nullptr : Design().GetSelection().front();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetName(), String("Window Tree Probe"));
    // A shown row of a plain window beside the probe's branch becomes the disabled one.
    UI::TreeList& list = *Tree()->GetTreeList();
    Element* disabled = nullptr;
    for (const std::shared_ptr<TreeNode>& node : list.GetVisibleNodes()) {
        Element* const element = node->key;
        // The first match is kept. The window must be visible and without a layout key, since a
        // hidden or keyed one belongs to another category and might not show the disabled colour.
        if (disabled == nullptr && element != probe && node->depth >= 2 && !node->label.IsEmpty() &&
            element->IsVisible() && element->GetLayoutKey().value_or(String()).IsEmpty())
            disabled = element;
    }
    ASSERT_NE(disabled, nullptr);
    disabled->GetWindow()->SetEnabled(false);
    // The rebuild reveals the probe's row again.
    Aid()->LayoutReloaded.Emit();
    ASSERT_TRUE(list.FindItem(Tree()->FindId(probe))->IsVisibleOnScreen());
    ASSERT_TRUE(list.FindItem(Tree()->FindId(disabled))->IsVisibleOnScreen());
    EXPECT_EQ(list.FindItem(Tree()->FindId(disabled))->GetColor(), WindowTree::kDisabledColor);
    EXPECT_EQ(list.FindItem(Tree()->FindId(probe))->GetColor(), WindowTree::kDynamicColor);
    // The selection outlives the rebuild.
    EXPECT_EQ(SelectedRows(), std::vector<Element*>{probe});

    std::set<uint32_t> colours;
    for (const std::shared_ptr<TreeNode>& node : list.GetVisibleNodes()) {
        // A window outside the categories yields no colour and is skipped. The set drops repeats,
        // so the comparison below asks for exactly these four colours, however many rows share
        // one.
        if (const std::optional<uint32_t> colour = WindowTree::CategoryColor(*node->key))
            colours.insert(*colour);
    }
    EXPECT_EQ(colours, (std::set<uint32_t>{WindowTree::kHasLayoutColor, WindowTree::kHiddenColor,
                                           WindowTree::kDisabledColor, WindowTree::kDynamicColor}))
        << "every category among the shown rows";

    UI::Frame* const tool = Tree()->GetFrame();
    // The whole frame is marked as changed and painted at once, so the picture shows the colours
    // and selection just checked.
    tool->InvalidateRect(nullptr, tool->GetRect(), false);
    tool->Paint(true);
    auto* const host = dynamic_cast<UI::Native::HostWindowWindows*>(tool->GetHostWindow());
    ASSERT_NE(host, nullptr);
    const std::filesystem::path png = TestSupport::PictureFolder() / "window-tree-over-editor.png";
    EXPECT_EQ(host->WritePresentedImage(String(png.string())), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(png)) << png;
    EXPECT_EQ(editor.Editor(1), 0);
}

}  // namespace
