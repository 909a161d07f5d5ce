/*
 * Checks the tool that shows the designed frame's windows as a tree and keeps its selection in
 * step with design mode. The fixture builds a small hierarchy (root with Panel and Footer, Knob
 * and Label in Panel, Inner in Label) before the tool opens. Tests reach a row by going from the
 * window to its design element, from there to an id and from the id to the list item. Selection is
 * tested both ways: row clicks must arrive in design mode, and design mode's choice must mark and
 * reveal the row. Filters, keys, menu entries and the Design Aid's signals then change which rows
 * are shown.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "controller/Trackable.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/WindowTree.h"
#include "platform/win/Menu.h"
#include "tests/design/DesignScene.h"
#include "ui/controls/Button.h"
#include "ui/controls/Legend.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/controls/TreeList.h"
#include "ui/core/HostWindow.h"

// The window tree tool over the designed main frame of a test canvas: rows, colours, the two-way
// selection, the filters and the Design Aid's notifications.
namespace {

using DesignTest::Element;
using UI::TreeListItem;
using UI::TreeNode;
using UI::Window;
using UI::WindowTree;

class WindowTreeTest : public DesignTest::DesignScene {
protected:
    WindowTreeTest()
    {
        // Has to come before a tool is opened, since a new window tree reads this value and would
        // start with its search disabled.
        ForgetLineageSetting();
        root->SetBounds(0, 0, 400, 300);
        panel = Child(root, "Panel", 0, 0, 200, 200);
        knob = Child(panel, "Knob", 10, 10, 20, 20);
        label = Child(panel, "Label", 40, 10, 50, 20);
        inner = Child(label, "Inner", 0, 0, 10, 10);
        footer = Child(root, "Footer", 0, 250, 400, 50);
    }
    // The lineage test stores the value, and it must not reach the tests that follow.
    ~WindowTreeTest() override { ForgetLineageSetting(); }

    static void ForgetLineageSetting()
    {
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        settings.DeleteValue(WindowTree::kShowSelectionOnlyValue);
    }
    // Design mode on and the tool open.
    WindowTree* Open()
    {
        DesignOn();
        Aid()->ShowWindowTree();
        return Tree();
    }
    WindowTree* Tree() const { return Aid()->GetWindowTree(); }
    UI::TreeList& List() const { return *Tree()->GetTreeList(); }
    // Null for a window that has no row, such as one added since the last rebuild; ids are given
    // anew by a rebuild, so none is kept here.
    TreeListItem* Row(Window* window) const { return List().FindItem(Tree()->FindId(E(window))); }
    // Dereferences the row unchecked, so the window must already be listed.
    TreeNode& Node(Window* window) const { return *Row(window)->GetNode(); }
    // True when no collapsed ancestor or filter hides the row. It says nothing about scrolling:
    // whether the row is inside the viewport is what Row(window)->IsVisible() tells.
    bool Shown(Window* window) const
    {
        const auto rows = List().GetVisibleNodes();
        return std::any_of(rows.begin(), rows.end(), [&](const auto& node) { return node->key == E(window); });
    }
    // Goes through the collapsed and filtered rows too, so a selection left on a hidden row is
    // found. The result is in tree order, not in the order of the clicks.
    std::vector<Window*> SelectedRows() const
    {
        std::vector<Window*> windows;
        for (const std::shared_ptr<TreeNode>& node : List().GetAllNodes())
            if (node->selected)
                windows.push_back(node->key->GetWindow());
        return windows;
    }
    std::vector<Element*> DesignSelection() { return Design().GetSelection(); }
    void ClickRow(Window* window, bool ctrl = false, bool shift = false)
    {
        // The row finds out about Ctrl and Shift from the global key state, so it is set before
        // the click and released afterwards; a key left down would alter later clicks.
        Win::SetKeyDown(Win::VK_CONTROL, ctrl);
        Win::SetKeyDown(Win::VK_SHIFT, shift);
        ASSERT_NE(Row(window), nullptr);
        Row(window)->OnLeftDown(UI::Point(300, 9), 0);
        Win::SetKeyDown(Win::VK_CONTROL, false);
        Win::SetKeyDown(Win::VK_SHIFT, false);
    }
    // Text and commit are separate steps, because the filters wait for the commit signal.
    static void Commit(UI::SimpleEdit* edit, const char* text)
    {
        edit->SetText(String(text));
        edit->editCommitted.Emit();
    }
    // The window's whole tree in pre-order, as the frame holds it.
    std::vector<Window*> PreOrder() const
    {
        std::vector<Window*> windows;
        // A std::function, since a plain lambda cannot call itself by name. The window goes in
        // before its children, which gives the parent-first order expected of the list.
        const std::function<void(Window*)> visit = [&](Window* window) {
            windows.push_back(window);
            for (Window* child : window->GetChildren())
                visit(child);
        };
        for (Window* top : frame->GetTopLevelWindows())
            visit(top);
        return windows;
    }

    Window* panel = nullptr;
    Window* knob = nullptr;
    Window* label = nullptr;
    Window* inner = nullptr;
    Window* footer = nullptr;
};

TEST_F(WindowTreeTest, TheToolListsTheFramesWindowsInPreOrderInItsOwnHostWindow)
{
    Open();
    ASSERT_NE(Tree(), nullptr);
    std::vector<Window*> listed;
    for (const std::shared_ptr<TreeNode>& node : List().GetAllNodes())
        listed.push_back(node->key->GetWindow());
    // Comparing whole lists catches missing, doubled and misplaced rows at once.
    EXPECT_EQ(listed, PreOrder());
    EXPECT_EQ(Node(panel).label, String("Panel"));
    // The steps are root to Panel, Panel to Label and Label to Inner.
    EXPECT_EQ(Node(inner).depth, Node(root).depth + 3);
    EXPECT_TRUE(Shown(root));
    // The row exists, as its label was just read; it is merely folded away under root.
    EXPECT_FALSE(Shown(panel)) << "new rows start collapsed";

    UI::Native::HostWindow* const host = Aid()->GetWindowTreeHost();
    EXPECT_EQ(host->GetTitle(), String("Window Tree"));
    EXPECT_TRUE(host->GetOptions().toolWindow);
    EXPECT_TRUE(host->GetOptions().resizable);
    EXPECT_FALSE(host->GetOptions().minimizeBox);
    EXPECT_FALSE(host->GetOptions().maximizeBox);
    EXPECT_EQ(Tree()->GetFrame()->GetWidth(), 840);
    EXPECT_EQ(Tree()->GetFrame()->GetHeight(), 400);
    EXPECT_TRUE(GetDesign(*Tree()->GetFrame()).IsDesignExcluded());
    // The list over the filters, the legend's own width at the left.
    EXPECT_EQ(List().GetBounds(), UI::Rect(10, 829, 10, 329));
    EXPECT_EQ(Tree()->GetLegend()->GetBounds().x1, 10);
    EXPECT_EQ(Tree()->GetLegend()->GetWidth(), Tree()->GetLegend()->GetRequiredWidth());
    Aid()->ShowWindowTree();
    // Showing an open tool again must reuse its host window, or pointers to the first one would go
    // stale.
    EXPECT_EQ(Aid()->GetWindowTreeHost(), host) << "made once";
}

TEST_F(WindowTreeTest, RowsTakeTheColourOfTheFirstCategoryThatHolds)
{
    struct Case {
        const char* name;
        std::function<void(Window*)> make;
        std::optional<uint32_t> color;
    };
    // Two of the cases meet two conditions at once and so fix the precedence: a layout key wins
    // over hidden, and disabled wins over created by a layout. A window that meets none has no
    // category colour.
    const Case cases[] = {
        {"Hidden With Layout",
         [](Window* w) {
             w->SetLayoutKey("Some Layout");
             w->Hide();
         },
         WindowTree::kHasLayoutColor},
        {"Hidden", [](Window* w) { w->Hide(); }, WindowTree::kHiddenColor},
        {"Disabled From Layout",
         [](Window* w) {
             w->SetEnabled(false);
             w->SetCreatedByLayout(true);
         },
         WindowTree::kDisabledColor},
        {"From Layout", [](Window* w) { w->SetCreatedByLayout(true); }, WindowTree::kDynamicColor},
        {"Plain", [](Window*) {}, std::nullopt},
    };
    // Made and given their state before the tool opens, so the rows are coloured as they are first
    // built.
    std::vector<Window*> made;
    for (const Case& c : cases) {
        made.push_back(Child(footer, c.name, 0, 0, 10, 10));
        c.make(made.back());
    }
    Open();
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(WindowTree::CategoryColor(*E(made[i])), cases[i].color);
        // A plain window has no colour to compare, so its row's colour is left unchecked.
        if (cases[i].color) {
            EXPECT_EQ(Row(made[i])->GetColor(), *cases[i].color);
        }
    }
    // The loop above compares constants with themselves; these literal values notice when a
    // constant changes.
    EXPECT_EQ(WindowTree::kHasLayoutColor, 0xFF00BB00u);
    EXPECT_EQ(WindowTree::kDisabledColor, 0xFFBB0000u);

    std::vector<std::string> legend;
    for (const UI::Legend::LegendItem& item : Tree()->GetLegend()->GetItems()) {
        legend.push_back(item.labelWindow->GetText().Bytes());
        // The legend's labels stay black; they do not take on the category's colour.
        EXPECT_EQ(item.labelWindow->GetColor(), 0xFF000000u);
    }
    // The order shown to the user is not the order of precedence: "Has Layout" comes last here but
    // is tested first for a row.
    EXPECT_EQ(legend, (std::vector<std::string>{"Hidden", "Disabled", "Created dynamically", "Has Layout"}));
}

TEST_F(WindowTreeTest, DesignModesSelectionSelectsAndRevealsTheRow)
{
    // Thirty rows more than fit into the list's height, so that revealing the last one really
    // needs scrolling.
    for (int i = 0; i < 30; ++i)
        Child(footer, ("Filler " + std::to_string(i)).c_str(), 0, 0, 5, 5);
    Window* const last = Child(footer, "Last", 0, 0, 5, 5);
    Open();
    // Leaves an earlier clicked row at the top of the list, which a wrong reveal could scroll back
    // to.
    ClickRow(root);
    Design().SelectOnly(E(last));
    EXPECT_EQ(SelectedRows(), std::vector<Window*>{last});
    EXPECT_FALSE(Node(footer).collapsed) << "its ancestors expanded";
    EXPECT_TRUE(Shown(last));
    EXPECT_TRUE(Row(last)->IsVisible()) << "scrolled into view, not to the row clicked before";
    EXPECT_GT(List().GetScrollView()->GetScrollOffset().y, 0);

    // Now the list is scrolled down and the row lies further up, so it has to scroll the other
    // way.
    Design().SelectOnly(E(inner));
    EXPECT_EQ(SelectedRows(), std::vector<Window*>{inner});
    EXPECT_TRUE(Row(inner)->IsVisible());
}

TEST_F(WindowTreeTest, ClicksOnRowsSelectTheWindowsInDesignMode)
{
    Open();
    // Revealing Knob expands Panel, which also brings Label's row into view for the click. It also
    // leaves a selection that the plain click has to replace.
    Design().SelectOnly(E(knob));
    ClickRow(label);
    EXPECT_EQ(DesignSelection(), std::vector<Element*>{E(label)});
    // Design mode reports the new selection back to the tree, and that must neither add nor drop a
    // row.
    EXPECT_EQ(SelectedRows(), std::vector<Window*>{label}) << "the selection comes back unchanged";
    EXPECT_EQ(Aid()->GetSelection(), std::vector<Element*>{E(label)});

    ClickRow(footer, true);
    EXPECT_EQ(DesignSelection(), (std::vector<Element*>{E(label), E(footer)})) << "in tree order";
    EXPECT_EQ(SelectedRows(), (std::vector<Window*>{label, footer}));

    // Shown: root, Panel, Knob, Label, Footer (and design mode's own windows).
    ClickRow(knob);
    // Shift takes the rows shown from Knob to Footer. Inner lies between them in the tree, but its
    // parent is collapsed, so it is left out.
    ClickRow(footer, false, true);
    EXPECT_EQ(SelectedRows(), (std::vector<Window*>{knob, label, footer}));
    EXPECT_EQ(DesignSelection(), (std::vector<Element*>{E(knob), E(label), E(footer)}));
}

TEST_F(WindowTreeTest, TheLineageBoxClearsTheSearchAndIsStored)
{
    Open();
    Design().SelectOnly(E(label));
    // Sets Inner's parent open, so that Inner can appear once the lineage view is on.
    Node(label).collapsed = false;
    Commit(Tree()->GetSearchEdit(), "Knob");
    EXPECT_TRUE(Shown(knob));
    EXPECT_FALSE(Shown(footer));

    Tree()->GetLineageCheckBox()->Toggle();
    EXPECT_TRUE(Tree()->GetSearchEdit()->GetText().IsEmpty());
    EXPECT_FALSE(Tree()->GetSearchEdit()->IsEnabled());
    EXPECT_TRUE(List().GetSearchText().IsEmpty());
    // The lineage of the selected Label is its ancestors, itself and what is below it. Knob is
    // only a sibling and Footer belongs to another branch, so both disappear.
    for (Window* window : {root, panel, label, inner})
        EXPECT_TRUE(Shown(window)) << window->GetName().CString();
    for (Window* window : {knob, footer})
        EXPECT_FALSE(Shown(window)) << window->GetName().CString();

    // A second window tree reads the stored value.
    std::unique_ptr<UI::Native::HostWindow> other{UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(
        canvas.get(), "Other Tree", nullptr, canvas->GetSettingsStore().get())};
    // Uses a frame of its own but the same Design Aid, so the stored setting is what tells it to
    // start in lineage mode.
    auto* const second = new WindowTree(other->GetFrame(), Aid());
    EXPECT_TRUE(second->GetShowSelectionOnlyParam().GetValue());
    EXPECT_TRUE(second->GetTreeList()->IsLineageOnly());
    EXPECT_FALSE(second->GetSearchEdit()->IsEnabled());
    // The second tool goes before the first one's box is toggled again.
    other->Close();
    other.reset();

    Tree()->GetLineageCheckBox()->Toggle();
    // Leaving the lineage view enables the search again but does not bring the old text back.
    EXPECT_TRUE(Tree()->GetSearchEdit()->GetText().IsEmpty());
    EXPECT_TRUE(Tree()->GetSearchEdit()->IsEnabled());
    EXPECT_TRUE(Shown(footer));
}

TEST_F(WindowTreeTest, DeletingASelectedWindowTakesItsRowsWithoutARebuild)
{
    Open();
    Design().SelectOnly(E(inner));
    // Ids and row are noted now, because after the deletion E(label) and E(inner) would use dead
    // windows.
    const uint32_t footerId = Tree()->FindId(E(footer));
    TreeListItem* const footerRow = Row(footer);
    const uint32_t labelId = Tree()->FindId(E(label));
    const uint32_t innerId = Tree()->FindId(E(inner));
    Design().ClearSelection();
    // Takes Inner along as its child, so two rows have to go for one delete.
    delete label;
    EXPECT_EQ(List().FindItem(labelId), nullptr);
    EXPECT_EQ(List().FindItem(innerId), nullptr);
    EXPECT_EQ(Tree()->FindWindow(labelId), nullptr);
    EXPECT_EQ(Tree()->FindId(E(footer)), footerId) << "no new ids: no rebuild";
    // The same row object as before, which a rebuild would have replaced.
    EXPECT_EQ(Row(footer), footerRow);
    EXPECT_TRUE(Shown(knob));
}

TEST_F(WindowTreeTest, PropertyFiltersApplyWhenAnEditIsCommitted)
{
    // The two properties share a name but differ in value: "turns" on Knob and an empty text on
    // Inner. The value filter below has to tell them apart.
    knob->AddStringProperty("Note", "String", String("turns"));
    inner->AddStringProperty("Note", "String", String(""));
    Open();
    Node(root).collapsed = false;
    Node(panel).collapsed = false;
    // Setting collapsed on a node changes just the flag; the refresh works out the rows shown.
    List().Refresh();
    ASSERT_TRUE(Shown(knob));

    Tree()->GetPropertyEdit()->SetText(String("Nothing Has This"));
    EXPECT_TRUE(Shown(knob)) << "typing alone filters nothing";
    Tree()->GetPropertyEdit()->editCommitted.Emit();
    EXPECT_TRUE(List().GetVisibleNodes().empty());
    Commit(Tree()->GetPropertyEdit(), "");
    EXPECT_TRUE(Shown(knob)) << "back with the earlier expansion";
    EXPECT_FALSE(Shown(inner));

    // The value filter does nothing without a name.
    Tree()->GetValueFilterCheckBox()->Toggle();
    // With the property name still empty, even a switched-on value filter hides nothing.
    Commit(Tree()->GetValueFilterEdit(), "");
    EXPECT_TRUE(Shown(footer));

    // The value filter is on and empty, so it asks for an empty "Note", which matches Inner but
    // not Knob. Root, Panel and Label stay because they lead to Inner.
    Commit(Tree()->GetPropertyEdit(), "Note");
    for (Window* window : {root, panel, label, inner})
        EXPECT_TRUE(Shown(window)) << window->GetName().CString();
    EXPECT_FALSE(Shown(knob)) << "its text is not empty";
    EXPECT_FALSE(Shown(footer));
    Commit(Tree()->GetValueFilterEdit(), "turns");
    EXPECT_TRUE(Shown(knob));
    EXPECT_FALSE(Shown(inner));
    // With the box off the value no longer counts, and having "Note" at all is enough for both.
    Tree()->GetValueFilterCheckBox()->Toggle();
    EXPECT_TRUE(Shown(knob));
    EXPECT_TRUE(Shown(inner));
}

TEST_F(WindowTreeTest, WithoutALiveDesignFrameTheListIsEmptyUntilOneIsSet)
{
    // Opens the Design Aid without turning design mode on, so there is no frame to list.
    canvas->ShowDesignAid();
    ASSERT_NE(Aid(), nullptr);
    ASSERT_EQ(Aid()->GetLiveDesignFrame(), nullptr);
    Aid()->ShowWindowTree();
    ASSERT_NE(Tree(), nullptr);
    EXPECT_TRUE(List().GetAllNodes().empty());
    // The ids belong to no row; the call must cope with that and with having no live frame.
    Tree()->OnTreeSelectionChanged({1, 2});
    EXPECT_TRUE(DesignSelection().empty()) << "nothing to select in";

    DesignOn();
    EXPECT_EQ(Aid()->GetLiveDesignFrame(), frame);
    // The tool was open already, so it has to notice the new live frame without being shown again.
    EXPECT_NE(Row(footer), nullptr) << "filled from the new live frame";
}

TEST_F(WindowTreeTest, TheDesignKeysStepAndFoldTheTreesRows)
{
    DesignOn();
    Design().SelectOnly(E(panel));
    // The stepping keys work on the tree's rows, so without a tree the selection has to stay put.
    Press('0');
    EXPECT_EQ(DesignSelection(), std::vector<Element*>{E(panel)}) << "nothing before the tool is open";
    Aid()->ShowWindowTree();
    EXPECT_TRUE(Shown(panel)) << "revealed";

    Press(187);
    EXPECT_FALSE(Node(panel).collapsed) << "=";
    EXPECT_TRUE(Shown(knob));
    // Steps through the rows shown: Panel was just expanded, so the next row is its first child
    // and not Footer.
    Press('0');
    EXPECT_EQ(DesignSelection(), std::vector<Element*>{E(knob)});
    Press('0');
    EXPECT_EQ(DesignSelection(), std::vector<Element*>{E(label)});
    Press('9');
    EXPECT_EQ(DesignSelection(), std::vector<Element*>{E(knob)});
    // The fold key acts on the selected window, and by now Knob is selected.
    Design().SelectOnly(E(panel));
    Press(189);
    EXPECT_TRUE(Node(panel).collapsed) << "-";
    EXPECT_FALSE(Shown(knob));
}

TEST_F(WindowTreeTest, TheCommandMenusTreeEntriesActOnTheOpenTool)
{
    Open();
    Design().SelectOnly(E(panel));
    Node(panel).collapsed = true;
    // The flag was set by hand, so the rows have to be worked out again before the menu is used.
    List().Refresh();
    const auto choose = [this](const char16_t* text) {
        // Picks the entry by its exact text when the menu pops up. The script is set before the
        // button's signal, which opens the menu, and is removed straight after.
        Win::SetPopupMenuScript(
            [text](const Win::PopupMenuRequest& request) { return Win::FindMenuCommand(request.menu, {text}); });
        Aid()->GetCommandButtons()[UI::DesignAid::kMoreOptionsButton]->GetClickedSignal().Emit();
        Win::SetPopupMenuScript(nullptr);
    };
    choose(u"Show children of selected windows in Window Tree (+)");
    EXPECT_FALSE(Node(panel).collapsed);
    // Depends on the entry before it: with Panel still folded, the next row would not be Knob.
    choose(u"Select next window in Window Tree (0)");
    EXPECT_EQ(DesignSelection(), std::vector<Element*>{E(knob)});
    choose(u"Select previous window in Window Tree (9)");
    EXPECT_EQ(DesignSelection(), std::vector<Element*>{E(panel)});
    choose(u"Hide children of selected windows in Window Tree (-)");
    EXPECT_TRUE(Node(panel).collapsed);
}

TEST_F(WindowTreeTest, NotificationsRebuildOrRepaint)
{
    Open();
    const uint32_t before = Tree()->FindId(E(footer));
    Window* const added = Child(footer, "Added", 0, 0, 5, 5);
    // A new child gets no row by itself; it waits for one of the signals below.
    EXPECT_EQ(Row(added), nullptr);
    for (Signal<>* signal : {&Aid()->NewWindowPlacementEnded, &Aid()->WindowsReparented, &Aid()->LayoutReloaded}) {
        // Read again in each round, because ids grow with a rebuild and a signal must be measured
        // against the one before it.
        const uint32_t id = Tree()->FindId(E(footer));
        signal->Emit();
        EXPECT_GT(Tree()->FindId(E(footer)), id) << "rebuilt";
    }
    EXPECT_NE(Row(added), nullptr);
    EXPECT_GT(Tree()->FindId(E(footer)), before);
    Design().SelectOnly(E(added));
    // Clears what selecting the row left dirty, so that the dirty rectangles below come from
    // PropertiesChanged.
    Tree()->GetFrame()->Paint(true);
    Aid()->PropertiesChanged.Emit();
    EXPECT_FALSE(Tree()->GetFrame()->GetDirtyRects().empty()) << "the selected row repaints";
}

}  // namespace

TEST_F(WindowTreeTest, OnlyDesignedFramesReportTheirLeavingWindows)
{
    Open();
    std::vector<Window*> reported;
    // The slot writes to reported by reference, so the vector has to outlive it; tracker is
    // declared later and is destroyed first.
    Trackable tracker;
    Aid()->WindowRemoved.Connect(tracker, [&reported](Window* window) { reported.push_back(window); });
    // Replaces the tool's rows, which are windows themselves and leave a frame, though not a
    // designed one.
    Tree()->Rebuild();
    EXPECT_TRUE(reported.empty()) << "the tool's own rows go unreported";
    // A designed window whose row goes while its removal is told: the row's own removal must
    // not be queued behind it with a pointer to a deleted window.
    delete knob;
    // Exactly one report: neither the row of Knob nor a second notice for Knob may follow.
    EXPECT_EQ(reported, std::vector<Window*>{knob});
    // An id of 0 would mean no row, so this shows that the tree still lists Knob's sibling.
    EXPECT_NE(Tree()->FindId(E(label)), 0u);
}
