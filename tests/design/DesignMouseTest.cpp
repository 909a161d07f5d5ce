/*
 * Feeds mouse events and key states to a frame in design mode and checks the resulting bounds,
 * selection, guides and cursor. The fixture's constructor sizes the root and switches design mode
 * on, so each test starts with a live panel and then adds its windows. Points are in frame
 * coordinates, while a window's bounds are relative to its parent and list left, right, top and
 * bottom with both ends included. Modifier keys are separate state that lasts until released, so
 * the tests press and release them around the very event they are meant for.
 */
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ui/fileview/FileExplorerView.h"
#include "platform/win/Cursor.h"
#include "tests/design/DesignScene.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/Edit.h"
#include "ui/controls/Knob.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/SimpleComboBox.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/Slider.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/PlatformSupport.h"

namespace {

using DesignTest::DesignScene;
using DesignTest::Element;
using UI::Design;
using UI::Frame;
using UI::Point;
using UI::Rect;
using UI::Window;

// A window's interface whose flags a case chooses.
class FlaggedInterface : public Window::DesignInterface {
public:
    // The base gets the real window, so geometry still comes from it while the three answers about
    // size and position come from the case.
    FlaggedInterface(Window* window, bool width, bool height, bool locked)
        : Window::DesignInterface(window), width_(width), height_(height), locked_(locked)
    {
    }
    bool IsFixedWidth() const override { return width_; }
    bool IsFixedHeight() const override { return height_; }
    bool IsPositionFixed() const override { return locked_; }

private:
    bool width_;
    bool height_;
    bool locked_;
};

// Design mode on over a 400 x 300 root at the frame's origin; clicks and keys as the user makes them.
class DesignMouse : public DesignScene {
protected:
    DesignMouse()
    {
        // With the root at the origin, the bounds of its children equal their frame coordinates,
        // which the numbers in the tests rely on.
        root->SetBounds(0, 0, 400, 300);
        DesignOn();
    }
    // Expects design mode to consume the event. It is a non-fatal check, so a failure still lets
    // the matching button release follow.
    void Send(uint32_t kind, Point at) { EXPECT_TRUE(frame->HandleMouseEvent(kind, at, 0, 0, 0)); }
    void Click(Point at)
    {
        Send(Frame::kLeftDown, at);
        Send(Frame::kLeftUp, at);
    }
    // The whole distance arrives in one move event, so snapping and limits are applied to a single
    // jump.
    void Drag(Point from, Point to)
    {
        Send(Frame::kLeftDown, from);
        Send(Frame::kMouseMove, to);
        Send(Frame::kLeftUp, to);
    }
    // The key stays down for everything that follows until it is released with false.
    static void Hold(int key, bool down) { Win::SetKeyDown(key, down); }
    // The system cursor is placed in screen coordinates, so the frame's origin on the screen is
    // added to the point.
    void CursorAt(Point framePoint)
    {
        const Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
        Win::SetCursorPos(origin.x + framePoint.x, origin.y + framePoint.y);
    }
    void DoubleClick(Point at)
    {
        // The cursor is moved as well as the point passed with the event, so code that reads
        // either one finds the same spot.
        CursorAt(at);
        Send(Frame::kLeftDoubleClick, at);
        Send(Frame::kLeftUp, at);
    }
    std::vector<Element*> Selection() { return Design().GetSelection(); }
};

TEST_F(DesignMouse, HandlesAreFivePixelSquaresAndStripsThatTheWindowsFlagsAllow)
{
    Window* const w = Child(root, "w", 100, 100, 50, 40);  // L 100, R 149, T 100, B 139
    struct Case {
        const char* name;
        bool width, height, locked;
        Point at;
        // Handles run counterclockwise from the top-left corner: 1 top-left, 2 left, 3
        // bottom-left, 4 bottom, 5 bottom-right, 6 right, 7 top-right, 8 top. 0 moves the window
        // and 9 means that nothing can be done there.
        int expected;
    };
    // The strips are five pixels deep, so the left one covers 100..104 and the bottom one
    // 135..139. A locked position rules out the left edge, since dragging it would move the
    // window, but leaves the right edge. Once size and position are both fixed, even a corner
    // gives 9.
    const Case cases[] = {
        {"fifth pixel inside the left edge", false, false, false, {104, 120}, 2},
        {"sixth pixel moves", false, false, false, {105, 120}, 0},
        {"top-left corner", false, false, false, {100, 100}, 1},
        {"bottom-left corner", false, false, false, {102, 139}, 3},
        {"bottom-right corner", false, false, false, {149, 139}, 5},
        {"top-right corner", false, false, false, {145, 104}, 7},
        {"right edge", false, false, false, {149, 120}, 6},
        {"top edge", false, false, false, {120, 100}, 8},
        {"bottom edge", false, false, false, {120, 135}, 4},
        {"fixed size keeps the top-left corner", true, true, false, {100, 100}, 1},
        {"fixed size keeps the bottom-left corner", true, true, false, {100, 139}, 3},
        {"fixed size keeps the top-right corner", true, true, false, {149, 100}, 7},
        {"fixed size loses the bottom-right corner", true, true, false, {149, 139}, 0},
        {"fixed size loses the edges", true, true, false, {104, 120}, 0},
        {"fixed width keeps the bottom edge", true, false, false, {120, 139}, 4},
        {"locked position loses the left edge", false, false, true, {100, 120}, 9},
        {"locked position keeps the right edge", false, false, true, {149, 120}, 6},
        {"fixed and locked: nothing anywhere", true, true, true, {100, 100}, 9},
        {"fixed and locked: nothing inside", true, true, true, {120, 120}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // HandleKindAt is static and takes the interface as an argument, so a case can pose its
        // flags without changing the window or the selection.
        const FlaggedInterface flagged(w, c.width, c.height, c.locked);
        EXPECT_EQ(Design::HandleKindAt(c.at, flagged), c.expected);
    }
}

TEST_F(DesignMouse, TheCursorShowsTheHandleUnderItTheArrowElsewhereAndTheHandWhilePlacing)
{
    Window* const w = Child(root, "w", 100, 100, 50, 40);
    // Selects the window first, since the handle cursors below are those of a selected window.
    Click({120, 120});
    ASSERT_EQ(Selection(), std::vector<Element*>{E(w)});
    const auto shown = [] { return Win::GetCursor(); };
    struct Case {
        Point at;
        int handle;
    };
    // One point for each handle in the order of the numbers, with 0 inside the window. The last
    // point lies on the bare root, outside the selection, and its -1 stands for the plain arrow.
    for (const Case& c : std::vector<Case>{{{120, 120}, 0},
                                           {{100, 100}, 1},
                                           {{100, 120}, 2},
                                           {{100, 139}, 3},
                                           {{120, 139}, 4},
                                           {{149, 139}, 5},
                                           {{149, 120}, 6},
                                           {{149, 100}, 7},
                                           {{120, 100}, 8},
                                           {{20, 20}, -1}}) {
        SCOPED_TRACE(c.handle);
        Send(Frame::kMouseMove, c.at);
        // The expected cursor comes from the same lookup by handle number, so this checks which
        // handle was found and not the shape of the cursor.
        EXPECT_EQ(shown(), UI::Cursor::ForResizeHandle(c.handle).GetHandle());
    }
    Design().BeginPlacement("Window", "new", nullptr);
    // The point that gave the move cursor a moment ago now gives the hand: a pending placement
    // goes before the handles of the selection.
    Send(Frame::kMouseMove, {120, 120});
    EXPECT_EQ(shown(), UI::Cursor(UI::Cursor::Hand).GetHandle());
}

TEST_F(DesignMouse, TheControlClassesAndTheirDescendantsAreAtomicPlainWindowsAndTextsAreNot)
{
    struct Case {
        const char* name;
        Window* window;
        bool control;
    };
    // Derived classes stand beside their bases, so a test for the exact class alone would fail
    // here. Text is a class of its own yet counts as a plain window.
    const Case cases[] = {
        {"combo box", new UI::ComboBox(frame, root, "combo"), true},
        {"derived combo box", new UI::SimpleComboBox(frame, root, "simple combo"), true},
        {"knob", new UI::Knob(frame, root, "knob"), true},
        {"list box", new UI::ListBox(frame, root, "list"), true},
        {"push button", new UI::PushButton(frame, root, "push"), true},
        {"derived push button", new UI::SimplePushButton(frame, root, "simple push"), true},
        {"pixmap button", new UI::PixmapButton(frame, root, "pixmap"), true},
        {"slider", new UI::Slider(frame, root, "slider"), true},
        {"slider group (derived)", new UI::SimpleSliderGroup(frame, root, "simple group"), true},
        {"edit", new UI::Edit(frame, root, "edit"), true},
        {"plain window", new Window(frame, root, "plain"), false},
        {"text", new UI::Text(frame, root, "text", String("t")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(E(c.window)->IsControl(), c.control);
    }
}

TEST_F(DesignMouse, TheHitTestPicksControlsWholeSeesThroughNoSelectAndSkipsTheFocusIndicator)
{
    auto* const combo = new UI::ComboBox(frame, root, "combo");
    combo->SetBounds(10, 10, 80, 20);
    auto* const knob = new UI::Knob(frame, root, "knob");
    knob->SetBounds(100, 10, 40, 40);
    auto* const edit = new UI::Edit(frame, root, "edit", String("text"));
    edit->SetBounds(150, 10, 80, 20);
    for (Window* control : std::vector<Window*>{combo, knob, edit}) {
        SCOPED_TRACE(control->GetName().Bytes());
        // An inner window under the point would be picked if the control were not atomic.
        Window* const inner = Child(control, "inner", 0, 0, 10, 10);
        // The frame position is the control's top-left pixel, which the inner window covers as
        // well. Getting the control back shows that the search stopped there.
        EXPECT_EQ(Design().HitTest(control->GetFramePosition()), E(control));
        delete inner;
    }

    Window* const below = Child(root, "below", 10, 100, 100, 100);
    Window* const over = Child(root, "over", 20, 110, 50, 50);
    Window* const inside = Child(over, "inside", 0, 0, 20, 20);
    // The point lies in below, over and inside at once, and the deepest window on top wins.
    EXPECT_EQ(Design().HitTest({25, 115}), E(inside));
    // Only over is put on the list. Its child is passed over too, so the next hit falls through to
    // the sibling underneath.
    Design().AddNoSelect(E(over));
    EXPECT_EQ(Design().HitTest({25, 115}), E(below)) << "the no-select window and its children let clicks through";
    EXPECT_EQ(Design().HitTest({500, 500}), nullptr);

    frame->ShowFocusIndicator();
    Window* const indicator = frame->GetFocusIndicatorWindow();
    // The frame may have no indicator window, in which case this part is skipped.
    if (indicator != nullptr) {
        // Stretched over the whole root so that it covers the tested point. That point is left of
        // over, which starts at x 20, so below is the expected answer.
        indicator->SetBounds(0, 0, 400, 300);
        indicator->Show();
        EXPECT_EQ(Design().HitTest({15, 105}), E(below)) << "the indicator stays on top and is never picked";
    }
}

TEST_F(DesignMouse, ControlsMirroredWholeForAccessibilityAreStillLookedIntoByTheDesigner)
{
    // Assistive clients see each of these as one control, yet the designer picks what lies
    // inside it: the two questions differ for them, and only for them.
    struct Case {
        const char* name;
        Window* control;
    };
    const Case cases[] = {
        {"text", new UI::Text(frame, root, "text", String("t"))},
        {"check box", new UI::SimpleCheckBox(frame, root, "check", String("label"))},
        {"radio button", new UI::RadioButton(frame, root, "radio", String("caption"))},
        {"file view", new UI::FileExplorerView(frame, root, "files")},
    };
    // One at a time: each shows alone at the same place.
    for (const Case& c : cases)
        c.control->Hide();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.control->Show();
        c.control->SetBounds(10, 10, 80, 40);
        // The two flags answer different questions. The first says that the control is no
        // container for accessibility, the second that the designer does not treat it as atomic,
        // and both are false here.
        EXPECT_FALSE(c.control->IsContainer());
        EXPECT_FALSE(E(c.control)->IsControl());
        // Inside the control as it sized itself (a text and a check box fit their label).
        Window* const inner = Child(c.control, "inner", 0, 0, 4, 4);
        // The control sits at 10, 10 and inner covers its first four pixels each way, so 11, 11 is
        // inside inner even if the control shrank to fit its label.
        EXPECT_EQ(Design().HitTest({11, 11}), E(inner));
        delete inner;
        c.control->Hide();
    }
}

TEST_F(DesignMouse, DragsLockAnAxisRoundSizesAndSkipAChangedSelection)
{
    // The width of 47 is no multiple of ten, so rounding shows in either direction: one pixel more
    // gives 48 and ends at 50, three less give 44 and end at 40.
    Window* const w = Child(root, "w", 100, 100, 47, 40);
    Window* const other = Child(root, "other", 300, 200, 20, 20);
    Click({120, 120});
    struct Case {
        const char* name;
        Point from;
        Point by;
        Rect expected;
    };
    // In the first case the drag is 7 across and 20 up, so the horizontal part is dropped and only
    // the top and bottom change. The other two start on column 146, the last one of the window,
    // and therefore resize it by the right edge.
    const Case cases[] = {
        {"Shift keeps the larger axis", {120, 120}, {7, -20}, {100, 146, 80, 119}},
        {"Shift rounds a grown width up to 50", {146, 120}, {1, 0}, {100, 149, 100, 139}},
        {"Shift rounds a shrunk width down to 40", {146, 120}, {-3, 0}, {100, 139, 100, 139}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each drag starts from the same bounds, as the one before left the window moved or
        // resized.
        w->SetBounds(100, 100, 47, 40);
        Hold(Win::VK_SHIFT, true);
        Drag(c.from, {c.from.x + c.by.x, c.from.y + c.by.y});
        Hold(Win::VK_SHIFT, false);
        EXPECT_EQ(w->GetBounds(), c.expected);
    }

    // The selection changes while the button is held: the drag has no start for the new window.
    w->SetBounds(100, 100, 47, 40);
    // The press records starting rectangles for the windows selected at that moment. other joins
    // later and has none, so the move is skipped for both windows, not just for the newcomer.
    Send(Frame::kLeftDown, {120, 120});
    Design().AddToSelection(E(other));
    Send(Frame::kMouseMove, {150, 150});
    Send(Frame::kLeftUp, {150, 150});
    EXPECT_EQ(w->GetBounds(), Rect(100, 146, 100, 139));
    EXPECT_EQ(other->GetBounds(), Rect(300, 319, 200, 219));
}

TEST_F(DesignMouse, EdgesSnapToGuidesWithinFivePixelsAndWindowsStayInTheirParent)
{
    // The first half depends on snapping, so the test stops here if the panel's setting is off.
    ASSERT_TRUE(Aid()->IsSnapToGuidesOn());
    Window* const w = Child(root, "w", 100, 100, 100, 20);
    Design().AddGuide(0, 300, false);
    struct Case {
        const char* name;
        int dx;
        int32_t left;
    };
    // The guide at 300; the left edge starts at 100 (the centre at 150 and the right edge at 199
    // stay out of its reach for these moves).
    for (const Case& c : {Case{"5 pixels short snaps", 195, 300}, Case{"6 pixels short stays", 194, 294},
                          Case{"5 pixels past snaps", 205, 300}}) {
        // The left edge starts at 100. A move by 195 brings it to 295, five short of the guide,
        // and it jumps to 300. By 194 it reaches 294 and stays there, and by 205 it overshoots to
        // 305 and is pulled back.
        SCOPED_TRACE(c.name);
        w->SetBounds(100, 100, 100, 20);
        Drag({110, 110}, {110 + c.dx, 110});
        EXPECT_EQ(w->GetBounds().x1, c.left);
    }

    // Switched off so that the guide at 300 cannot interfere with the limits tested next.
    Aid()->ToggleSnapToGuides();
    w->SetBounds(100, 100, 20, 20);
    // The drag asks for 490..509, but the window stops at 380..399 with its width unchanged.
    Drag({110, 110}, {500, 110});
    EXPECT_EQ(w->GetBounds().x2, 399) << "the right edge on the parent's last column";
    w->SetBounds(100, 100, 20, 20);
    Window* const panel = Child(root, "panel", 0, 0, 200, 150);
    Window* const inner = Child(panel, "inner", 10, 10, 20, 20);
    // Selects inner in place of w, which now lies beneath panel.
    Click({15, 15});
    ASSERT_EQ(Selection(), std::vector<Element*>{E(inner)});
    Drag({15, 15}, {400, 15});
    // inner now covers 180..199, which is why the presses below are made at x 185.
    EXPECT_EQ(inner->GetBounds().x2, 199);
    Hold(Win::VK_MENU, true);
    // Alt is down for the press, so this begins and ends a rubber band and leaves inner where it
    // is.
    Send(Frame::kLeftDown, {185, 15});
    Hold(Win::VK_MENU, false);
    Send(Frame::kLeftUp, {185, 15});
    // Alt on the press starts a band; Alt during the move lets the window leave its parent.
    Send(Frame::kLeftDown, {185, 15});
    Hold(Win::VK_MENU, true);
    Send(Frame::kMouseMove, {600, 15});
    Hold(Win::VK_MENU, false);
    Send(Frame::kLeftUp, {600, 15});
    EXPECT_EQ(inner->GetBounds().x2, 399) << "with Alt up to the frame's right edge";
}

TEST_F(DesignMouse, ADraggedGuideSnapsToASelectedWindowAndStaysInTheFrame)
{
    Window* const w = Child(root, "w", 100, 100, 50, 40);  // right edge 149
    Design().AddToSelection(E(w));
    Design().AddGuide(0, 300, false);
    // Shift matters for the press on the guide alone. Without it the press would drop the selected
    // window, and there would be no edge to snap to.
    Hold(Win::VK_SHIFT, true);
    Send(Frame::kLeftDown, {300, 50});
    Hold(Win::VK_SHIFT, false);
    Send(Frame::kMouseMove, {153, 50});
    EXPECT_EQ(Design().GetGuides(0).front(), 149) << "4 pixels from the right edge";
    // All three moves belong to one drag. The guide follows the mouse and not its last snapped
    // place, so it leaves 149 freely and is then held to the columns 0..399.
    Send(Frame::kMouseMove, {700, 50});
    EXPECT_EQ(Design().GetGuides(0).front(), 399);
    Send(Frame::kMouseMove, {-50, 50});
    EXPECT_EQ(Design().GetGuides(0).front(), 0);
    Send(Frame::kLeftUp, {-50, 50});
    EXPECT_EQ(Selection(), std::vector<Element*>{E(w)}) << "Shift kept the window selected";
}

TEST_F(DesignMouse, TheRubberBandSelectsSiblingsOrTopLevelWindowsButNeverTheMouseProxy)
{
    Window* const a = Child(root, "a", 10, 10, 30, 30);
    Window* const b = Child(root, "b", 60, 10, 30, 30);
    Child(root, "far", 300, 200, 30, 30);
    // Alt on the press is what starts a band instead of a drag. It can be released right away, as
    // the later moves go on with the band.
    Hold(Win::VK_MENU, true);
    Send(Frame::kLeftDown, {20, 20});  // on a, which has no children
    Hold(Win::VK_MENU, false);
    // The band spans 20..70 and touches a (10..39) and b (60..89) but not far at 300. The
    // selection already follows during the move, before the button is released.
    Send(Frame::kMouseMove, {70, 20});
    EXPECT_EQ(Selection(), (std::vector<Element*>{E(a), E(b)})) << "among a's siblings";
    EXPECT_TRUE(Design().IsRubberBandActive());
    Send(Frame::kLeftUp, {70, 20});
    EXPECT_FALSE(Design().IsRubberBandActive());

    // Started where no window is, over the frame's top-level windows: the root, never the hidden
    // proxy (save mode 4).
    root->SetBounds(0, 0, 300, 200);
    ASSERT_NE(Design().GetMouseProxyWindow(), nullptr);
    // Spread over the whole frame on purpose: the band crosses it, so it would be selected if it
    // were not left out.
    Design().GetMouseProxyWindow()->SetBounds(0, 0, 400, 300);
    Hold(Win::VK_MENU, true);
    // The root now ends at 299 and 199, so no window is under the press. The band back to 250, 150
    // then reaches into the root.
    Send(Frame::kLeftDown, {395, 295});
    Hold(Win::VK_MENU, false);
    Send(Frame::kMouseMove, {250, 150});
    EXPECT_EQ(Selection(), std::vector<Element*>{E(root)});
    Send(Frame::kLeftUp, {250, 150});

    Hold(Win::VK_MENU, true);
    Send(Frame::kLeftDown, {10, 10});
    Hold(Win::VK_MENU, false);
    Send(Frame::kMouseMove, {19, 10});
    // The band covers the columns 10..19, whose middle is 14.5. The label spans 3..26 around the
    // same middle, 24 columns for the 20 asked for, and starts two rows below the band.
    EXPECT_EQ(Design().RubberBandLabelRect(20), Rect(3, 26, 12, 24));
    Send(Frame::kLeftUp, {19, 10});
}

TEST_F(DesignMouse, CtrlClickDeselectsOrDragsOneWindowAndARightClickCancels)
{
    Window* const a = Child(root, "a", 10, 10, 30, 30);
    Window* const b = Child(root, "b", 60, 10, 30, 30);
    Click({20, 20});
    Hold(Win::VK_SHIFT, true);
    Click({70, 20});
    Hold(Win::VK_SHIFT, false);
    ASSERT_EQ(Selection(), (std::vector<Element*>{E(a), E(b)}));

    Hold(Win::VK_CONTROL, true);
    // Press and release at the same spot. Only the release can tell a click from a drag, so the
    // deselection depends on no move having come between.
    Click({20, 20});
    Hold(Win::VK_CONTROL, false);
    EXPECT_EQ(Selection(), std::vector<Element*>{E(b)}) << "Ctrl+click without moving deselects";

    Hold(Win::VK_SHIFT, true);
    // Adds a again, now behind b, which is why the last check of the selection expects the order
    // b, a.
    Click({20, 20});
    Hold(Win::VK_SHIFT, false);
    // Without snapping the move comes out as exactly 100 pixels and does not depend on the edges
    // of b.
    Aid()->GetSnapToGuidesParam().SetValue(false);
    Hold(Win::VK_CONTROL, true);
    Drag({20, 20}, {20, 120});
    Hold(Win::VK_CONTROL, false);
    EXPECT_EQ(a->GetBounds(), Rect(10, 39, 110, 139)) << "the Ctrl-clicked window moves alone";
    EXPECT_EQ(b->GetBounds(), Rect(60, 89, 10, 39));
    // The Ctrl drag moved the window, so it counts as no click and leaves a selected.
    EXPECT_EQ(Selection(), (std::vector<Element*>{E(b), E(a)}));

    // The type is not looked up here, so even an unknown name leaves a placement pending for the
    // right click to cancel.
    Design().BeginPlacement("No Such Type", "new", nullptr);
    Send(Frame::kRightDown, {5, 5});
    EXPECT_FALSE(Design().GetPendingCommand());
    EXPECT_TRUE(Selection().empty());
}

// The new window lands at the click: under the parent when the click lies on it, on its own
// (a top-level window of the frame, in frame coordinates) when it misses the parent or there is
// none; an extent that its type leaves unset gets one the developer can see.
TEST_F(DesignMouse, APendingWindowIsPlacedAtTheClickUnderItsParentOrStaysPending)
{
    Window* const panel = Child(root, "panel", 50, 40, 200, 150);
    // Two types of their own (the factory takes one name a class).
    struct SizedWindow : Window {
        using Window::Window;
    };
    struct SizelessWindow : Window {
        using Window::Window;
    };
    struct LineWindow : Window {
        using Window::Window;
    };
    canvas->GetWindowFactory().RegisterWindowType(
        "Test Window",
        [](UI::Frame* f, Element* parent, String& name) -> Element* {
            // The parent may be null, and the window is then created as a top-level window of the
            // frame.
            auto* const window = new SizedWindow(f, parent != nullptr ? parent->GetWindow() : nullptr, name);
            // Only the size matters, as the placement replaces the position by that of the click.
            window->SetBounds(0, 0, 30, 20);
            return window->GetDesignInterface();
        },
        typeid(SizedWindow));
    canvas->GetWindowFactory().RegisterWindowType(
        "Sizeless Window",
        [](UI::Frame* f, Element* parent, String& name) -> Element* {
            return (new SizelessWindow(f, parent != nullptr ? parent->GetWindow() : nullptr, name))
                ->GetDesignInterface();
        },
        typeid(SizelessWindow));
    canvas->GetWindowFactory().RegisterWindowType(
        "Empty Text",
        [](UI::Frame* f, Element* parent, String& name) -> Element* {
            auto* const window = new LineWindow(f, parent != nullptr ? parent->GetWindow() : nullptr, name);
            // A width of 1 counts as unset and is replaced by the default, while the height of 14
            // is kept: placed at y 30, the window ends at 43.
            window->SetBounds(0, 0, 1, 14);
            return window->GetDesignInterface();
        },
        typeid(LineWindow));
    int ended = 0;
    Trackable tracker;
    Aid()->NewWindowPlacementEnded.Connect(tracker, [&] { ++ended; });

    struct Case {
        const char* what;
        const char* type;
        Window* parent;
        // Given in frame coordinates, whereas the expected rectangle is relative to the expected
        // parent.
        Point click;
        Window* expectedParent;
        Rect expected;
    };
    // Panel covers 50..249 by 40..189 in the frame. A click at 100, 90 is therefore 50, 50 inside
    // it. A click on its last pixel is 199, 149, and the 30 x 20 window is pushed back to 170..199
    // by 130..149 to fit. A click at 300, 250 misses it, so the window belongs to the frame.
    const Case cases[] = {
        {"at the click, relative to the parent", "Test Window", panel, {100, 90}, panel, Rect(50, 79, 50, 69)},
        {"without a parent, in frame coordinates", "Test Window", nullptr, {20, 30}, nullptr, Rect(20, 49, 30, 49)},
        {"a click beside the parent places it there",
         "Test Window",
         panel,
         {300, 250},
         nullptr,
         Rect(300, 329, 250, 269)},
        {"a click on the parent's last pixel", "Test Window", panel, {249, 189}, panel, Rect(170, 199, 130, 149)},
        {"a type without a size gets one",
         "Sizeless Window",
         panel,
         {60, 50},
         panel,
         Rect(10, 10 + Design::kNewWindowWidth - 1, 10, 10 + Design::kNewWindowHeight - 1)},
        {"one unset extent",
         "Empty Text",
         nullptr,
         {20, 30},
         nullptr,
         Rect(20, 20 + Design::kNewWindowWidth - 1, 30, 43)},
        {"and stays inside the frame",
         "Sizeless Window",
         nullptr,
         {390, 290},
         nullptr,
         Rect(400 - Design::kNewWindowWidth, 399, 300 - Design::kNewWindowHeight, 299)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = ended;
        Design().BeginPlacement(c.type, "made", c.parent != nullptr ? E(c.parent) : nullptr);
        Click(c.click);
        ASSERT_EQ(Selection().size(), 1u);
        // A placed window becomes the whole selection, which is how the test gets hold of it.
        Window* const made = Selection().front()->GetWindow();
        EXPECT_EQ(made->GetName(), String("made"));
        EXPECT_EQ(made->GetParent(), c.expectedParent);
        EXPECT_EQ(made->GetBounds(), c.expected);
        // The signal must come exactly once for each placement, so it is compared with the count
        // taken before this one.
        EXPECT_EQ(ended, before + 1);
        EXPECT_FALSE(Design().GetPendingCommand());
        Design().ClearSelection();
        // Removed before the next row, so it neither lies under the next click nor takes part in
        // its placement.
        delete made;
    }

    // The factory has no such type, so the click creates nothing. The command stays pending and
    // the end signal does not fire.
    Design().BeginPlacement("No Such Type", "lost", E(panel));
    const int before = ended;
    Click({100, 90});
    EXPECT_EQ(Design().GetPendingCommand(), std::optional<int>(Design::kPlaceNewWindow));
    EXPECT_EQ(ended, before);
}

TEST_F(DesignMouse, DoubleClicksAddGuidesThatTheDesignAidNames)
{
    DoubleClick({30, 40});
    Hold(Win::VK_SHIFT, true);
    // A double click places a vertical guide at its x. Shift keeps the first guide selected, so
    // the panel counts two.
    DoubleClick({80, 90});
    Hold(Win::VK_SHIFT, false);
    EXPECT_EQ(Design().GetGuides(0), (std::vector<int32_t>{30, 80}));
    EXPECT_EQ(Aid()->GetNameText()->GetText(), String("2 vertical guides selected"));
    // Vertical guides have an x and no y, so just the first edit is open for input. It shows 30,
    // the lower of the two positions.
    EXPECT_TRUE(Aid()->GetGeometryEdits()[0]->IsEnabled());
    EXPECT_FALSE(Aid()->GetGeometryEdits()[1]->IsEnabled());
    EXPECT_EQ(Aid()->GetGeometryEdits()[0]->GetText(), String("30"));

    // Without Shift the new guide at x 120 replaces the selected ones, so 30 and 80 no longer
    // count.
    DoubleClick({120, 130});
    Hold(Win::VK_SHIFT, true);
    // Alt turns the guide horizontal, so it is placed at the y of the click, 150. With Shift the
    // vertical guide at 120 stays selected, and one guide of each direction opens both edits.
    Hold(Win::VK_MENU, true);
    DoubleClick({140, 150});
    Hold(Win::VK_MENU, false);
    Hold(Win::VK_SHIFT, false);
    EXPECT_EQ(Design().GetGuides(1), std::vector<int32_t>{150});
    EXPECT_EQ(Aid()->GetNameText()->GetText(), String("2 guides selected"));
    EXPECT_TRUE(Aid()->GetGeometryEdits()[0]->IsEnabled());
    EXPECT_TRUE(Aid()->GetGeometryEdits()[1]->IsEnabled());
}

}  // namespace
