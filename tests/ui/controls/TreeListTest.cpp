/*
 * Exercises a tree list from its rows' clicks and painting up to searching, filtering and removal.
 * The fixture adds rows by label, where each label stands for one window that serves as the row's
 * key, and remembers the id the list returned. Tests then change nodes or call the list and
 * compare the labels of the shown and the selected rows, the ids sent by the selection signal and
 * the placement in the scroll view. Rows are 18 pixels high, which is where most positions in the
 * expectations come from. Nodes changed directly reach the shown rows only through a refresh,
 * while searches, property filters and selection calls bring their own where the tests rely on it.
 */
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Window.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/TreeList.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {
namespace {

using Element = Quendle::DesignInterface;

// Records dotted lines as "dots v x from..to" or "dots h y from..to", and every other shape as the
// base recorder does.
class DotRecorder : public TestSupport::RecordingDrawContext {
public:
    // Colour and alpha are dropped, so the expected strings hold geometry only.
    void DrawDottedLine(bool vertical, int position, int from, int to, uint32_t, uint8_t) override
    {
        shapes.push_back(std::string("dots ") + (vertical ? "v " : "h ") + std::to_string(position) + " " +
                         std::to_string(from) + ".." + std::to_string(to));
    }
};

// A 300 x 90 list (five rows in view) whose keys are plain windows of the same frame, named by
// their labels.
struct TreeLists : ::testing::Test {
    // Has to be the first member: the list and the key windows are created in its frame, which
    // must exist before them.
    TestSupport::FrameOnCanvas f;
    TreeList* list = nullptr;
    // Filled by Key on first use. A label asked for again gives the same window, which is what
    // lets a parent be named by its label.
    std::map<std::string, Window*> windows;
    // The id from the latest Add of a label; it is 0 when the list refused the item.
    std::map<std::string, uint32_t> ids;
    // One entry per emission of selectionChanged, in the order they came, so tests can tell no
    // emission from an empty selection.
    std::vector<std::vector<uint32_t>> emitted;

    TreeLists()
    {
        // Key states are global to the process. They are reset before and after each test, so that
        // a key held in one cannot turn a later plain click into a Ctrl or Shift click.
        Win::ResetInputState();
        list = new TreeList(&f.frame, nullptr, "List");
        list->SetBounds(0, 0, 300, 90);
        list->selectionChanged.Connect(*list, [this](std::vector<uint32_t>& selected) { emitted.push_back(selected); });
    }
    ~TreeLists() override { Win::ResetInputState(); }

    Element* Key(const std::string& label)
    {
        // A new label yields a reference to a null entry in the map, so assigning the new window
        // through it stores it as well.
        Window*& window = windows[label];
        if (window == nullptr)
            window = new Window(&f.frame, nullptr, String(label.c_str()));
        return window->GetDesignInterface();
    }
    uint32_t Add(const std::string& label, const std::string& parent = std::string())
    {
        // An empty parent name makes a top-level row. A parent's window that is not in the list
        // yet gets the item refused, so parents have to be added before their children.
        const TreeList::AddResult added =
            list->AddItem(String(label.c_str()), parent.empty() ? nullptr : Key(parent), Key(label));
        ids[label] = added.id;
        return added.id;
    }
    // A (B (B1, B2), C), D (E), with D's subtree last.
    void AddSample()
    {
        Add("A");
        Add("B", "A");
        Add("B1", "B");
        Add("B2", "B");
        Add("C", "A");
        Add("D");
        Add("E", "D");
    }
    // Throws for a label that was never added and gives null for a row that has been removed. Node
    // dereferences the result, so it may be used only for rows still in the list.
    TreeListItem* Item(const std::string& label) const { return list->FindItem(ids.at(label)); }
    TreeNode& Node(const std::string& label) const { return *Item(label)->GetNode(); }
    void ExpandAll()
    {
        // New rows start collapsed. The flag is set behind the list's back, so the rows in view
        // stay as they were until the Refresh below.
        for (const std::shared_ptr<TreeNode>& node : list->GetAllNodes())
            node->collapsed = false;
        list->Refresh();
    }
    std::vector<std::string> Shown() const
    {
        // Takes in rows scrolled out of view too: all seven sample rows count here although only
        // five fit. Whether a row can be seen at the moment is told by its window's IsVisible.
        std::vector<std::string> labels;
        for (const std::shared_ptr<TreeNode>& node : list->GetVisibleNodes())
            labels.push_back(node->label.Bytes());
        return labels;
    }
    std::vector<std::string> Selected() const
    {
        // Goes through all nodes, so a selected row inside a collapsed branch is listed as well.
        std::vector<std::string> labels;
        for (const std::shared_ptr<TreeNode>& node : list->GetAllNodes())
            if (node->selected)
                labels.push_back(node->label.Bytes());
        return labels;
    }
    std::vector<uint32_t> Ids(const std::vector<std::string>& labels) const
    {
        std::vector<uint32_t> result;
        for (const std::string& label : labels)
            result.push_back(ids.at(label));
        return result;
    }
    // A click on the row's label, with the modifier keys held meanwhile.
    void Click(const std::string& label, bool ctrl = false, bool shift = false)
    {
        // The row learns of held keys from the global key state, since the second argument of
        // OnLeftDown is 0 here. Both keys are released again afterwards, or they would apply to
        // the next click.
        Win::SetKeyDown(Win::VK_CONTROL, ctrl);
        Win::SetKeyDown(Win::VK_SHIFT, shift);
        // At x 200 the point lies well to the right of the expander boxes, and y 9 is the middle
        // of an 18-pixel row.
        EXPECT_TRUE(Item(label)->OnLeftDown(Point(200, 9), 0));
        Win::SetKeyDown(Win::VK_CONTROL, false);
        Win::SetKeyDown(Win::VK_SHIFT, false);
    }
    void ClickBox(const std::string& label)
    {
        // Takes the lower left corner, so a test that left out the edges of the box would fail
        // here.
        const Rect box = Item(label)->GetExpanderRect();
        EXPECT_TRUE(Item(label)->OnLeftDown(Point(box.x1, box.y2), 0)) << "the box's corners count";
    }
    static std::vector<std::string> Lines(TreeListItem& item)
    {
        // Keeps only the straight strokes, which make up the plus or minus sign; the box, the
        // label and the shading are recorded under other names.
        TestSupport::RecordingDrawContext dc;
        item.Paint(dc);
        std::vector<std::string> lines;
        for (const std::string& shape : dc.shapes)
            if (shape.rfind("line ", 0) == 0)
                lines.push_back(shape);
        return lines;
    }
};

TEST_F(TreeLists, ANewParentShowsAPlusAndItsBoxShowsTheChildWithAMinus)
{
    Add("Parent");
    Add("Child", "Parent");
    list->Refresh();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Parent"});
    EXPECT_TRUE(Item("Parent")->IsVisible());
    EXPECT_FALSE(Item("Child")->IsVisible());
    // Depth 1: the box spans 12..20 across and, in an 18-pixel row, 5..13 down.
    EXPECT_EQ(Item("Parent")->GetExpanderRect(), Rect(12, 20, 5, 13));
    // The box's centre is 16,9. The plus has a stroke of two pixels to either side of it and one
    // of two pixels up and down; the minus below keeps only the first.
    EXPECT_EQ(Lines(*Item("Parent")),
              (std::vector<std::string>{"line 14,9 18,9 #ff000000 a255", "line 16,7 16,11 #ff000000 a255"}));

    ClickBox("Parent");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Parent", "Child"}));
    EXPECT_TRUE(Item("Child")->IsVisible());
    EXPECT_EQ(Item("Child")->GetBounds().y1, 18);
    EXPECT_EQ(Lines(*Item("Parent")), std::vector<std::string>{"line 14,9 18,9 #ff000000 a255"}) << "a minus";
    EXPECT_TRUE(emitted.empty()) << "toggling is no selection";

    // A childless row's box is a plain click.
    ClickBox("Child");
    // With no children there is nothing to toggle, so the click goes on to select the row and the
    // selection is sent out once.
    EXPECT_EQ(Selected(), std::vector<std::string>{"Child"});
    EXPECT_EQ(emitted, std::vector<std::vector<uint32_t>>{Ids({"Child"})});
    EXPECT_TRUE(Lines(*Item("Child")).empty()) << "no sign in a childless row's box";
}

TEST_F(TreeLists, AddingUnderAnUnknownParentAddsNothingAndIdsAreNeverGivenAgain)
{
    // Ids start at 1, which leaves 0 free to mean that nothing was added.
    EXPECT_EQ(Add("A"), 1u);
    // A window of the same frame, but never added to the list, so it is no valid parent.
    Window stranger(&f.frame, nullptr, "Stranger");
    const TreeList::AddResult refused = list->AddItem("Orphan", stranger.GetDesignInterface(), Key("Orphan"));
    EXPECT_EQ(refused.id, 0u);
    EXPECT_FALSE(refused.added);
    EXPECT_EQ(list->GetAllNodes().size(), 1u);
    // The refused item used up no id, so the next one is 2.
    EXPECT_EQ(Add("B", "A"), 2u);
    EXPECT_EQ(Item("B")->GetName(), String("Tree List Item 'B' (ID 2)"));

    // The refresh places the row and the overlay in the scroll view first, so that Clear has items
    // to take out.
    list->Refresh();
    list->Clear();
    EXPECT_TRUE(list->GetAllNodes().empty());
    EXPECT_EQ(list->FindItem(1), nullptr);
    EXPECT_EQ(list->GetScrollView()->GetItems().size(), 0u);
    EXPECT_EQ(Add("A"), 3u) << "after a clear too";
}

TEST_F(TreeLists, ClicksSelectWithCtrlAndShiftAsAListDoes)
{
    AddSample();
    ExpandAll();
    // Shown: A B B1 B2 C D E.
    Click("B1", false, true);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "B", "B1"})) << "no anchor: from the first row";

    // A plain click replaces the selection and sets the anchor; the Ctrl clicks below add to the
    // selection and move the anchor along.
    Click("B");
    EXPECT_EQ(Selected(), std::vector<std::string>{"B"});
    EXPECT_EQ(list->GetAnchor().get(), &Node("B"));
    Click("D", true);
    Click("E", true);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B", "D", "E"}));
    EXPECT_EQ(list->GetAnchor().get(), &Node("E"));

    // Deselecting keeps the anchor and still tells, with the rest in pre-order, collapsed rows
    // included.
    Node("A").collapsed = true;
    // Folding A hides B but leaves it selected, so the signal below still has to name it.
    list->Refresh();
    emitted.clear();
    Click("E", true);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B", "D"}));
    EXPECT_EQ(list->GetAnchor().get(), &Node("E"));
    EXPECT_EQ(emitted, std::vector<std::vector<uint32_t>>{Ids({"B", "D"})});

    // Shift from an anchor below the clicked row takes the rows from the clicked one up to it.
    ExpandAll();
    Click("C");
    Click("B1", false, true);
    // In the shown order B1 is row 2 and the anchor C is row 4, so rows 2 to 4 are taken although
    // the click came from above.
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B1", "B2", "C"}));
    // The clicked end of the range becomes the current row, not the end where the anchor is.
    EXPECT_EQ(list->GetCurrent().get(), &Node("B1"));
}

TEST_F(TreeLists, ASearchShowsMatchesWithTheirSubtreesAndTheirAncestors)
{
    AddSample();
    ExpandAll();
    // No Refresh follows, because each SetSearchText in the loop rebuilds the rows. With B folded,
    // B1 and B2 must stay hidden even where they match.
    Node("B").collapsed = true;
    struct Case {
        const char* search;
        std::vector<std::string> shown;
    };
    // For "b2" the match is B2, whose ancestors A and B are shown, but the folded B ends the
    // branch there. For "a" only A matches, and B and C come along as its subtree.
    const Case cases[] = {
        {"b", {"A", "B"}},                // B's subtree below a match, as far as expanded
        {" \tE\r\n", {"D", "E"}},         // case and blanks typed around
        {"b2", {"A", "B"}},               // a match in a collapsed branch: as far as it is open
        {"zz", {}},                       // no match anywhere
        {"", {"A", "B", "C", "D", "E"}},  // cleared
        {"a", {"A", "B", "C"}},           // the root's children only match as labels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        list->SetSearchText(c.search);
        EXPECT_EQ(Shown(), c.shown);
        // The content is exactly as high as its rows: two rows give 36, and no match gives 0.
        EXPECT_EQ(list->GetScrollView()->GetContentSize().height, 18 * static_cast<int32_t>(c.shown.size()));
        for (const auto& [label, id] : ids) {
            // The list has room for five rows and the longest case shows five, so here a shown row
            // is also a visible one.
            const bool shown = std::find(c.shown.begin(), c.shown.end(), label) != c.shown.end();
            EXPECT_EQ(list->FindItem(id)->IsVisible(), shown) << label;
        }
    }
}

// Refreshes reuse what earlier ones built: each must leave the overlay, the scroll view's
// content and the rows' visibility exactly as its own rows are, whatever came two refreshes before.
TEST_F(TreeLists, EachRefreshPlacesExactlyItsOwnRowsWhateverCameBefore)
{
    list->SetBounds(0, 0, 300, 200);  // every row in view: shown means visible
    AddSample();
    ExpandAll();
    struct Case {
        const char* search;
        std::vector<std::string> shown;
    };
    // The row counts go up and down, one search comes twice and one finds nothing, so rows left
    // over from a longer result or missing after a shorter one would be noticed.
    const Case cases[] = {
        {"b", {"A", "B", "B1", "B2"}},
        {"e", {"D", "E"}},
        {"", {"A", "B", "B1", "B2", "C", "D", "E"}},
        {"b2", {"A", "B", "B2"}},
        {"b2", {"A", "B", "B2"}},
        {"zz", {}},
        {"c", {"A", "C"}},
        {"", {"A", "B", "B1", "B2", "C", "D", "E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        list->SetSearchText(c.search);
        std::vector<std::string> overlay;
        for (const std::shared_ptr<TreeNode>& row : list->GetLineOverlay()->rows)
            overlay.push_back(row->label.Bytes());
        EXPECT_EQ(overlay, c.shown);
        const std::vector<ScrollView::Item>& items = list->GetScrollView()->GetItems();
        // The overlay is item 0 and row k is item k + 1. With no match the overlay is left alone,
        // so the count is then 1.
        ASSERT_EQ(items.size(), c.shown.size() + 1) << "the overlay and the rows";
        for (size_t k = 0; k < c.shown.size(); ++k) {
            EXPECT_EQ(items[k + 1].window, Item(c.shown[k])) << c.shown[k];
            EXPECT_EQ(items[k + 1].position, Point(0, 18 * static_cast<int32_t>(k))) << c.shown[k];
        }
        for (const auto& [label, id] : ids) {
            const bool shown = std::find(c.shown.begin(), c.shown.end(), label) != c.shown.end();
            EXPECT_EQ(list->FindItem(id)->IsVisible(), shown) << label;
        }
    }
}

TEST_F(TreeLists, APropertyFilterExpandsWhatItListsAndTheValueFilterNarrowsIt)
{
    AddSample();
    list->Refresh();
    // "Note" is unknown to the other windows.
    windows["B2"]->AddStringProperty("Note", "String", String("kept"));
    windows["E"]->AddStringProperty("Note", "String", String(""));
    // Only B2 and E have the property. Giving it to them changes no rows, and both trees are still
    // folded.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "D"}));

    // The result tells whether the filter changed, so the same name a second time gives false.
    EXPECT_TRUE(list->SetPropertyNameFilter("Note"));
    EXPECT_FALSE(list->SetPropertyNameFilter("Note")) << "unchanged";
    // A, B and D were folded. The filter opens them, since B2 and E could not be listed otherwise.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "B2", "D", "E"}));
    // With the first argument true an empty value is a real condition: E holds the empty text and
    // stays, while B2 holds "kept" and goes.
    list->SetPropertyValueFilter(true, String(""));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"D", "E"})) << "only the empty text";
    list->SetPropertyValueFilter(true, String("kept"));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "B2"}));

    // The value filter is still on, but no window has a property of this name, so nothing is left
    // to compare and the content shrinks to height 0.
    list->SetPropertyNameFilter("Nothing Has This");
    EXPECT_TRUE(list->GetVisibleNodes().empty());
    EXPECT_EQ(list->GetScrollView()->GetContentSize().height, 0);
    for (const auto& [label, id] : ids)
        EXPECT_FALSE(list->FindItem(id)->IsVisible()) << label;

    // An empty name switches the filter off. The branches it opened stay open, so all seven rows
    // are shown although two were listed folded at the start.
    list->SetPropertyNameFilter(String(""));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "B1", "B2", "C", "D", "E"})) << "the expansion stays";
    list->SetPropertyValueFilter(true, String("nothing"));
    EXPECT_EQ(Shown().size(), 7u) << "no property name, no value filter";
}

TEST_F(TreeLists, LineageShowsTheSelectedRowsTheirAncestorsAndAllBelowThem)
{
    AddSample();
    ExpandAll();
    list->SetSelection(Ids({"B"}));
    list->SetLineageOnly(true);
    // This change of mode is followed by an explicit refresh; the selection changes after it show
    // their effect without one.
    list->Refresh();
    // C is left out as a sibling of the selected B, and D and E as another tree.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "B1", "B2"}));
    list->SetSelection(Ids({"E"}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"D", "E"})) << "a selection change refreshes";
    // With nothing selected there is no lineage, so the list is empty rather than complete.
    list->DeselectItems(Ids({"E"}));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TreeLists, SteppingMovesOneRowAndStopsAtTheEnds)
{
    AddSample();
    ExpandAll();
    struct Step {
        bool down;
        const char* selected;
    };
    // Starting with no selection, down takes the first row A and then B; up goes back to A, and
    // the second up finds no row above and leaves A selected.
    const Step steps[] = {
        {true, "A"},
        {true, "B"},
        {false, "A"},
        {false, "A"},
    };
    for (const Step& step : steps) {
        list->SelectAdjacent(step.down);
        EXPECT_EQ(Selected(), std::vector<std::string>{step.selected});
        // Looks at the latest emission only, so the blocked fourth step passes whether or not it
        // sends A again.
        EXPECT_EQ(emitted.back(), Ids({step.selected}));
    }
    list->SetSelection(Ids({"E"}));
    list->SelectAdjacent(true);
    EXPECT_EQ(Selected(), std::vector<std::string>{"E"}) << "the last row stays";
    list->SetSelection({});
    list->SelectAdjacent(false);
    EXPECT_EQ(Selected(), std::vector<std::string>{"E"}) << "up with none: the last row";
}

TEST_F(TreeLists, RemovingAParentTakesItsSubtreeAndMovesTheRowsBelowUp)
{
    list->SetBounds(0, 0, 300, 200);
    AddSample();
    ExpandAll();
    list->SetSelection(Ids({"B1"}));
    // In A B B1 B2 C D E the row D has index 5 and so lies at 90. Once B, B1 and B2 are gone its
    // index is 2, at 36.
    ASSERT_EQ(Item("D")->GetBounds().y1, 5 * 18);
    list->RemoveItem(ids["B"]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "C", "D", "E"}));
    for (const char* gone : {"B", "B1", "B2"})
        EXPECT_EQ(list->FindItem(ids[gone]), nullptr) << gone;
    // The scroll view's item and the window's own bounds are checked apart, since the row has
    // moved only if both agree.
    EXPECT_EQ(list->GetScrollView()->FindItem(Item("D"))->position, Point(0, 2 * 18));
    EXPECT_EQ(Item("D")->GetBounds().y1, 2 * 18);
    EXPECT_EQ(list->GetLineOverlay()->rows.size(), 4u);
    // The selected B1 left with its parent, so it must not stay behind in the selection.
    EXPECT_TRUE(Selected().empty());
    list->RemoveItem(ids["B"]);
    EXPECT_EQ(Shown().size(), 4u) << "an unknown id changes nothing";
}

TEST_F(TreeLists, ConnectorLinesJoinEachParentToItsChildren)
{
    Add("P");
    Add("C1", "P");
    Add("C2", "P");
    Add("Q");
    ExpandAll();
    DotRecorder dc;
    list->GetLineOverlay()->Paint(dc);
    // Rows P, C1, C2, Q at centres 9, 27, 45, 63; P has depth 1.
    EXPECT_EQ(dc.shapes, (std::vector<std::string>{"dots h 27 16..32", "dots h 45 16..32", "dots v 16 9..45"}));
    EXPECT_EQ(list->GetScrollView()->GetItems().front().window, list->GetLineOverlay()) << "under the rows";
}

TEST_F(TreeLists, TheRevealFollowsTheSelectionAfterAClickAndAfterAClear)
{
    // Twenty rows make 360 pixels of content in a view of 90, so a row far down can be seen only
    // after scrolling.
    for (int i = 0; i < 20; ++i)
        Add("Row " + std::to_string(i));
    list->Refresh();
    ScrollView& view = *list->GetScrollView();
    Click("Row 1");
    // Selecting by id leaves the clicked row 1 as the trap: the reveal has to take the selection
    // and make it the current row.
    list->SetSelection(Ids({"Row 15"}));
    list->RevealSelection();
    EXPECT_EQ(list->GetCurrent().get(), &Node("Row 15"));
    EXPECT_GT(view.GetScrollOffset().y, 0) << "row 15 brought into view, not the clicked row 1";
    EXPECT_TRUE(Item("Row 15")->IsVisible());

    // A rebuild: the old current row is gone with its window.
    const std::shared_ptr<TreeNode> before = list->GetCurrent();
    list->Clear();
    // The node outlives the list's clearing because the test still holds it, so its link to the
    // row's window must be null and not dangle.
    EXPECT_EQ(before->item, nullptr);
    ids.clear();
    windows.clear();
    for (int i = 0; i < 20; ++i)
        Add("New " + std::to_string(i));
    list->Refresh();
    // Row 12 starts at 216, below a view scrolled to the top, so it becomes visible only if the
    // reveal scrolls.
    view.ScrollTo(0, 0);
    list->SetSelection(Ids({"New 12"}));
    list->RevealSelection();
    EXPECT_EQ(list->GetCurrent().get(), &Node("New 12"));
    EXPECT_TRUE(Item("New 12")->IsVisible());
}

TEST_F(TreeLists, ARowKeepsItsLabelBitmapUntilItsColourChanges)
{
    Add("Label");
    list->Refresh();
    TestSupport::RecordingDrawContext dc;
    Item("Label")->Paint(dc);
    // Holding the first bitmap keeps it alive, so a new one cannot land at the same address and
    // the comparisons below are sound.
    const std::shared_ptr<DIBits> first = Item("Label")->GetLabelBitmap();
    ASSERT_NE(first, nullptr);
    Item("Label")->Paint(dc);
    EXPECT_EQ(Item("Label")->GetLabelBitmap(), first);
    Item("Label")->SetColorProperty(0xFF00BB00u);
    Item("Label")->Paint(dc);
    EXPECT_NE(Item("Label")->GetLabelBitmap(), first);
}

TEST_F(TreeLists, ASelectedRowIsShadedAndASearchMarksTheMatch)
{
    Add("Alpha");
    list->Refresh();
    list->SetSelection(Ids({"Alpha"}));
    list->SetSearchText("ph");
    TestSupport::RecordingDrawContext dc;
    Item("Alpha")->Paint(dc);
    // The checks below index the first four shapes, so the test has to stop here if there are
    // fewer.
    ASSERT_GE(dc.shapes.size(), 4u);
    // The shade covers the row's full 600 pixels, twice the width of the list, and all 18 pixels
    // of its height. It comes first so that the box and the match mark lie on top.
    EXPECT_EQ(dc.shapes[0], "rect fill 0,599 0,17 #ff888888 a136");
    EXPECT_EQ(dc.shapes[1], "rect frame 14,18 7,11 #ff888888 a255") << "a childless row's small box";
    EXPECT_EQ(dc.shapes[2], "rect fill 15,17 8,10 #ffffffff a255");
    EXPECT_EQ(dc.shapes[3].rfind("rect fill ", 0), 0u);
    // Only the kind, colour and alpha of the mark are compared; where it lies within the label is
    // left open.
    EXPECT_NE(dc.shapes[3].find("#ffffff00 a136"), std::string::npos) << dc.shapes[3];
}

}  // namespace
}  // namespace UI
