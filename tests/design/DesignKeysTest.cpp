/*
 * Drives design mode through its keyboard commands and checks the effect on window bounds,
 * selection, guides, undo history and the status message. A test builds child windows under the
 * scene's root, selects some, sends keys through Press and reads the result back from Design(). A
 * and S take a second key: the first leaves a pending command, and the next letter chooses the
 * edge, size or direction and ends it. Commands that open an inline text field need their answer
 * queued with TypeInline before the key goes out. The nudge, align and spacing tables reset bounds
 * and selection in each round, while the search steps build on one another.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/PixelZoom.h"
#include "platform/win/DebugOutput.h"
#include "tests/design/DesignScene.h"
#include "ui/core/WindowRef.h"

namespace {

using DesignTest::Element;
using DesignTest::Modifiers;
using UI::Design;
using UI::Frame;
using UI::Rect;
using UI::Window;

// Typed as uint32_t because a braced list in a range-for has to deduce a single element type, and
// the lists below mix these with values such as uint32_t{'A'}.
constexpr uint32_t kTab = Win::VK_TAB;
constexpr uint32_t kEscape = Win::VK_ESCAPE;
constexpr uint32_t kDelete = Win::VK_DELETE;

class DesignKeys : public DesignTest::DesignScene {
protected:
    // The base class is constructed by now, so the scene exists before design mode is switched on.
    DesignKeys() { DesignOn(); }
    // Replaces the selection instead of extending it, adding the windows in the order given. That
    // order matters to commands that start from the first selected window, such as P and
    // Shift+Tab.
    void Select(std::initializer_list<Window*> windows)
    {
        Design().ClearSelection();
        for (Window* window : windows)
            Design().AddToSelection(E(window));
    }
    std::vector<Element*> Selection() { return Design().GetSelection(); }
};

TEST_F(DesignKeys, ModifiersAloneReleasesAndCharactersAreTakenAndChangeNothing)
{
    Window* const made = Child(root, "made", 10, 10, 40, 20);
    // Delete takes only windows with this mark, so without it a Delete that wrongly ran on release
    // would go unnoticed.
    made->SetCreatedByLayout(true);
    Select({made});
    // Set after Select, so selecting cannot replace the text. An align attempt with a single
    // window would overwrite it with a refusal, which is how the message check below catches a
    // stray A.
    Design().ShowMessage("before");
    for (const uint32_t key : {Win::VK_SHIFT, Win::VK_CONTROL, Win::VK_MENU})
        EXPECT_TRUE(Press(key)) << key;
    // A release or a character of a command key runs nothing: no delete, no nudge, no align.
    for (const uint32_t kind : {Frame::kKeyUp, Frame::kKeyCharacter}) {
        // Goes straight to the frame because the kind of key event has to be chosen here. The
        // result is still true: design mode takes the event even though it does nothing with it.
        for (const uint32_t key : {kDelete, uint32_t{Win::VK_LEFT}, uint32_t{'A'}})
            EXPECT_TRUE(frame->HandleKey(kind, key, 0, 0, false)) << kind << " " << key;
    }
    EXPECT_EQ(Message(), String("before"));
    EXPECT_EQ(Selection(), std::vector<Element*>{E(made)});
    // A Rect lists first and last column, then first and last row, ends included: x 10 with width
    // 40 runs from 10 to 49, y 10 with height 20 from 10 to 29.
    EXPECT_EQ(made->GetBounds(), Rect(10, 49, 10, 29));
    EXPECT_FALSE(Design().GetPendingCommand());
}

// A plain arrow moves the window by 1 pixel and Shift raises the step to 10. With Ctrl the left
// and top edges stay put and the right or bottom edge takes the step, so the window is resized.
TEST_F(DesignKeys, ArrowsNudgeMoveOrResizeEvenWhenHeldAndTakeNoUndoSnapshot)
{
    Window* const a = Child(root, "a", 100, 100, 40, 20);
    struct Case {
        uint32_t key;
        Modifiers held;
        bool repeat;
        Rect expected;
    };
    // Modifiers are given in the order Ctrl, Shift, Alt. Starting from columns 100 to 139,
    // Shift+Right yields 110 to 149, while Ctrl+Shift+Right yields 100 to 149, a window 10 pixels
    // wider.
    const Case cases[] = {
        {Win::VK_LEFT, {}, false, Rect(99, 138, 100, 119)},
        {Win::VK_RIGHT, {false, true, false}, false, Rect(110, 149, 100, 119)},
        {Win::VK_UP, {}, true, Rect(100, 139, 99, 118)},
        {Win::VK_DOWN, {true, false, false}, true, Rect(100, 139, 100, 120)},
        {Win::VK_RIGHT, {true, true, false}, false, Rect(100, 149, 100, 119)},
        {Win::VK_LEFT, {true, false, false}, false, Rect(100, 138, 100, 119)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        a->SetBounds(100, 100, 40, 20);
        Select({a});
        EXPECT_TRUE(Press(c.key, c.held, c.repeat));
        EXPECT_EQ(a->GetBounds(), c.expected);
    }
    EXPECT_TRUE(Design().GetUndoStack().empty());

    // Selected guides step too, held within the frame; a pending command stays pending.
    const size_t vertical = Design().AddGuide(0, 0, true);
    // Nearer to the last row, 299, than a step of 10: Shift+Down would reach 305 and has to stop
    // at 299.
    const size_t horizontal = Design().AddGuide(1, 295, true);
    Design().AddGuide(0, 50, false);
    // Two windows are needed here, since A with fewer is refused and would leave no pending
    // command to watch during the arrow keys.
    Select({a, Child(root, "b", 0, 0, 10, 10)});
    ASSERT_TRUE(Press('A'));
    EXPECT_TRUE(Press(Win::VK_LEFT));
    // The guide already stands on the first column, so a step to the left leaves it at 0.
    EXPECT_EQ(Design().GetGuides(0)[vertical], 0);
    EXPECT_TRUE(Press(Win::VK_DOWN, {false, true, false}));
    EXPECT_EQ(Design().GetGuides(1)[horizontal], 299);
    EXPECT_TRUE(Press(Win::VK_RIGHT, {false, true, false}));
    // The selected guide goes from 0 to 10; the one at 50 was added unselected and stays.
    EXPECT_EQ(Design().GetGuides(0), (std::vector<int32_t>{10, 50}));
    EXPECT_EQ(Design().GetPendingCommand(), Design::kAlignMinimum);
}

// The third argument of Press marks a repeat from a held key. Tab acts on repeats, whereas L and P
// act on the first press alone.
TEST_F(DesignKeys, OnlyTheSteppingKeysRepeatAndEscapeClearsTheSelectionFirst)
{
    Window* const a = Child(root, "a", 0, 0, 10, 10);
    Window* const b = Child(root, "b", 20, 0, 10, 10);
    Design().ShowMessage("before");
    // A held Ctrl+L reloads nothing after its first press, nor does L alone.
    EXPECT_TRUE(Press('L', {true, false, false}, true));
    EXPECT_TRUE(Press('L'));
    EXPECT_EQ(Message(), String("before"));
    EXPECT_TRUE(Press('L', {true, false, false}));
    EXPECT_EQ(Message(), String("LoadLayout failed")) << "the root has no layout key";

    // With a selected, one Tab step lands on b. If the held P were obeyed next, the selection
    // would jump to the root.
    Select({a});
    EXPECT_TRUE(Press(kTab, {}, true));
    EXPECT_EQ(Selection(), std::vector<Element*>{E(b)}) << "Tab steps while held";
    EXPECT_TRUE(Press('P', {}, true));
    EXPECT_EQ(Selection(), std::vector<Element*>{E(b)}) << "P does not repeat";

    EXPECT_TRUE(Press(kEscape));
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(Message(), String("No windows selected"));
}

// Plain A aligns to the minimum and Shift+A to the maximum of the selection; the second key names
// the edge, centre or size. Aligning right, for example, takes the larger right edge, 89, and puts
// the 40 pixel wide a at 50 to 89. Matching the smaller width, 30, leaves a at 10 to 39, with its
// left edge unmoved.
TEST_F(DesignKeys, AlignAndMatchTakeTheExtremeOfTheSelection)
{
    Window* const a = Child(root, "a", 10, 10, 40, 20);
    Window* const b = Child(root, "b", 60, 30, 30, 50);
    // The refusal comes with the A itself, before a second key, so nothing may be left pending
    // that would swallow the next letter.
    Select({a});
    EXPECT_TRUE(Press('A'));
    EXPECT_EQ(Message(), String("Select two or more windows to align them"));
    EXPECT_FALSE(Design().GetPendingCommand());

    struct Case {
        bool maximum;
        char key;
        const char* message;
        Rect a;
        Rect b;
    };
    const Case cases[] = {
        {false, 'L', "Aligned left", Rect(10, 49, 10, 29), Rect(10, 39, 30, 79)},
        {true, 'R', "Aligned right", Rect(50, 89, 10, 29), Rect(60, 89, 30, 79)},
        {false, 'T', "Aligned top", Rect(10, 49, 10, 29), Rect(60, 89, 10, 59)},
        {true, 'B', "Aligned bottom", Rect(10, 49, 60, 79), Rect(60, 89, 30, 79)},
        // Centres 30 and 75 across, 20 and 55 down.
        {false, 'C', "Aligned horizontal centers", Rect(10, 49, 10, 29), Rect(15, 44, 30, 79)},
        {true, 'V', "Aligned vertical centers", Rect(10, 49, 45, 64), Rect(60, 89, 30, 79)},
        {false, 'W', "Matched widths", Rect(10, 39, 10, 29), Rect(60, 89, 30, 79)},
        {true, 'H', "Matched heights", Rect(10, 49, 10, 59), Rect(60, 89, 30, 79)},
        {false, 'Q', "Unknown key", Rect(10, 49, 10, 29), Rect(60, 89, 30, 79)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Both windows go back to their starting bounds, because each expectation is worked out
        // from these and not from the previous row.
        a->SetBounds(10, 10, 40, 20);
        b->SetBounds(60, 30, 30, 50);
        Select({a, b});
        EXPECT_TRUE(Press('A', {false, c.maximum, false}));
        EXPECT_EQ(Design().GetPendingCommand(), c.maximum ? Design::kAlignMaximum : Design::kAlignMinimum);
        EXPECT_TRUE(Press(static_cast<uint32_t>(c.key)));
        EXPECT_EQ(Message(), String(c.message));
        EXPECT_EQ(a->GetBounds(), c.a);
        EXPECT_EQ(b->GetBounds(), c.b);
        // An unknown second key ends the pending command as well, so a mistyped letter does not
        // trap the keyboard.
        EXPECT_FALSE(Design().GetPendingCommand());
    }
    // Like the nudges, none of the align and match commands above adds an undo snapshot.
    EXPECT_TRUE(Design().GetUndoStack().empty());
}

// The first window in position stays and the others are placed after it. A typed gap of 5 gives 0
// + 10 + 5 = 15 and 15 + 20 + 5 = 40. With the huge gap each later window stops where it still
// fits into the 200 pixel wide holder: 200 - 20 = 180 and 200 - 30 = 170.
TEST_F(DesignKeys, SpacingEvenlyOrByATypedValueStaysInTheParent)
{
    Window* const holder = Child(root, "holder", 0, 0, 200, 100);
    Window* const windows[] = {Child(holder, "w10", 0, 0, 10, 10), Child(holder, "w20", 40, 20, 20, 10),
                               Child(holder, "w30", 100, 40, 30, 10)};
    struct Case {
        char key;
        // Used by the X rows alone, where nullopt stands for a cancelled field; the other keys
        // open no field.
        std::optional<std::string> typed;
        std::vector<int32_t> left;
        std::optional<const char*> message;
    };
    // The 69 free pixels split into two gaps of 34, the fraction being dropped: 0, then 0 + 10 +
    // 34 = 44, then 44 + 20 + 34 = 98. The last window therefore ends at 127 instead of 129.
    const Case cases[] = {
        // The gap (129 - 60 - 0) / 2.
        {'H', std::nullopt, {0, 44, 98}, "Spaced windows evenly horizontally"},
        {'V', std::nullopt, {0, 40, 100}, "Spaced windows evenly vertically"},
        {'X', "5", {0, 15, 40}, "Spaced windows horizontally by 5 pixels"},
        // Beyond a signed 32-bit position: the later windows stop at the parent's far limit.
        {'X', "4000000000", {0, 180, 170}, "Spaced windows horizontally by 4000000000 pixels"},
        {'X', "five", {0, 40, 100}, std::nullopt},
        {'X', "-5", {0, 40, 100}, std::nullopt},
        {'X', std::nullopt, {0, 40, 100}, std::nullopt},
        {'Q', std::nullopt, {0, 40, 100}, "Unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + " " + c.typed.value_or("(none)"));
        windows[0]->SetBounds(0, 0, 10, 10);
        windows[1]->SetBounds(40, 20, 20, 10);
        windows[2]->SetBounds(100, 40, 30, 10);
        // Selected out of order on purpose: the results follow the windows' positions, not the
        // order of selection.
        Select({windows[2], windows[0], windows[1]});
        Design().ShowMessage("before");
        EXPECT_TRUE(Press('S'));
        EXPECT_EQ(Design().GetPendingCommand(), Design::kSpaceEvenly);
        // The answer must be waiting before X is pressed, as X opens the field and reads it within
        // that key press.
        if (c.key == 'X')
            TypeInline(c.typed);
        EXPECT_TRUE(Press(static_cast<uint32_t>(c.key)));
        const std::vector<int32_t> left{windows[0]->GetBounds().x1, windows[1]->GetBounds().x1,
                                        windows[2]->GetBounds().x1};
        EXPECT_EQ(left, c.left);
        // For text that is no valid gap and for a cancelled field, only the absence of a success
        // message is required, along with unmoved windows.
        if (c.message)
            EXPECT_EQ(Message(), String(*c.message));
        else
            EXPECT_FALSE(Message().StartsWith("Spaced")) << Message().Bytes();
        EXPECT_FALSE(Design().GetPendingCommand());
    }
    EXPECT_EQ(windows[1]->GetBounds().y1, 20) << "spacing across leaves the rows alone";

    Select({windows[0]});
    EXPECT_TRUE(Press('S'));
    EXPECT_EQ(Message(), String("Select two or more windows to space them evenly"));
    EXPECT_FALSE(Design().GetPendingCommand());
}

// Each of these keys replaces the selection by a single window. Tab starts from the last selected
// window's place among its siblings in the wrap case, and P goes by the first selected one.
TEST_F(DesignKeys, NavigationWalksSiblingsParentsAndChildren)
{
    Window* const a = Child(root, "a", 0, 0, 10, 10);
    Window* const b = Child(root, "b", 20, 0, 10, 10);
    Window* const c = Child(root, "c", 40, 0, 10, 10);
    struct Case {
        const char* what;
        std::vector<Window*> selected;
        uint32_t key;
        bool shift;
        Window* expected;
    };
    const Case cases[] = {
        {"Tab from the last wraps to the first", {c}, kTab, false, a},
        {"Shift+Tab from the first wraps to the last", {a, b}, kTab, true, c},
        {"N is Tab", {a}, 'N', false, b},
        {"Shift+N is Shift+Tab", {b}, 'N', true, a},
        {"P selects the first selected window's parent", {b, c}, 'P', false, root},
        {"C from nothing selects the bottom-most top-level window", {}, 'C', false, root},
        {"C selects the first child", {root}, 'C', false, a},
        {"C without children keeps the selection", {c}, 'C', false, c},
        {"P at the top keeps the selection", {root}, 'P', false, root},
        {"Tab at the top steps among the top-level windows", {root}, kTab, false, root},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Design().ClearSelection();
        // The Select helper takes an initializer_list, which a vector cannot be converted to, so
        // the same steps are spelled out here.
        for (Window* window : k.selected)
            Design().AddToSelection(E(window));
        EXPECT_TRUE(Press(k.key, {false, k.shift, false}));
        EXPECT_EQ(Selection(), std::vector<Element*>{E(k.expected)});
    }

    // Ctrl+D deselects windows and guides.
    Design().AddGuide(1, 20, true);
    EXPECT_TRUE(Press('D', {true, false, false}));
    EXPECT_TRUE(Selection().empty());
    EXPECT_TRUE(Design().GetSelectedGuides(1).empty());
    EXPECT_EQ(Message(), String("No windows selected"));
}

// Delete works on a mixed selection: marked windows go, the window made by code stays selected,
// and selected guides go with the windows.
TEST_F(DesignKeys, DeleteTakesOnlyDynamicallyCreatedWindowsAndTheSelectedGuides)
{
    Window* const made = Child(root, "made", 0, 0, 10, 10);
    made->SetCreatedByLayout(true);
    Window* const coded = Child(root, "coded", 20, 0, 10, 10);
    // A made window inside a made window, both selected: the first deletion takes the second.
    Window* const outer = Child(root, "outer", 40, 0, 50, 50);
    outer->SetCreatedByLayout(true);
    Window* const inner = Child(outer, "inner", 5, 5, 10, 10);
    inner->SetCreatedByLayout(true);
    // The raw pointers dangle once Delete has run. A WindowRef turns false when its window is
    // gone, so it can still be asked.
    const UI::WindowRef madeRef(made);
    const UI::WindowRef outerRef(outer);
    Select({made, coded, outer, inner});
    // Two snapshots and one undo leave an entry on both the undo and the redo side, so the checks
    // below show that deleting empties the two stacks.
    Design().PushUndoSnapshot();
    Design().PushUndoSnapshot();
    Design().Undo();
    ASSERT_FALSE(Design().GetRedoStack().empty());
    Design().AddGuide(0, 5, true);
    // Added unselected, so it has to survive while its selected neighbour at 5 is deleted.
    Design().AddGuide(0, 7, false);
    Design().AddGuide(1, 9, true);

    EXPECT_TRUE(Press(kDelete));
    EXPECT_FALSE(madeRef);
    EXPECT_FALSE(outerRef);
    EXPECT_EQ(Selection(), std::vector<Element*>{E(coded)});
    EXPECT_TRUE(Design().GetUndoStack().empty());
    EXPECT_TRUE(Design().GetRedoStack().empty());
    EXPECT_EQ(Design().GetGuides(0), std::vector<int32_t>{7});
    EXPECT_TRUE(Design().GetGuides(1).empty());
    EXPECT_EQ(Design().GetInitialRects().count(E(coded)), 1u);
    // Deleted windows must leave the record of first-selected positions too, or a later B or
    // Ctrl+B would reach for a window that no longer exists.
    EXPECT_EQ(Design().GetInitialRects().size(), 1u);

    // Backspace is Delete; a window from code stays.
    EXPECT_TRUE(Press(Win::VK_BACK));
    EXPECT_EQ(Selection(), std::vector<Element*>{E(coded)});
}

// Matching ignores case and accepts the text anywhere in the name. The order is Volume Slider,
// Panel, the nested window, Level Slider, and the search wraps around at the end.
TEST_F(DesignKeys, FindByNameTriesTheWindowsAfterTheSelectedOneInDepthFirstOrder)
{
    Window* const volume = Child(root, "Volume Slider", 0, 0, 10, 10);
    Window* const panel = Child(root, "Panel", 20, 0, 50, 50);
    Window* const nested = Child(panel, "vOl sLider two", 0, 0, 10, 10);
    Child(root, "Level Slider", 80, 0, 10, 10);
    struct Step {
        std::optional<std::string> typed;
        Window* expected;
    };
    // The steps depend on each other. After the nested window, Level Slider does not contain "vol
    // sl", so the third search wraps to Volume Slider. A cancelled search and one without a match
    // both keep the selection.
    const Step steps[] = {
        {"vol sl", volume},
        // The field opens with the last search; Enter alone searches again from the selection on.
        {"", nested},
        {"", volume},
        {std::nullopt, volume},
        {"xyz", volume},
        {"", volume},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed.value_or("(cancelled)"));
        TypeInline(step.typed);
        EXPECT_TRUE(Press('F'));
        EXPECT_EQ(Selection(), std::vector<Element*>{E(step.expected)});
        // The message is the prompt and stays the same whether or not a window was found, so the
        // selection is what tells the outcomes apart.
        EXPECT_EQ(Message(), String("Enter search text to find a window by name"));
    }
    EXPECT_EQ(Design().GetSearchText(), String("xyz")) << "the field opens with the last search";
}

// A drag takes an undo snapshot, and so does each B switch. B swaps a window between its current
// bounds and those it had when first selected.
TEST_F(DesignKeys, UndoRedoAndTheABSwitchRestoreGeometry)
{
    Window* const a = Child(root, "a", 10, 10, 40, 20);
    Window* const b = Child(root, "b", 100, 10, 40, 20);
    // A drag of a by (30, 40), far from every edge it could snap to.
    ASSERT_TRUE(frame->HandleMouseEvent(Frame::kLeftDown, UI::Point(20, 20), 0, 0, 0));
    ASSERT_TRUE(frame->HandleMouseEvent(Frame::kMouseMove, UI::Point(50, 60), 0, 0, 0));
    ASSERT_TRUE(frame->HandleMouseEvent(Frame::kLeftUp, UI::Point(50, 60), 0, 0, 0));
    ASSERT_EQ(a->GetBounds(), Rect(40, 79, 50, 69));
    // Moves a back by (30, 40), from columns 40 to 79 and rows 50 to 69 to its starting bounds;
    // undoing also leaves a selected.
    EXPECT_TRUE(Press('Z', {true, false, false}));
    EXPECT_EQ(a->GetBounds(), Rect(10, 49, 10, 29));
    EXPECT_EQ(Selection(), std::vector<Element*>{E(a)});
    EXPECT_TRUE(Press('Z', {true, true, false}));
    EXPECT_EQ(a->GetBounds(), Rect(40, 79, 50, 69));
    EXPECT_TRUE(Press('Z', {true, true, false}));
    EXPECT_EQ(a->GetBounds(), Rect(40, 79, 50, 69)) << "nothing left to redo";
    EXPECT_TRUE(Press('Z'));
    EXPECT_EQ(a->GetBounds(), Rect(40, 79, 50, 69)) << "Z alone does nothing";

    // B: the selection to where it was first selected and back.
    Select({a, b});
    // Moved after it was selected: the first selection has recorded (100, 10), and this gives B a
    // different place to switch from. For a, the recorded place is the one before the drag, whose
    // mouse press selected it.
    b->SetBounds(120, 50, 40, 20);
    EXPECT_TRUE(Press('B'));
    EXPECT_EQ(a->GetBounds(), Rect(10, 49, 10, 29));
    EXPECT_EQ(b->GetBounds(), Rect(100, 139, 10, 29));
    EXPECT_TRUE(Press('B'));
    EXPECT_EQ(a->GetBounds(), Rect(40, 79, 50, 69));
    EXPECT_EQ(b->GetBounds(), Rect(120, 159, 50, 69));
    // Ctrl+B for every window ever selected, with the selection gone.
    Design().ClearSelection();
    EXPECT_TRUE(Press('B', {true, false, false}));
    EXPECT_EQ(a->GetBounds(), Rect(10, 49, 10, 29));
    EXPECT_EQ(b->GetBounds(), Rect(100, 139, 10, 29));
    EXPECT_TRUE(Press('B', {true, false, false}));
    EXPECT_EQ(b->GetBounds(), Rect(120, 159, 50, 69));
    // Each switch can be undone.
    EXPECT_TRUE(Press('Z', {true, false, false}));
    EXPECT_EQ(b->GetBounds(), Rect(100, 139, 10, 29));
}

TEST_F(DesignKeys, NoSelectMarksTheDumpAndTheDesignAidSwitches)
{
    Window* const a = Child(root, "a", 0, 0, 10, 10);
    Window* const b = Child(root, "b", 20, 0, 40, 40);
    Window* const inner = Child(b, "inner", 0, 0, 10, 10);
    Select({a, b});
    EXPECT_TRUE(Press('1'));
    EXPECT_EQ(Message(), String("Toggled no-select state for selected windows"));
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(Design().GetNoSelect(), (std::vector<Element*>{E(a), E(b)}));
    // Key 1 flips the mark for the selected windows only, so pressing it again with just a
    // selected unmarks a and leaves b marked. Selecting through the Design interface still works
    // on a marked window.
    Select({a});
    EXPECT_TRUE(Press('1'));
    EXPECT_EQ(Design().GetNoSelect(), std::vector<Element*>{E(b)});
    EXPECT_TRUE(Press('2'));
    EXPECT_EQ(Message(), String("Cleared no-select state for all windows"));
    EXPECT_TRUE(Design().GetNoSelect().empty());

    std::vector<std::string> lines;
    // The lambda refers to the local vector, so the previous sink has to be put back before this
    // test ends, or later output would be written to a dead object.
    const Win::DebugOutputSink previous =
        Win::SetDebugOutputSink([&lines](const std::string& text) { lines.push_back(text); });
    EXPECT_TRUE(Press('J'));
    Win::SetDebugOutputSink(previous);
    // The number is a running count in depth-first order, not the depth; the tabs show the depth,
    // one for the root and one more per level. So b is 2 with two tabs and its child is 3 with
    // three.
    EXPECT_EQ(lines, (std::vector<std::string>{"0\tRoot\n", "1\t\ta\n", "2\t\tb\n", "3\t\t\tinner\n"}));
    EXPECT_EQ(Message(), String("Window tree dumped to debug console"));
    (void)inner;

    // The starting state is read first and the check is for a flip, so the test does not rely on
    // the default setting.
    const bool snap = Aid()->IsSnapToGuidesOn();
    EXPECT_TRUE(Press('G'));
    EXPECT_NE(Aid()->IsSnapToGuidesOn(), snap);
    EXPECT_EQ(Message(), String(snap ? "Snap to guides turned off" : "Snap to guides turned on"));

    UI::PixelZoom* const zoom = Aid()->GetPixelZoom();
    ASSERT_NE(zoom, nullptr);
    const bool frozen = zoom->IsFrozen();
    // Alt separates this from plain F, which would start a search by name.
    EXPECT_TRUE(Press('F', {false, false, true}));
    EXPECT_NE(zoom->IsFrozen(), frozen) << "Alt+F in design mode freezes the loupe";

    // D flips the force box of the shown panel; Ctrl+D does not.
    Aid()->Show();
    // Read once the panel is shown. The first D flips the value, and the check after Ctrl+D is the
    // same as before it, since that key deselects.
    const bool forced = Aid()->IsForceDesignOn();
    EXPECT_TRUE(Press('D'));
    EXPECT_NE(Aid()->IsForceDesignOn(), forced);
    EXPECT_TRUE(Press('D', {true, false, false}));
    EXPECT_NE(Aid()->IsForceDesignOn(), forced);
}

TEST_F(DesignKeys, TheDisplaySwitchesRepaintOnlyTheSelection)
{
    // Painting first leaves no dirty rectangles behind, so those found afterwards come from the
    // key press.
    frame->Paint(true);
    EXPECT_TRUE(Press(Design::kCenterGuidesKey));
    EXPECT_TRUE(Design().GetShowCenterGuides());
    EXPECT_TRUE(frame->GetDirtyRects().empty()) << "nothing selected, nothing repainted";
    EXPECT_TRUE(Press(191));
    EXPECT_FALSE(Design().GetShowSelectionFrames());
    EXPECT_TRUE(Press(191));
    EXPECT_TRUE(Design().GetShowSelectionFrames());

    Window* const a = Child(root, "a", 50, 50, 10, 10);
    Select({a});
    // Creating and selecting the window also mark areas for repainting; this paint clears them
    // before the key under test.
    frame->Paint(true);
    EXPECT_TRUE(Press(Design::kEdgeGuidesKey));
    EXPECT_TRUE(Design().GetShowEdgeGuides());
    // The frame with its margin and the guide lines across the frame at its edges and centre.
    bool across = false;
    // Looks for one rectangle running from column 0 to the last column and starting at row 50, the
    // top edge of a. A repaint of the window's own area would start and end near columns 50 and
    // 59.
    for (const Rect& rect : frame->GetDirtyRects())
        across = across || (rect.x1 == 0 && rect.x2 == frame->GetWidth() - 1 && rect.y1 == 50);
    EXPECT_TRUE(across);
    EXPECT_TRUE(Press('I'));
    EXPECT_TRUE(Design().GetShowCursorGuides());
}

}  // namespace
