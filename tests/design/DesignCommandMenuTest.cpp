/*
 * Reads and runs the panel's "More options..." menu, with a script in place of the popup. Open
 * emits the button's click, the script copies the entries and returns a command, and the test then
 * checks the design state. Tests name entries by position, so adding or moving a menu entry shifts
 * the numbers used here. Selection, guides and undo steps carry over from one Open to the next
 * within a test, so the order of the calls matters.
 */
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/DebugOutput.h"
#include "platform/win/Menu.h"
#include "tests/design/DesignScene.h"
#include "ui/controls/SimplePushButton.h"

namespace {

using DesignTest::Element;
using UI::Design;
using UI::Frame;
using UI::Window;

// One menu entry as the user reads it; separators are not numbered.
struct Entry {
    std::u16string text;
    bool enabled = false;
    bool checked = false;
};

class DesignCommandMenu : public DesignTest::DesignScene {
protected:
    DesignCommandMenu() { DesignOn(); }
    // Leaves no popup script behind for later tests, however the test ended.
    ~DesignCommandMenu() override { Win::SetPopupMenuScript(nullptr); }

    // Opens the menu from the Design Aid's "More options..." button and reads it; the entry of
    // that number (counted from 1) is chosen, none dismisses it.
    std::vector<Entry> Open(std::optional<size_t> choose = std::nullopt)
    {
        std::vector<Entry> entries;
        Win::SetPopupMenuScript([&](const Win::PopupMenuRequest& request) -> uint32_t {
            // Counts the popups, so a test can tell a menu that never opened from one that was
            // dismissed.
            ++opened;
            // Kept after the menu closes, so a test can ask whether the handle is still alive.
            menu = request.menu;
            std::vector<uint32_t> ids;
            for (int i = 0; i < Win::GetMenuItemCount(request.menu); ++i) {
                char16_t text[512] = {};
                // Built anew for each item, because the call writes the length of the text back
                // into cch, which has to hold the buffer size going in.
                Win::MENUITEMINFOW info;
                info.fMask = Win::MIIM_STRING | Win::MIIM_STATE | Win::MIIM_FTYPE | Win::MIIM_ID;
                info.dwTypeData = text;
                info.cch = 512;
                // The true asks for the item by position and not by command id, so separators are
                // reached too and can be skipped.
                Win::GetMenuItemInfoW(request.menu, static_cast<uint32_t>(i), true, &info);
                if ((info.fType & Win::MFT_SEPARATOR) != 0)
                    continue;
                entries.push_back({text, (info.fState & Win::MFS_GRAYED) == 0, (info.fState & Win::MFS_CHECKED) != 0});
                ids.push_back(info.wID);
            }
            // A number of 0 or beyond the last entry counts as a dismissal, so a wrong number runs
            // nothing and raises no error here.
            if (!choose || *choose == 0 || *choose > entries.size())
                return 0u;
            // Picked as the user does, by its text.
            return Win::FindMenuCommand(request.menu, {entries[*choose - 1].text});
        });
        // The script runs inside this emission, so the entries are filled once it returns, and
        // tests check a command's effect right after Open.
        Aid()->GetCommandButtons()[UI::DesignAid::kMoreOptionsButton]->GetClickedSignal().Emit();
        // The script refers to locals of this call and must not stay installed after it returns.
        Win::SetPopupMenuScript(nullptr);
        return entries;
    }
    // The numbers of the entries that are enabled.
    static std::set<size_t> Enabled(const std::vector<Entry>& entries)
    {
        std::set<size_t> enabled;
        // Index 0 is entry 1, the same numbering that Open takes.
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].enabled)
                enabled.insert(i + 1);
        }
        return enabled;
    }
    static bool Has(const std::set<size_t>& set, size_t entry) { return set.count(entry) != 0; }

    int opened = 0;
    Win::HMENU menu = nullptr;
};

TEST_F(DesignCommandMenu, NothingSelectedDisablesTheSelectionsEntriesAndChecksTheSwitches)
{
    // Turns on the second of the four switches, so that entry 7 is checked below next to entry 6,
    // which is on by default.
    Design().ToggleCenterGuides();
    const std::vector<Entry> entries = Open();
    ASSERT_EQ(entries.size(), 30u);
    EXPECT_EQ(entries[0].text, u"Deselect (ctrl+D)");
    EXPECT_EQ(entries[5].text, u"Show selection frames (\\)");
    EXPECT_EQ(entries[20].text, u"Undo most recent geometry change (ctrl+Z)");
    EXPECT_EQ(entries[21].text, u"Redo most recent geometry change (shift+ctrl+Z)");
    EXPECT_EQ(entries[23].text, u"A/B all windows between original and current geometries (ctrl+B)");
    EXPECT_EQ(entries[24].text, u"Reload layout from layout file (ctrl+L)");
    EXPECT_EQ(entries[29].text, u"Show palette editor (console: 'editpalette')");
    const std::set<size_t> enabled = Enabled(entries);
    // This list and the next together name each of the 30 entries once, so an entry that changes
    // its state is noticed.
    for (const size_t off : {1, 2, 3, 4, 5, 10, 11, 12, 14, 18, 19, 20, 21, 22})
        EXPECT_FALSE(Has(enabled, off)) << off;
    for (const size_t on : {6, 7, 8, 9, 13, 15, 16, 17, 23, 24, 25, 26, 27, 28, 29, 30})
        EXPECT_TRUE(Has(enabled, on)) << on;
    // Indexes 5 to 8 are entries 6 to 9, the four switches.
    const std::vector<bool> checked{entries[5].checked, entries[6].checked, entries[7].checked, entries[8].checked};
    EXPECT_EQ(checked, (std::vector<bool>{true, true, false, false}));
    for (size_t i = 9; i < entries.size(); ++i)
        EXPECT_FALSE(entries[i].checked) << i + 1;
}

TEST_F(DesignCommandMenu, EntriesFollowTheSelectionTheGuidesAndTheNoSelectList)
{
    Window* const a = Child(root, "a", 0, 0, 10, 10);
    Window* const b = Child(root, "b", 20, 0, 10, 10);
    // Only b carries this mark, and entry 14 depends on it: on for b alone, off for a alone and
    // for both together.
    b->SetCreatedByLayout(true);
    // The on and off lists name just the entries that matter to a case; the others are not
    // checked.
    struct Case {
        const char* what;
        std::vector<Window*> selected;
        bool guide;
        std::vector<size_t> on;
        std::vector<size_t> off;
    };
    const Case cases[] = {
        {"one window whose parent has two children", {a}, false, {1, 2, 3, 4, 10, 12}, {5, 14, 18, 19, 20}},
        {"a guide without windows", {}, true, {1, 12}, {2, 3, 4, 5, 10, 14}},
        {"two windows, one from code", {b, a}, false, {1, 2, 3, 4, 10, 12, 18, 19, 20}, {5, 14}},
        {"a dynamically created window", {b}, false, {14}, {18}},
        {"the root with its children", {root}, false, {5}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one scene, so each starts by dropping what the one before selected.
        Design().DeselectAll();
        for (Window* window : c.selected)
            Design().AddToSelection(E(window));
        if (c.guide)
            Design().AddGuide(0, 30, true);
        const std::set<size_t> enabled = Enabled(Open());
        for (const size_t on : c.on)
            EXPECT_TRUE(Has(enabled, on)) << on;
        for (const size_t off : c.off)
            EXPECT_FALSE(Has(enabled, off)) << off;
    }

    // Entry 11 is off while the no-select list is empty. One element turns it on, and choosing it
    // empties the list.
    Design().AddNoSelect(E(a));
    EXPECT_TRUE(Has(Enabled(Open()), 11));
    Open(11);
    EXPECT_TRUE(Design().GetNoSelect().empty());
}

TEST_F(DesignCommandMenu, UndoAndRedoSwapAfterADragAndAChoiceRunsOnceAfterTheMenuClosed)
{
    Window* const a = Child(root, "a", 10, 10, 40, 20);
    // The press falls inside a, which covers 10 to 49 by 10 to 29, so it starts a drag of that
    // window.
    ASSERT_TRUE(frame->HandleMouseEvent(Frame::kLeftDown, UI::Point(20, 20), 0, 0, 0));
    ASSERT_TRUE(frame->HandleMouseEvent(Frame::kMouseMove, UI::Point(50, 60), 0, 0, 0));
    ASSERT_TRUE(frame->HandleMouseEvent(Frame::kLeftUp, UI::Point(50, 60), 0, 0, 0));
    const UI::Rect moved = a->GetBounds();
    // Without a real move, the undo and redo checks below would prove nothing.
    ASSERT_NE(moved, UI::Rect(10, 49, 10, 29));
    // Entry 21 is undo and entry 22 is redo. With one step to undo and none to redo, just the
    // first is enabled.
    std::set<size_t> enabled = Enabled(Open());
    EXPECT_TRUE(Has(enabled, 21));
    EXPECT_FALSE(Has(enabled, 22));
    Open(21);
    EXPECT_EQ(a->GetBounds(), UI::Rect(10, 49, 10, 29));
    enabled = Enabled(Open());
    EXPECT_FALSE(Has(enabled, 21));
    EXPECT_TRUE(Has(enabled, 22));
    Open(22);
    EXPECT_EQ(a->GetBounds(), moved);

    // The dump runs once, with the menu already released.
    std::vector<bool> menuAlive;
    // The sink reads menu when it is called, so it tests the handle that Open(16) has just stored.
    // Each output adds one flag: the length of the list shows how often the dump wrote, and the
    // values show whether the menu still existed.
    const Win::DebugOutputSink previous =
        Win::SetDebugOutputSink([&](const std::string&) { menuAlive.push_back(Win::IsMenu(menu)); });
    Open(16);
    Win::SetDebugOutputSink(previous);
    EXPECT_EQ(menuAlive, (std::vector<bool>{false, false})) << "Root and a, once each";
    EXPECT_EQ(Message(), String("Window tree dumped to debug console"));

    // A disabled entry cannot be chosen.
    Design().ClearSelection();
    // With nothing selected the parent entry is disabled, so the selection has to stay empty.
    Open(2);
    EXPECT_TRUE(Design().GetSelection().empty());
}

TEST_F(DesignCommandMenu, EntriesRunTheirDesignCommands)
{
    Window* const a = Child(root, "a", 0, 0, 10, 10);
    Window* const b = Child(root, "b", 20, 0, 10, 10);
    b->SetCreatedByLayout(true);
    // The steps that follow each start from the selection the previous one left: a, then its
    // sibling b, then the root, then a again.
    Design().AddToSelection(E(a));
    Open(3);
    EXPECT_EQ(Design().GetSelection(), std::vector<Element*>{E(b)}) << "next sibling";
    Open(14);
    EXPECT_EQ(Design().GetPendingCommand(), Design::kChooseParent) << "reparent";
    EXPECT_EQ(Design().GetWindowsToReparent(), std::vector<Element*>{E(b)});
    // Ends the wait for a parent window, so the next command starts with nothing pending.
    Design().EndPendingCommand();
    Open(2);
    EXPECT_EQ(Design().GetSelection(), std::vector<Element*>{E(root)}) << "parent";
    Open(5);
    EXPECT_EQ(Design().GetSelection(), std::vector<Element*>{E(a)}) << "child";
    // Aligning and spacing need two windows, so b joins a before entries 18 to 20 are used.
    Design().AddToSelection(E(b));
    Open(18);
    EXPECT_EQ(Design().GetPendingCommand(), Design::kAlignMinimum);
    Design().EndPendingCommand();
    Open(19);
    EXPECT_EQ(Design().GetPendingCommand(), Design::kAlignMaximum);
    Design().EndPendingCommand();
    Open(20);
    EXPECT_EQ(Design().GetPendingCommand(), Design::kSpaceEvenly);
    Design().EndPendingCommand();
    // Each entry flips one switch once: the selection frames go from on to off, the three kinds of
    // guides from off to on.
    for (const size_t entry : {6, 7, 8, 9})
        Open(entry);
    EXPECT_FALSE(Design().GetShowSelectionFrames());
    EXPECT_TRUE(Design().GetShowCenterGuides());
    EXPECT_TRUE(Design().GetShowEdgeGuides());
    EXPECT_TRUE(Design().GetShowCursorGuides());
    // Moves the selected a and b to the list of windows that a click passes over.
    Open(10);
    EXPECT_EQ(Design().GetNoSelect(), (std::vector<Element*>{E(a), E(b)}));
    Design().AddToSelection(E(b));
    // b is gone from the root after this, so the remaining steps use a alone.
    Open(12);
    EXPECT_TRUE(root->GetChildren().size() == 1u && root->GetChildren().front() == a) << "b was made dynamically";
    Open(13);
    // The host exists only after the tool was first asked for, so a non-null pointer shows that
    // the entry ran.
    EXPECT_NE(Aid()->GetWindowMakerHost(), nullptr);
    Open(17);
    EXPECT_NE(Aid()->GetWindowTreeHost(), nullptr);
    Design().AddToSelection(E(a));
    Open(1);
    EXPECT_TRUE(Design().GetSelection().empty());
}

TEST_F(DesignCommandMenu, WithoutALiveDesignFrameTheMenuDoesNotOpen)
{
    Aid()->SetLiveDesignFrame(nullptr);
    Open(1);
    EXPECT_EQ(opened, 0);
    // Giving the frame back makes the same button work again, which also shows that the count of 0
    // came from the missing frame.
    Aid()->SetLiveDesignFrame(frame);
    Open();
    EXPECT_EQ(opened, 1);
}

}  // namespace
