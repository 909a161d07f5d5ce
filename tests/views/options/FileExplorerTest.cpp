/*
 * Checks the file explorer from its ordering rule up to its scrolling. Free tests feed NaturalLess
 * plain strings; the fixture tests write real files and folders to a scratch folder and compare
 * what the tree and the view make of them. Data runs one way: disk to FileExplorerNode tree, tree
 * to a flat row list, rows to the scroll position. A change on disk or in the tree therefore shows
 * only after the step that reads it again, so the order of scan, expand and rebuild calls matters
 * in each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/fileview/FileExplorerNode.h"
#include "ui/fileview/FileExplorerView.h"
#include "ui/fileview/NaturalLess.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ScrollBar.h"
#include "ui/core/Frame.h"

namespace {

using UI::FileExplorerNode;
using UI::FileExplorerView;
using UI::NaturalLess;

// Lower-cases copies for the comparison only, so the returned names keep their own case. The sort
// is stable: names that compare equal stay in the order given.
std::vector<std::string> Sorted(std::vector<std::string> names, bool lowerCase)
{
    std::stable_sort(names.begin(), names.end(), [lowerCase](const std::string& a, const std::string& b) {
        return lowerCase ? NaturalLess(String(a.c_str()).ToLower(), String(b.c_str()).ToLower())
                         : NaturalLess(String(a.c_str()), String(b.c_str()));
    });
    return names;
}

TEST(NaturalLess, RunsCompareByKindValueZerosAndBytes)
{
    // Equal values order by leading zeros, so 9 comes before 09 and both before 10. With case
    // kept, "P" sorts below "p", which puts "preset 2" last although 2 is the smallest number; in
    // lower case the text runs tie and the 2 decides.
    EXPECT_EQ(Sorted({"Preset 10", "Preset 9", "preset 2", "Preset 09"}, false),
              (std::vector<std::string>{"Preset 9", "Preset 09", "Preset 10", "preset 2"}));
    EXPECT_EQ(Sorted({"Preset 10", "Preset 9", "preset 2", "Preset 09"}, true),
              (std::vector<std::string>{"preset 2", "Preset 9", "Preset 09", "Preset 10"}));

    struct Case {
        std::string a;
        std::string b;
        bool less;
    };
    // Unequal pairs near the top appear in both directions, because a comparison that answered
    // true both ways would break the strict ordering std::stable_sort requires. Equal strings must
    // give false for the same reason.
    const Case cases[] = {
        {"a1b", "ab", true},
        {"ab", "a1b", false},
        {"1x", "x1", true},
        {"x1", "1x", false},
        {"007", "7", false},
        {"7", "007", true},
        {"0", "", false},
        {"", "0", true},
        {"", "", false},
        {"same", "same", false},
        {"a", "ab", true},
        // High bytes compare as signed: below every ASCII letter.
        {"\xe9", "a", true},
        // The superscripts and fractions are number characters: as text runs they would sort
        // after 0x80, as number runs they sort before any text.
        {"\xb2", "\x80", true},
        {"\xb3", "\x80", true},
        {"\xb9", "\x80", true},
        {"\xbc", "\x80", true},
        {"\xbd", "\x80", true},
        {"\xbe", "\x80", true},
        {"\xb1", "\x80", false},
        {"\xbf", "\x80", false},
        {"1\xb2", "19", false},
        {"x\xb9", "xa", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " < " + c.b);
        // The strings pass through c_str(), so a case cannot hold an embedded zero byte: the text
        // would end there.
        EXPECT_EQ(NaturalLess(String(c.a.c_str()), String(c.b.c_str())), c.less);
    }
}

// A scratch folder with a view of 400 x 100 pixels on a headless frame.
class FileExplorer : public ::testing::Test {
protected:
    FileExplorer()
    {
        // The view is a child of the panel. At 100 pixels high and 20 a row it shows five rows,
        // the number the scrolling test counts with.
        view = new FileExplorerView(&frame, &panel, "Preset FileExplorer");
        view->SetBounds(0, 0, 400, 100);
        view->SetRowHeight(20);
    }

    // An empty name gives the scratch path with a trailing separator, since path / "" appends one.
    // Tests that need the root without it cut the last character.
    std::string At(const std::string& name) const { return (scratch.Path() / name).string(); }
    void Folder(const std::string& name) const { std::filesystem::create_directories(scratch.Path() / name); }
    // The parent folder must exist already: an ofstream that cannot open its file writes nothing
    // and raises no error here.
    void File(const std::string& name) const { std::ofstream(scratch.Path() / name) << "x"; }
    std::vector<std::string> RowNames() const
    {
        // Writes one leading space for each level of depth, so a plain string comparison checks
        // nesting and order together. Entries directly in the root have depth 1 and get one space.
        std::vector<std::string> names;
        for (const FileExplorerView::Row& row : view->GetRows())
            names.push_back(std::string(row.depth, ' ') + row.name.CString());
        return names;
    }
    // The view's rows after a fresh scan of the scratch folder, every folder open.
    void ScanAll()
    {
        view->SetRootFolder(String(At("").c_str()));
        std::vector<String> ignored;
        // Opening the subtree changes the tree alone; the rows are a separate list, so RebuildRows
        // has to follow. The vector is an argument the call needs and the tests don't read.
        view->GetTreeContext().root.ExpandSubtreeOf(String(At("").c_str()), true, ignored);
        view->RebuildRows();
    }

    // The order of these members matters: the frame takes the canvas's address and the panel the
    // frame's. Destruction runs in reverse, so each goes before what it points to.
    TestSupport::ScratchFolder scratch{"qx-explorer"};
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 399, 0, 299)};
    UI::Window panel{&frame, nullptr, "Panel"};
    FileExplorerView* view = nullptr;
};

TEST_F(FileExplorer, FoldersSortAsTheyAreAndFilesInLowerCase)
{
    // The same four names serve as folders and as files, so the expected list shows both rules
    // side by side: "preset 2" ends the folders but starts the files.
    for (const char* name : {"Preset 10", "Preset 9", "preset 2", "Preset 09"}) {
        Folder(name);
        File(std::string(name) + ".txt");
    }
    ScanAll();
    EXPECT_EQ(RowNames(),
              (std::vector<std::string>{" Preset 9", " Preset 09", " Preset 10", " preset 2", " preset 2.txt",
                                        " Preset 9.txt", " Preset 09.txt", " Preset 10.txt"}));
}

TEST_F(FileExplorer, TheFilterTakesExactExtensionsAndTheRowsDropThem)
{
    Folder("Inner");
    // "Loud.XYZ" tests that the extension match is case-sensitive, and "NoDot" that a name without
    // an extension is left out. ".Hidden.xyz" matches the filter, so only skipHidden can remove
    // it.
    for (const char* name : {"Wide.xyz", "Loud.XYZ", "Plain.txt", "Inner/Deep.xyz", "Inner/.Hidden.xyz", "NoDot"})
        File(name);
    const struct {
        bool skipHidden;
        std::vector<std::string> rows;
    } cases[] = {
        {false, {" Inner", "  .Hidden", "  Deep", " Wide"}},
        {true, {" Inner", "  Deep", " Wide"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skipHidden);
        // A fresh context for each case keeps the settings and the entry count of one scan out of
        // the next. It is declared before the root, which holds its address, and so outlives it.
        UI::FileExplorerTreeContext context;
        context.skipHidden = c.skipHidden;
        FileExplorerNode root(true, &context, 0, {".xyz"});
        root.SetPath(String(At("").c_str()), "Root", context.skipHidden, false, false);
        root.SetExpanded(true);
        std::vector<String> ignored;
        root.ExpandSubtreeOf(String(At("").c_str()), true, ignored);
        std::vector<UI::FileExplorerRow> rows;
        // This root adds no row for itself: its entries start at depth 1 although the call passes
        // 0.
        root.AppendRows(rows, 0);
        std::vector<std::string> names;
        for (const auto& row : rows)
            names.push_back(std::string(row.depth, ' ') + row.name.CString());
        EXPECT_EQ(names, c.rows);
        // The root holds just its own match; the ones in Inner belong to the child node. Rows drop
        // the extension for display, while the entry keeps the full name and path needed to reach
        // the file.
        ASSERT_EQ(root.GetFiles().size(), 1u);
        EXPECT_EQ(root.GetFiles()[0].name, String("Wide.xyz")) << "the entry keeps the extension";
        EXPECT_EQ(root.GetFiles()[0].path, String(At("Wide.xyz").c_str()));
    }
}

TEST_F(FileExplorer, PathsLoseDoubledBackslashesAndInvalidOnesShowNothing)
{
    UI::FileExplorerTreeContext context;
    FileExplorerNode node(false, &context, 1);
    // Once the C++ escapes are read, the path has four backslashes, then two, then one. Each run
    // must shrink to a single one; one pass that halved pairs would still leave two of the first
    // four.
    node.SetPath(String("/a\\\\\\\\b\\\\c\\d"), "b", false, false, false);
    EXPECT_EQ(*node.GetPath(), String("/a\\b\\c\\d"));

    Folder("Inner");
    File("Inner/a.txt");
    // Without a path the node has nothing to list, even when expanded. It still contributes its
    // own row, and asking for a child name out of range gives an empty string.
    node.SetPath(std::nullopt, "Nothing", false, false, false);
    node.SetExpanded(true);
    std::vector<UI::FileExplorerRow> rows;
    node.AppendRows(rows, 1);
    ASSERT_EQ(rows.size(), 1u) << "its own row only";
    EXPECT_FALSE(rows[0].hasContent);
    EXPECT_EQ(node.GetChildName(0), String(""));

    // Despite the name, a forward slash is cut too. Only one separator goes, so "//" leaves "/",
    // and a lone "/" stays because cutting it would lose the root.
    EXPECT_EQ(FileExplorerView::StripTrailingBackslash("C:\\Presets\\"), String("C:\\Presets"));
    EXPECT_EQ(FileExplorerView::StripTrailingBackslash("/presets//"), String("/presets/"));
    EXPECT_EQ(FileExplorerView::StripTrailingBackslash("/presets"), String("/presets"));
    EXPECT_EQ(FileExplorerView::StripTrailingBackslash("/"), String("/"));
}

TEST_F(FileExplorer, ScanningStopsAfterTheEntryLimitAndRowsAfterTheRowLimit)
{
    // Folders and files count together, before filtering.
    for (int i = 0; i < 9; ++i)
        Folder("Folder " + std::to_string(i));
    // 9 folders and 9995 files make 10004 entries, four more than the scan takes. The ".none"
    // filter matches no file, so a count of 10000 shows that rejected files use up the limit as
    // well.
    for (int i = 0; i < 9995; ++i)
        File("f" + std::to_string(i) + ".txt");
    UI::FileExplorerTreeContext context;
    FileExplorerNode root(true, &context, 0, {".none"});
    // SetPath scans by itself here: the children and the count are there without any call to
    // expand.
    root.SetPath(String(At("").c_str()), "Root", false, false, false);
    EXPECT_EQ(root.GetChildren().size(), 9u);
    EXPECT_EQ(context.entryCount, 10000u);
    EXPECT_TRUE(root.GetFiles().empty());

    // Deletes the scratch folder itself along with its contents, so it has to be created again
    // before the next folders go in.
    std::filesystem::remove_all(scratch.Path());
    std::filesystem::create_directories(scratch.Path());
    for (int i = 0; i < 3010; ++i)
        Folder("Folder " + std::to_string(i));
    ScanAll();
    EXPECT_EQ(view->GetRows().size(), 3001u) << "the row that passes the limit is the last";
}

TEST_F(FileExplorer, RowsStartWithTheBuiltInEntriesAndFollowTheDiskForSubfolders)
{
    Folder("Empty");
    Folder("Full/Inner");
    File("Top.txt");
    // Must be set before ScanAll, which builds the rows from them.
    view->GetTreeContext().builtInEntries = {{"<Working Settings>"}, {"<Default>"}};
    ScanAll();
    const auto& rows = view->GetRows();
    ASSERT_EQ(rows.size(), 6u);
    // Built-in entries have kind 1 and come first in their given order; entries from disk have
    // kind 0. "Empty" and "Inner" are folders without content, while files and built-in entries
    // report content.
    const struct {
        int kind;
        int depth;
        bool isFolder;
        const char* name;
        bool hasContent;
    } expected[] = {
        {1, 1, false, "<Working Settings>", true},
        {1, 1, false, "<Default>", true},
        {0, 1, true, "Empty", false},
        {0, 1, true, "Full", true},
        {0, 2, true, "Inner", false},
        {0, 1, false, "Top.txt", true},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(rows[i].depth, expected[i].depth);
        EXPECT_EQ(rows[i].isFolder, expected[i].isFolder);
        EXPECT_EQ(rows[i].name, String(expected[i].name));
        EXPECT_EQ(rows[i].hasContent, expected[i].hasContent);
    }
    EXPECT_EQ(rows[0].path, String("<Working Settings>"));

    // Row 2 is "Empty". Its hasContent turns true because the rebuild looks at the disk, but "New"
    // gets no row, since the tree nodes still come from the earlier scan.
    Folder("Empty/New");
    view->RebuildRows();
    EXPECT_TRUE(view->GetRows()[2].hasContent) << "listed again at the rebuild";
    EXPECT_EQ(view->GetRows().size(), 6u) << "the tree itself was not scanned again";
}

TEST_F(FileExplorer, RefreshOpensTheWayToTheSelectionOnce)
{
    Folder("A/Deep");
    Folder("B");
    File("A/Deep/x.txt");
    File("B/y.txt");
    // Sets the folder without ScanAll, leaving the first scan to Refresh.
    view->SetRootFolderText(String(At("").c_str()));
    view->AddSelectedPath(String(At("A/Deep/x.txt").c_str()));
    int refreshed = 0;
    // Declared after the counter that the slot writes to, so it is destroyed first.
    Trackable tracker;
    view->Refreshed.Connect(tracker, [&refreshed] { ++refreshed; });
    view->Refresh();
    EXPECT_TRUE(view->IsScanned());
    EXPECT_EQ(refreshed, 1);
    // Only the folders on the way to the selected file open. B stays closed, so y.txt has no row.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{" A", "  Deep", "   x.txt", " B"}));
    // The root is listed without its trailing separator, hence the cut of one character from
    // At("").
    EXPECT_EQ(view->GetExpandedPaths(), (std::vector<String>{String(At("").c_str()).Left(At("").size() - 1),
                                                             String(At("A").c_str()), String(At("A/Deep").c_str())}));

    // The second Refresh neither scans nor signals again: A is open, so a new scan would have
    // added late.txt as a fifth row.
    File("A/late.txt");
    view->Refresh();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(view->GetRows().size(), 4u);
}

TEST_F(FileExplorer, ScrollToPathMovesTheFirstRowJustEnough)
{
    for (int i = 10; i < 30; ++i)
        File("p" + std::to_string(i) + ".txt");
    ScanAll();
    ASSERT_EQ(view->GetRows().size(), 20u);
    ASSERT_TRUE(view->GetScrollBar()->IsVisible());
    // 20 rows of 20 pixels make 400, less the 100 visible: the range counts pixels, while
    // GetFirstVisibleRow counts rows.
    EXPECT_EQ(view->GetScrollBar()->GetMaximum(), 20 * 20 - 100);

    // Five rows fit: from the first row f, row r below f + 4 scrolls by r - (f + 4).
    const struct {
        const char* file;
        int32_t first;
    } cases[] = {
        {"p12.txt", 0}, {"p17.txt", 3}, {"p29.txt", 15}, {"p25.txt", 15}, {"p11.txt", 1}, {"p10.txt", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        view->ScrollToPath(String(At(c.file).c_str()));
        EXPECT_EQ(view->GetFirstVisibleRow(), c.first);
    }
    // The file name alone is not enough: a path in another folder leaves the position as it was.
    view->ScrollToPath("/nowhere/p29.txt");
    EXPECT_EQ(view->GetFirstVisibleRow(), 0);
    // The same file by another spelling of its folder.
    view->ScrollToPath(String((At("") + "./p29.txt").c_str()));
    EXPECT_EQ(view->GetFirstVisibleRow(), 15);

    // Rows that all fit: no range, no scrolling.
    view->SetBounds(0, 0, 400, 1000);
    view->RebuildRows();
    EXPECT_FALSE(view->GetScrollBar()->IsVisible());
    // Clears the 15 left from before, so the final 0 shows that ScrollToPath itself did not move.
    view->SetFirstVisibleRow(0);
    view->ScrollToPath(String(At("p29.txt").c_str()));
    EXPECT_EQ(view->GetFirstVisibleRow(), 0);
}

TEST_F(FileExplorer, RevealSelectionOpensTheParentUnlessItIsTheRoot)
{
    Folder("Real/A/Inner");
    Folder("Real/B");
    File("Real/top.txt");
    File("Real/A/x.txt");
    // Gives one folder two names, so a textual comparison of the selection's parent with the root
    // would call them different.
    std::filesystem::create_directory_symlink(scratch.Path() / "Real", scratch.Path() / "Link");
    view->SetRootFolder(String(At("Link").c_str()));
    // Closes every folder, so whatever is open later was opened by RevealSelection.
    view->GetTreeContext().root.RestoreExpandedState({});

    // Directly in the root, reached through another name: nothing opens.
    view->SetSelectedPath(String(At("Real/top.txt").c_str()));
    view->RevealSelection();
    EXPECT_EQ(RowNames(), (std::vector<std::string>{" A", " B", " top.txt"}));
    EXPECT_TRUE(view->GetExpandedPaths().empty());

    view->SetSelectedPath(std::nullopt);
    view->AddMarkedPath(String(At("Link/A/x.txt").c_str()));
    view->RevealSelection();
    EXPECT_EQ(RowNames(), (std::vector<std::string>{" A", "  Inner", "  x.txt", " B", " top.txt"}))
        << "the marked path when nothing is selected; the parent's whole subtree";
    // A and A/Inner: the folder inside the revealed parent opens too, although it doesn't lead to
    // the marked file.
    EXPECT_EQ(view->GetExpandedPaths().size(), 2u);
}

TEST_F(FileExplorer, TheSelectionNamesItsLastPathAndSignalsEachChange)
{
    int changes = 0;
    Trackable tracker;
    view->GetChangeSignal().Connect(tracker, [&changes] { ++changes; });
    view->AddSelectedPath("/p/One.xyz");
    view->AddSelectedPath("/p/Two.xyz");
    // Adding a path that is already selected sends no signal and doesn't move it to the end, so
    // the last path is still Two.
    view->AddSelectedPath("/p/One.xyz");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(*view->GetSelectedItemName(), String("Two.xyz"));
    view->SetSelectedPath(String("/p/Three.xyz"));
    EXPECT_EQ(view->GetSelectedPaths(), (std::vector<String>{"/p/Three.xyz"}));
    view->SetSelectedPath(String("/p/Three.xyz"));
    view->ClearSelection();
    // Two more signals for three calls: replacing the selection and clearing it change something,
    // setting the same path again does not.
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(view->GetSelectedItemName());
}

}  // namespace
