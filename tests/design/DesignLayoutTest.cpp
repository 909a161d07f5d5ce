/*
 * Covers saving and reloading layouts, moving windows to a new parent, and the joined window names
 * used in messages. The fixture registers a window type that layout files can create and can point
 * the resource override setting at a scratch folder, so that saved files are checked on disk and
 * written ones are loaded back. Keys and clicks go through the same route as user input, and
 * results are read from the message, the window tree and the files. Windows marked as created by
 * layout are the ones a reload deletes and a reparent accepts, which is why tests set or check
 * that mark.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamConfigFileStorage.h"
#include "platform/win/Cursor.h"
#include "tests/design/DesignScene.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/core/Cursor.h"
#include "ui/core/WindowRef.h"

namespace {

using DesignTest::Element;
using DesignTest::Modifiers;
using UI::Design;
using UI::Frame;
using UI::Rect;
using UI::Window;

// A type the layout files may create.
class MadePanel : public Window {
public:
    MadePanel(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name) {}
};

// A window's design interface that tells how and under which cursor it was asked to save.
class SaveProbe : public Window::DesignInterface {
public:
    explicit SaveProbe(Window* window) : Window::DesignInterface(window) {}
    std::optional<String> GetLayoutKey() const override { return String("Probe"); }
    bool SaveLayout(bool flag) override
    {
        // Appended rather than overwritten, so comparing with a one-element vector also shows that
        // a single save ran.
        flags.push_back(flag);
        cursors.push_back(Win::GetCursor());
        return true;
    }
    std::vector<bool> flags;
    std::vector<Win::HCURSOR> cursors;
};

class DesignLayout : public DesignTest::DesignScene {
protected:
    DesignLayout()
    {
        // The name has to equal the Type attribute in the layout text, as that is how a NewChild
        // element finds its class.
        canvas->GetWindowFactory().RegisterWindowType<MadePanel>("MadePanel");
        DesignOn();
    }
    // Called by the tests that need files, after which layouts are saved to and loaded from the
    // path that LayoutFile builds.
    void UseOverrideFolder() { canvas->GetResourceOverrideSetting()->SetValue(String(folder.Path().string() + "/")); }
    std::filesystem::path LayoutFile(const std::string& key) const
    {
        return folder.Path() / "UI" / "Layout" / (key + ".layout");
    }
    void WriteLayout(const std::string& key, const std::string& body) const
    {
        // An ofstream creates a file but not its folders. The stream below is a temporary, so it
        // is flushed and closed by the end of its statement and the layout can be loaded right
        // away.
        std::filesystem::create_directories(LayoutFile(key).parent_path());
        std::ofstream(LayoutFile(key)) << "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
                                       << body << "</QxCanvasLayout-1>\n";
    }
    void Click(const UI::Point& point)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(frame->HandleMouseEvent(Frame::kLeftDown, point, 0, 0, 0));
        ASSERT_TRUE(frame->HandleMouseEvent(Frame::kLeftUp, point, 0, 0, 0));
    }
    Window* Made(Window* parent, const char* name, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        Window* const window = Child(parent, name, x, y, width, height);
        window->SetCreatedByLayout(true);
        return window;
    }

    // Constructed before the constructor's body and destroyed before the base scene, with a new
    // one for each test.
    TestSupport::ScratchFolder folder{"qx-design-layout"};
};

// Shift+S walks up from the selected window to the nearest one with a layout key, here Panel;
// adding Alt goes on to the outermost, Main.
TEST_F(DesignLayout, SavingWritesTheNearestOrTheOutermostKeyedWindowsFile)
{
    UseOverrideFolder();
    root->SetLayoutKey("Main");
    Window* const panel = Child(root, "Panel", 10, 10, 200, 100);
    panel->SetLayoutKey("Panel");
    Window* const inside = Child(panel, "inside", 5, 5, 20, 20);
    Design().AddToSelection(E(inside));

    EXPECT_TRUE(Press('S', {false, true, false}));
    EXPECT_EQ(Message(), String("Saved layout to 'Panel.layout'"));
    EXPECT_TRUE(std::filesystem::exists(LayoutFile("Panel")));
    // Shows that the nearest key alone was saved; the message by itself would not rule out a
    // second file.
    EXPECT_FALSE(std::filesystem::exists(LayoutFile("Main")));
    EXPECT_TRUE(Press('S', {false, true, true}));
    EXPECT_EQ(Message(), String("Saved layout to 'Main.layout'"));
    EXPECT_TRUE(std::filesystem::exists(LayoutFile("Main")));

    // The Design Aid's two save buttons: all files, then the current one.
    std::filesystem::remove(LayoutFile("Main"));
    // With both files gone, their existence further down proves that the two buttons wrote them.
    std::filesystem::remove(LayoutFile("Panel"));
    Aid()->GetCommandButtons()[UI::DesignAid::kSaveLayoutButton]->GetClickedSignal().Emit();
    EXPECT_EQ(Message(), String("Saved layout to 'Main.layout'"));
    Aid()->GetCommandButtons()[UI::DesignAid::kSaveCurrentLayoutButton]->GetClickedSignal().Emit();
    EXPECT_EQ(Message(), String("Saved layout to 'Panel.layout'"));
    EXPECT_TRUE(std::filesystem::exists(LayoutFile("Main")));
    EXPECT_TRUE(std::filesystem::exists(LayoutFile("Panel")));

    // Nothing selected: from the root.
    Design().ClearSelection();
    EXPECT_TRUE(Press('S', {false, true, false}));
    EXPECT_EQ(Message(), String("Saved layout to 'Main.layout'"));
}

TEST_F(DesignLayout, WithoutAKeyedWindowTheFramesOwnKeyDecidesAndWithoutAFolderNothingIsWritten)
{
    UseOverrideFolder();
    EXPECT_TRUE(Press('S', {false, true, false}));
    EXPECT_EQ(Message(), String("SaveLayout failed - frame has no layout key"));
    frame->SetLayoutKey("Whole");
    EXPECT_TRUE(Press('S', {false, true, false}));
    EXPECT_EQ(Message(), String("Saved layout to Whole.layout"));
    EXPECT_TRUE(std::filesystem::exists(LayoutFile("Whole")));

    canvas->GetResourceOverrideSetting()->SetValue(String(""));
    // Takes away Whole.layout from the step above, so the final check for an empty folder speaks
    // only about the two failed saves.
    std::filesystem::remove_all(folder.Path() / "UI");
    root->SetLayoutKey("Main");
    for (const bool all : {false, true}) {
        EXPECT_TRUE(Press('S', {false, true, all}));
        EXPECT_EQ(Message(), String("SaveLayout failed"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(DesignLayout, ASaveRunsUnderTheWaitCursorWithTheFlagOfTheWindowsSaveMode)
{
    Window* const window = Child(root, "probed", 0, 0, 10, 10);
    SaveProbe probe(window);
    // Added directly instead of through E(window), so the save calls the probe's override.
    Design().AddToSelection(&probe);
    const Win::HCURSOR arrow = UI::Cursor(UI::Cursor::Arrow).GetHandle();
    struct Case {
        uint32_t saveMode;
        bool flag;
    };
    // Mode 1 saves with the root's geometry.
    const Case cases[] = {{0, true}, {1, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saveMode);
        window->SetDesignerMode(c.saveMode);
        // The arrow is set before each save: an hourglass seen inside the save must then come from
        // the command, and the arrow afterwards shows that the cursor was put back.
        Win::SetCursor(arrow);
        probe.flags.clear();
        probe.cursors.clear();
        EXPECT_TRUE(Press('S', {false, true, false}));
        EXPECT_EQ(probe.flags, std::vector<bool>{c.flag});
        EXPECT_EQ(probe.cursors, std::vector<Win::HCURSOR>{UI::Cursor(UI::Cursor::Hourglass).GetHandle()});
        EXPECT_EQ(Win::GetCursor(), arrow);
        EXPECT_EQ(Message(), String("Saved layout to 'Probe.layout'"));
    }
    // The probe is a local and dies before the scene does, so the selection must not keep a
    // pointer to it.
    Design().ClearSelection();
}

// A reload replaces the windows a layout made with new ones, so each place that remembers the old
// ones has to drop them.
TEST_F(DesignLayout, ReloadingDeletesTheLayoutsWindowsAndForgetsThemEverywhere)
{
    UseOverrideFolder();
    root->SetLayoutKey("Main");
    WriteLayout("Main",
                "  <NewChild Name=\"Made\" Type=\"MadePanel\" X=\"10\" Y=\"20\" Width=\"30\" Height=\"40\">\n"
                "    <NewChild Name=\"Inner\" Type=\"MadePanel\" X=\"1\" Y=\"2\" Width=\"5\" Height=\"6\" />\n"
                "  </NewChild>\n");
    int reloaded = 0;
    Trackable owner;
    Aid()->LayoutReloaded.Connect(owner, [&reloaded] { ++reloaded; });
    EXPECT_TRUE(Press('L', {true, false, false}));
    EXPECT_EQ(Message(), String("Loaded layout from Main.layout"));
    EXPECT_EQ(reloaded, 1);
    ASSERT_EQ(root->GetChildren().size(), 1u);
    Window* const made = root->GetChildren().front();
    ASSERT_EQ(made->GetChildren().size(), 1u);
    EXPECT_TRUE(made->IsCreatedByLayout());
    EXPECT_EQ(made->GetBounds(), Rect(10, 39, 20, 59));
    // Not made by the layout, so it outlives the reload and shows that the clean-up removes only
    // what was deleted.
    Window* const coded = Child(root, "coded", 100, 100, 10, 10);

    // Selected, marked, switched, snapshotted: every way design mode keeps a window.
    Design().AddToSelection(E(made));
    Design().AddToSelection(E(made->GetChildren().front()));
    Design().AddToSelection(E(coded));
    EXPECT_TRUE(Press('B'));
    Design().AddNoSelect(E(made));
    // After the reload made is a dangling pointer; this reference can still be tested and turns
    // false.
    const UI::WindowRef old(made);
    EXPECT_TRUE(Press('L', {true, false, false}));
    EXPECT_FALSE(old);
    EXPECT_EQ(reloaded, 2);
    EXPECT_TRUE(Design().GetNoSelect().empty());
    EXPECT_EQ(Design().GetSelection(), std::vector<Element*>{E(coded)});
    EXPECT_EQ(Design().GetInitialRects().size(), 1u);
    // Three windows were selected when B ran; a snapshot that remains may hold only the one still
    // alive, or undo would touch deleted windows.
    for (const Design::Snapshot& snapshot : Design().GetUndoStack())
        EXPECT_EQ(snapshot.size(), 1u);
    // What is left still works on what is left.
    EXPECT_TRUE(Press('B'));
    EXPECT_TRUE(Press('Z', {true, false, false}));
    EXPECT_EQ(root->GetChildren().size(), 2u) << "the reload made the layout's window again";

    root->SetLayoutKey("Missing");
    EXPECT_TRUE(Press('L', {true, false, false}));
    EXPECT_EQ(Message(), String("LoadLayout failed"));
    // The signal is for successful loads, so the failed one leaves the count at 2.
    EXPECT_EQ(reloaded, 2);
}

// R asks for a parent, and the next click supplies it. The whole selection has to be created by
// layout; one window that is not makes the command refuse before anything is pending.
TEST_F(DesignLayout, ReparentingMovesDynamicallyCreatedWindowsIntoTheChosenParent)
{
    Window* const target = Child(root, "Target", 0, 100, 200, 100);
    Window* const a = Made(root, "A", 300, 10, 50, 20);
    Window* const b = Made(root, "B", 210, 40, 20, 20);
    Window* const c = Made(root, "C", 240, 40, 20, 20);
    Window* const inside = Child(a, "inside", 5, 5, 10, 10);
    int reparented = 0;
    Trackable owner;
    Aid()->WindowsReparented.Connect(owner, [&reparented] { ++reparented; });

    // A parent inside one of the moved windows moves nothing.
    Design().AddToSelection(E(a));
    EXPECT_TRUE(Press('R'));
    EXPECT_EQ(Design().GetPendingCommand(), Design::kChooseParent);
    EXPECT_EQ(Message(), String("Select a window to use as the new parent of A"));
    // Falls on the child of a, which covers columns 305 to 314 and rows 15 to 24. Accepting it
    // would place a inside its own descendant and close a loop in the tree.
    Click(UI::Point(310, 20));
    EXPECT_EQ(a->GetParent(), root);
    EXPECT_FALSE(Design().GetPendingCommand());
    EXPECT_FALSE(Message().StartsWith("Reparented"));
    EXPECT_EQ(reparented, 0);
    (void)inside;

    Design().ClearSelection();
    for (Window* window : {a, b, c})
        Design().AddToSelection(E(window));
    EXPECT_TRUE(Press('R'));
    EXPECT_EQ(Message(), String("Select a window to use as the new parent of A, B, and C"));
    EXPECT_TRUE(Press('A'));
    EXPECT_EQ(Design().GetPendingCommand(), Design::kChooseParent) << "keys wait for the click";
    Click(UI::Point(100, 150));
    for (Window* window : {a, b, c})
        EXPECT_EQ(window->GetParent(), target) << window->GetName().Bytes();
    EXPECT_EQ(Message(), String("Reparented A, B, and C"));
    // One signal covers the whole move, not one per window.
    EXPECT_EQ(reparented, 1);
    // Kept inside the new parent: its right edge on the parent's last column.
    EXPECT_EQ(a->GetBounds(), Rect(150, 199, 10, 29));
    EXPECT_FALSE(Design().GetPendingCommand());

    Window* const coded = Child(root, "coded", 300, 200, 10, 10);
    Design().ClearSelection();
    Design().AddToSelection(E(a));
    Design().AddToSelection(E(coded));
    EXPECT_TRUE(Press('R'));
    EXPECT_EQ(Message(), String("Select one or more dynamically created windows to allow reparenting"));
    EXPECT_FALSE(Design().GetPendingCommand());
    Design().ClearSelection();
    EXPECT_TRUE(Press('R'));
    EXPECT_EQ(Message(), String("Select one or more dynamically created windows to allow reparenting"));
}

// Two names are joined by "and" alone; from three on there are commas, including one before "and".
// A window without a name still takes its place, so the separators around it remain.
TEST_F(DesignLayout, JoinedNamesReadAsASentence)
{
    Window* const a = Child(root, "A", 0, 0, 1, 1);
    Window* const b = Child(root, "B", 0, 0, 1, 1);
    Window* const c = Child(root, "C", 0, 0, 1, 1);
    Window* const unnamed = Child(root, "", 0, 0, 1, 1);
    struct Case {
        std::vector<Window*> windows;
        const char* expected;
    };
    const Case cases[] = {
        {{}, ""},
        {{a}, "A"},
        {{a, b}, "A and B"},
        {{a, b, c}, "A, B, and C"},
        {{unnamed, b, c}, ", B, and C"},
        {{a, unnamed}, "A and "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expected);
        std::vector<Element*> elements;
        for (Window* window : k.windows)
            elements.push_back(E(window));
        EXPECT_EQ(Design::JoinWindowNames(elements), String(k.expected));
    }
}

}  // namespace
