/*
 * Drives mouse, key and paint events through a frame and checks which windows hear them, in which
 * order and in whose coordinates. The scene's windows write to one shared log, so the text lines
 * show the path of an event: hit testing or capture picks the first window, a refusal passes it on
 * to the parent, and the returned bool says whether it was taken. Tests set up flags and actions
 * first, clear the log, send one event and compare. A table of cases repeats this with windows
 * that are deleted in the middle of a walk.
 */
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Window.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/Cursor.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"

namespace {

using UI::Frame;
using UI::Point;
using UI::Window;

// Logs every mouse and key event (and its paints) with its point, takes the kinds it is told to
// take, and runs the action set for an event once, after logging it; the action may delete the
// window.
class InputWindow : public Window {
public:
    // The log is borrowed, not owned: windows given the same pointer write into one list, which is
    // what makes the order between windows visible. It has to outlive the last event sent to the
    // window.
    InputWindow(Frame* frame, Window* parent, const String& name, std::vector<std::string>* log)
        : Window(frame, parent, name), log_(log)
    {
    }

    // The one answer this window gives to each mouse button, move, wheel and key event. Enter,
    // leave and paint run through Log as well but drop the answer.
    bool takes = false;
    // The frame's input source as it stood during each logged call, one entry per log line of this
    // window.
    std::vector<uint32_t> sources;

    bool OnLeftDown(const Point& p, uint32_t) override { return Log("down", p); }
    bool OnLeftUp(const Point& p, uint32_t) override { return Log("up", p); }
    bool OnRightDown(const Point& p, uint32_t) override { return Log("rdown", p); }
    bool OnMouseMove(const Point& p, uint32_t) override { return Log("move", p); }
    bool OnMouseWheel(const Point& p, float, float dy, uint32_t) override
    {
        // The wheel distance becomes part of the event name, cut to an integer: 120.0f gives
        // "wheel120". An action for it would need that full name as its key.
        return Log("wheel" + std::to_string(static_cast<int>(dy)), p);
    }
    void MouseEnter(const Point& p, uint32_t) override { Log("enter", p); }
    void MouseLeave(const Point& p, uint32_t) override { Log("leave", p); }
    bool OnKeyDown(uint32_t key, uint32_t, bool) override { return Log("key" + std::to_string(key), Point()); }
    bool OnKeyUp(uint32_t key, uint32_t) override { return Log("keyup" + std::to_string(key), Point()); }
    void Paint(UI::DrawContext& dc) override
    {
        // The paint action may delete this window, so a WindowRef is taken before Log runs and
        // asked afterwards. Calling Window::Paint without that test would run on a freed object.
        const UI::WindowRef self(this);
        Log("paint", Point());
        if (self)
            Window::Paint(dc);
    }

    // Keyed by the event name without window name or point, such as "down", "leave" or "key27". An
    // entry is used up by the first matching event.
    std::map<std::string, std::function<void()>> actions;

private:
    // Records first and acts second, so the line is in the log even when the action deletes the
    // window. After the action has run no member may be touched, since this may be gone.
    bool Log(const std::string& what, const Point& p)
    {
        sources.push_back(GetFrame()->GetInputSource());
        log_->push_back(std::string(GetName().CString()) + " " + what + " " + std::to_string(p.x) + "," +
                        std::to_string(p.y));
        // Copied to a local because the return below happens after the action, when the member may
        // no longer exist.
        const bool taken = takes;
        if (const auto found = actions.find(what); found != actions.end()) {
            // Once only, and out of the map first: deleting the window takes the map with it.
            const std::function<void()> action = std::move(found->second);
            actions.erase(found);
            action();
        }
        return taken;
    }
    std::vector<std::string>* log_;
};

using Log = std::vector<std::string>;

// outer (10,10 200x150) holds inner (20,30 50x40); a second top-level window "side" lies to the
// right.
struct InputScene {
    TestSupport::FrameOnCanvas f;
    Log log;
    // With these bounds inner starts at (30,40) in frame coordinates, 10+20 and 10+30. A point
    // (35,45) is therefore 5,5 in inner and 25,35 in outer, and (300,50) is 50,40 in side. The
    // expected log lines below follow from these sums.
    InputWindow* outer = new InputWindow(&f.frame, nullptr, "outer", &log);
    InputWindow* inner = new InputWindow(&f.frame, outer, "inner", &log);
    InputWindow* side = new InputWindow(&f.frame, nullptr, "side", &log);

    InputScene()
    {
        outer->SetBounds(10, 10, 200, 150);
        inner->SetBounds(20, 30, 50, 40);
        side->SetBounds(250, 10, 100, 100);
        // The platform input state is shared by the whole process, so it is reset before and after
        // each scene to keep one test from leaking into the next.
        Win::ResetInputState();
    }
    ~InputScene() { Win::ResetInputState(); }
    InputScene(const InputScene&) = delete;
    InputScene& operator=(const InputScene&) = delete;

    // Takes the point in frame coordinates and returns what the frame reports as handled. Only a
    // wheel event carries a distance, 120 vertically; other kinds pass zero for both axes.
    bool Mouse(uint32_t kind, Point p, uint32_t modifiers = 0)
    {
        return f.frame.HandleMouseEvent(kind, p, modifiers, 0.0f, kind == Frame::kMouseWheel ? 120.0f : 0.0f);
    }
    bool Key(uint32_t key) { return f.frame.HandleKey(Frame::kKeyDown, key, 0, 0, false); }
    // Marks the whole frame dirty first, because a paint covers only what is dirty. The constant
    // true lets it stand as a step in the table of cases, where a bool is expected.
    bool PaintAll()
    {
        f.frame.InvalidateRect(nullptr, f.frame.GetRect(), false);
        f.frame.Paint(true);
        return true;
    }
};

// The scene is a base class, so tests use its members directly, and GoogleTest builds a new
// fixture for each test: windows, flags and log start fresh.
struct FrameInput : ::testing::Test, InputScene {};

TEST_F(FrameInput, AClickReachesTheDeepestWindowAndBubblesWhenRefused)
{
    inner->takes = false;
    outer->takes = true;
    EXPECT_TRUE(Mouse(Frame::kLeftDown, Point(35, 45)));
    EXPECT_EQ(log, (Log{"inner down 5,5", "outer down 25,35"}));
    // The source is set to mouse input while the handler runs and is back to none once
    // HandleMouseEvent has returned.
    EXPECT_EQ(inner->sources, (std::vector<uint32_t>{Frame::kMouseInput}));
    EXPECT_EQ(f.frame.GetInputSource(), Frame::kNoInput);

    // A disabled or hidden window is not hit: its parent gets the event.
    log.clear();
    inner->SetEnabled(false);
    EXPECT_TRUE(Mouse(Frame::kLeftDown, Point(35, 45)));
    EXPECT_EQ(log, (Log{"outer down 25,35"}));

    log.clear();
    outer->takes = false;
    // The point lies in side, which refuses. Being top-level it has no parent to pass the event
    // to, so the result is false after a single log line.
    EXPECT_FALSE(Mouse(Frame::kMouseWheel, Point(300, 50)));
    EXPECT_EQ(log, (Log{"side wheel120 50,40"}));
    // Outside every window nobody hears of it.
    log.clear();
    // outer ends at (209,159) and side at (349,109), so (390,290) hits neither.
    EXPECT_FALSE(Mouse(Frame::kLeftDown, Point(390, 290)));
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameInput, BlockedOrDetachedInputIsFalseAndChangesNothing)
{
    // inner would take a click and wants hover moves, and the mouse counts as inside. An event
    // that slipped through would thus show in the result, the log, the hover set or the capture.
    inner->takes = true;
    inner->SetWantsHoverMoves(true);
    f.frame.GetInput().SetMouseInside(true);
    f.frame.BlockInput();
    EXPECT_FALSE(Mouse(Frame::kLeftDown, Point(35, 45)));
    EXPECT_FALSE(Mouse(Frame::kMouseMove, Point(35, 45)));
    EXPECT_FALSE(f.frame.HandleKey(Frame::kKeyDown, 'A', 'A', 0, false));
    // Blocking is undone before input is disabled, so that each of the two switches is shown to
    // stop events by itself.
    f.frame.UnblockInput();
    f.frame.SetInputEnabled(false);
    EXPECT_FALSE(Mouse(Frame::kLeftDown, Point(35, 45)));
    f.frame.SetInputEnabled(true);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(f.frame.GetInput().GetMouseOverSet().empty());
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);

    // With no host attached the frame refuses input although it is enabled and not blocked.
    f.frame.AttachHost(nullptr, nullptr);
    EXPECT_FALSE(Mouse(Frame::kLeftDown, Point(35, 45)));
    EXPECT_FALSE(f.frame.HandleKey(Frame::kKeyDown, 'A', 'A', 0, false));
    EXPECT_TRUE(log.empty());
    // A null window takes nothing.
    EXPECT_FALSE(f.frame.DispatchMouseEvent(Frame::kLeftDown, nullptr, Point(), 0, 0, 0));
    EXPECT_FALSE(f.frame.DispatchKeyEvent(Frame::kKeyDown, nullptr, 'A', 'A', 0, false));
}

TEST_F(FrameInput, TheCaptureWindowGetsEveryEventEvenOutsideIt)
{
    f.frame.SetMouseCapture(inner);
    side->takes = true;
    // The click lies over side, which would take it, but the capture holder is asked instead and
    // refuses. The event is then lost: it goes neither to side nor up to outer. Coordinates may
    // leave the window: 300-30 and 50-40 give 270,10.
    EXPECT_FALSE(Mouse(Frame::kLeftDown, Point(300, 50)));
    // Without buttons a move reaches the capture window too, which decides the cursor.
    EXPECT_TRUE(Mouse(Frame::kMouseMove, Point(5, 5)));
    EXPECT_EQ(log, (Log{"inner down 270,10", "inner move -25,-35"}));

    // Taking the capture away sends the holder a left-up at (0, 0).
    log.clear();
    f.frame.SetMouseCapture(side);
    EXPECT_EQ(log, (Log{"inner up 0,0"}));
    // inner lost the capture one step earlier, so its late release must leave the new holder
    // alone. A release counts only when it comes from the current holder.
    f.frame.ReleaseMouseCapture(inner);
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), side);
    f.frame.ReleaseMouseCapture(side);
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
}

TEST_F(FrameInput, AMoveWithoutButtonsReachesOnlyHoverWindows)
{
    // outer would take the move but has not asked for hover moves, so it stays silent, even after
    // inner has refused the same move.
    outer->takes = true;
    EXPECT_FALSE(Mouse(Frame::kMouseMove, Point(35, 45)));
    EXPECT_TRUE(log.empty());
    inner->SetWantsHoverMoves(true);
    EXPECT_FALSE(Mouse(Frame::kMouseMove, Point(35, 45)));
    EXPECT_EQ(log, (Log{"inner move 5,5"}));
    // With a button down every window under the point is asked.
    log.clear();
    EXPECT_TRUE(Mouse(Frame::kMouseMove, Point(35, 45), Frame::kLeftButton));
    EXPECT_EQ(log, (Log{"inner move 5,5", "outer move 25,35"}));
}

TEST_F(FrameInput, HoverWindowsAreEnteredAndLeft)
{
    outer->SetWantsHoverMoves(true);
    inner->SetWantsHoverMoves(true);
    // Without the mouse inside the host window no hover set is kept.
    Mouse(Frame::kMouseMove, Point(35, 45));
    EXPECT_TRUE(f.frame.GetInput().GetMouseOverSet().empty());
    log.clear();

    f.frame.GetInput().SetMouseInside(true);
    Mouse(Frame::kMouseMove, Point(35, 45));
    EXPECT_EQ(f.frame.GetInput().GetMouseOverSet().size(), 2u);
    // Guards the log before it is searched. Each window must be entered once with its own
    // coordinates; the counts leave open which of the two hears it first.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "inner enter 5,5"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "outer enter 25,35"), 1);

    log.clear();
    Mouse(Frame::kMouseMove, Point(15, 15));
    // Leave comes before anything else the move causes, and its point may lie outside the window:
    // (15,15) is 15-30 and 15-40 for inner. outer still contains the point and stays in the set.
    EXPECT_EQ(log[0], "inner leave -15,-25");
    EXPECT_EQ(f.frame.GetInput().GetMouseOverSet(), (std::set<Window*>{outer}));

    // The mouse leaving the host window takes the set away, though no event came since.
    log.clear();
    // The point is still inside outer and the mouse still counts as inside, so it is the last
    // argument alone that empties the set here.
    f.frame.UpdateMouseOver(Point(15, 15), 0, true);
    EXPECT_EQ(log, (Log{"outer leave 5,5"}));
    EXPECT_TRUE(f.frame.GetInput().GetMouseOverSet().empty());
}

TEST_F(FrameInput, ADestroyedWindowLeavesTheHoverSet)
{
    outer->SetWantsHoverMoves(true);
    inner->SetWantsHoverMoves(true);
    f.frame.GetInput().SetMouseInside(true);
    Mouse(Frame::kMouseMove, Point(35, 45));
    ASSERT_EQ(f.frame.GetInput().GetMouseOverSet(), (std::set<Window*>{outer, inner}));

    // Deleting a window has to take it out of the hover set at once. Otherwise the next move would
    // send a leave to a dangling pointer.
    delete inner;
    EXPECT_EQ(f.frame.GetInput().GetMouseOverSet(), (std::set<Window*>{outer}));
    // Only the window that is left hears that the mouse went.
    log.clear();
    Mouse(Frame::kMouseMove, Point(300, 50));
    EXPECT_EQ(log, (Log{"outer leave 290,40"}));
    EXPECT_TRUE(f.frame.GetInput().GetMouseOverSet().empty());
}

// A window deleted from inside a handler, a paint or a leave never hears of anything again: the
// walk that called it ends or goes on without it, and what follows goes where it would have gone
// had the window never been there. (Under AddressSanitizer a touch of the freed window fails.)
TEST(FrameSelfDeletingWindows, TheWalkGoesOnWithoutTheWindowAndSoDoesWhatFollows)
{
    using Step = std::function<bool(InputScene&)>;
    // One row of the table: arm prepares the scene, act sends the event during which a window
    // dies, and next sends another to show what is left. Each of the two events has its own
    // expected result and log.
    struct Case {
        const char* name;
        Step arm;
        Step act;
        bool handled;
        Log log;
        Step next;
        bool nextHandled;
        Log nextLog;
    };
    // Gives inner a hand cursor, the capture, and an action that deletes it on its first move.
    // outer takes events so that the click sent afterwards, which lands on outer, counts as
    // handled.
    const auto captureDeletingItselfOnMove = [](InputScene& s) {
        s.inner->SetCursorShapeProperty("Cursor", UI::Cursor::Hand);
        s.f.frame.SetMouseCapture(s.inner);
        s.inner->takes = true;
        s.inner->actions["move"] = [&s] { delete s.inner; };
        s.outer->takes = true;
        return true;
    };
    // No capture is left: the click where the window was goes to its parent.
    const Step clickWhereInnerWas = [](InputScene& s) { return s.Mouse(Frame::kLeftDown, Point(35, 45)); };
    const Case cases[] = {
        {"a capture window deletes itself on a move without a button",
         captureDeletingItselfOnMove,
         [](InputScene& s) { return s.Mouse(Frame::kMouseMove, Point(35, 45)); },
         true,
         {"inner move 5,5"},
         clickWhereInnerWas,
         true,
         {"outer down 25,35"}},
        {"a capture window deletes itself on a move with the left button held",
         captureDeletingItselfOnMove,
         [](InputScene& s) { return s.Mouse(Frame::kMouseMove, Point(300, 200), Frame::kLeftButton); },
         true,
         {"inner move 270,160"},
         clickWhereInnerWas,
         true,
         {"outer down 25,35"}},
        {"a hover window's leave deletes the window being dispatched to",
         [](InputScene& s) {
             // Only inner wants hover moves, so the first move puts it alone into the set. Its
             // leave then deletes outer, the window under (15,15) to which the same move would
             // have gone next.
             s.inner->SetWantsHoverMoves(true);
             s.f.frame.GetInput().SetMouseInside(true);
             s.Mouse(Frame::kMouseMove, Point(35, 45));
             s.log.clear();
             s.inner->actions["leave"] = [&s] { delete s.outer; };
             return true;
         },
         [](InputScene& s) { return s.Mouse(Frame::kMouseMove, Point(15, 15)); },
         false,
         {"inner leave -15,-25"},
         [](InputScene& s) {
             // The held button makes the move ask every window under the point. It must find none
             // and return false, or the || would skip the click and the line from side would be
             // absent.
             s.side->takes = true;
             return s.Mouse(Frame::kMouseMove, Point(35, 45), Frame::kLeftButton) ||
                    s.Mouse(Frame::kLeftDown, Point(300, 50));
         },
         true,
         {"side down 50,40"}},
        {"the focused window deletes itself on a key it does not take",
         [](InputScene& s) {
             // inner dies while refusing the key, yet outer is still asked: the walk needs to know
             // the parent without reading it from the deleted window.
             s.f.frame.SetFocusWindow(s.inner);
             s.inner->actions["key27"] = [&s] { delete s.inner; };
             s.outer->takes = true;
             return true;
         },
         [](InputScene& s) { return s.Key(27); },
         true,
         {"inner key27 0,0", "outer key27 0,0"},
         // Nothing is focused any more.
         [](InputScene& s) { return s.Key(27); },
         false,
         {}},
        {"a top-level window's paint deletes a later top-level window",
         [](InputScene& s) {
             // side would be painted after outer and inner. It is deleted during the first of
             // these paints, so a walk over a plain copy of the window list would reach a freed
             // pointer.
             s.outer->actions["paint"] = [&s] { delete s.side; };
             return true;
         },
         [](InputScene& s) { return s.PaintAll(); },
         true,
         {"outer paint 0,0", "inner paint 0,0"},
         [](InputScene& s) {
             s.PaintAll();
             return s.Mouse(Frame::kLeftDown, Point(300, 50));
         },
         false,
         {"outer paint 0,0", "inner paint 0,0"}},
        {"a refused click deletes the top-level window below the point",
         [](InputScene& s) {
             // This window covers (35,45) behind outer and would take the click if the walk came
             // to it. It is deleted while inner handles the event, so the refusals of inner and
             // outer must end the matter.
             auto* below = new InputWindow(&s.f.frame, nullptr, "below", &s.log);
             below->SetBounds(0, 0, 100, 100);
             below->takes = true;
             Window::SendToBack(below);
             s.inner->actions["down"] = [below] { delete below; };
             return true;
         },
         clickWhereInnerWas,
         false,
         {"inner down 5,5", "outer down 25,35"},
         clickWhereInnerWas,
         false,
         {"inner down 5,5", "outer down 25,35"}},
        {"a refused click deletes an earlier sibling under the point",
         [](InputScene& s) {
             // In outer the sibling spans (15,25) to (74,74), which includes the click at 25,35.
             // Sent to the back, it lies under inner and would be a candidate once inner has
             // refused.
             auto* sibling = new InputWindow(&s.f.frame, s.outer, "sibling", &s.log);
             sibling->SetBounds(15, 25, 60, 50);
             sibling->takes = true;
             Window::SendToBack(sibling);
             s.inner->actions["down"] = [sibling] { delete sibling; };
             return true;
         },
         clickWhereInnerWas,
         false,
         {"inner down 5,5", "outer down 25,35"},
         clickWhereInnerWas,
         false,
         {"inner down 5,5", "outer down 25,35"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own scene, since its windows are gone afterwards. The cross cursor set
        // next is one that no window here asks for.
        InputScene s;
        UI::Cursor::SetSystemCursor(UI::Cursor(UI::Cursor::Cross));
        c.arm(s);
        s.log.clear();
        EXPECT_EQ(c.act(s), c.handled);
        EXPECT_EQ(s.log, c.log);
        // Whatever died, the frame may hold no trace of it: no capture, no focus, no hover entry,
        // and the input source is back to none although a handler's window vanished.
        EXPECT_EQ(s.f.frame.GetInput().GetCaptureWindow(), nullptr);
        EXPECT_EQ(s.f.frame.GetFocus().GetFocusWindow(), nullptr);
        EXPECT_TRUE(s.f.frame.GetInput().GetMouseOverSet().empty());
        EXPECT_EQ(s.f.frame.GetInputSource(), Frame::kNoInput);
        s.log.clear();
        EXPECT_EQ(c.next(s), c.nextHandled);
        EXPECT_EQ(s.log, c.nextLog);
    }
    // A cursor window that went leaves the arrow.
    InputScene s;
    // The move runs once more outside the table to look at the cursor. inner's hand must not be
    // set after inner has gone, and the cross must not stay either.
    captureDeletingItselfOnMove(s);
    UI::Cursor::SetSystemCursor(UI::Cursor(UI::Cursor::Cross));
    s.Mouse(Frame::kMouseMove, Point(35, 45));
    EXPECT_EQ(UI::Cursor::GetSystemCursor().GetShape(), UI::Cursor::Arrow);
}

TEST_F(FrameInput, AForwardingTargetGetsTheEventFirstInItsOwnCoordinates)
{
    // (15,15) lies in outer but not in inner. Forwarded to side it becomes 15-250 and 15-10, so
    // -235,5. When side refuses, outer handles the event itself with 5,5.
    outer->SetMouseForwarding(true, side);
    side->takes = true;
    EXPECT_TRUE(Mouse(Frame::kLeftDown, Point(15, 15)));
    EXPECT_EQ(log, (Log{"side down -235,5"}));
    log.clear();
    side->takes = false;
    outer->takes = true;
    EXPECT_TRUE(Mouse(Frame::kLeftDown, Point(15, 15)));
    EXPECT_EQ(log, (Log{"side down -235,5", "outer down 5,5"}));
    // Keys are forwarded the same way.
    log.clear();
    EXPECT_TRUE(f.frame.DispatchKeyEvent(Frame::kKeyUp, outer, 'B', 'B', 0, false));
    EXPECT_EQ(log, (Log{"side keyup66 0,0", "outer keyup66 0,0"}));

    // A forwarding cycle ends instead of recursing for ever.
    log.clear();
    side->SetMouseForwarding(true, outer);
    outer->takes = false;
    // Both windows refuse, so nothing stops the event early and only the handling of the cycle can
    // end it. How often each window is asked is left open.
    EXPECT_FALSE(f.frame.DispatchMouseEvent(Frame::kLeftUp, outer, Point(0, 0), 0, 0, 0));
    EXPECT_FALSE(log.empty());
}

TEST_F(FrameInput, MovesAndCursorRefreshesSetTheCursor)
{
    inner->SetCursorShapeProperty("Cursor", UI::Cursor::Hand);
    ASSERT_TRUE(inner->HasOwnCursor());
    UI::Cursor::SetSystemCursor(UI::Cursor(UI::Cursor::Cross));
    // inner gets no move event, as it wants no hover moves. The move counts as handled just
    // because a window with its own cursor lies under the point.
    EXPECT_TRUE(Mouse(Frame::kMouseMove, Point(35, 45)));
    EXPECT_EQ(UI::Cursor::GetSystemCursor().GetShape(), UI::Cursor::Hand);
    // Outside the window the arrow comes back; a move that found no cursor window is not handled.
    EXPECT_FALSE(Mouse(Frame::kMouseMove, Point(15, 15)));
    EXPECT_EQ(UI::Cursor::GetSystemCursor().GetShape(), UI::Cursor::Arrow);

    // A cursor refresh reaches no window but sets the cursor (of the capture window, when one
    // holds the capture).
    UI::Cursor::SetSystemCursor(UI::Cursor(UI::Cursor::Cross));
    inner->takes = true;
    // The point is over inner and its hand cursor, but without a capture a refresh does not look
    // there: the arrow is set and the result is false.
    EXPECT_FALSE(Mouse(Frame::kCursorRefresh, Point(35, 45)));
    EXPECT_EQ(UI::Cursor::GetSystemCursor().GetShape(), UI::Cursor::Arrow);
    f.frame.SetMouseCapture(inner);
    EXPECT_TRUE(Mouse(Frame::kCursorRefresh, Point(300, 200)));
    EXPECT_EQ(UI::Cursor::GetSystemCursor().GetShape(), UI::Cursor::Hand);
    EXPECT_TRUE(log.empty());
    f.frame.ReleaseMouseCapture(inner);
}

TEST_F(FrameInput, KeysGoToTheRootThenBubbleFromTheFocusedWindow)
{
    // A second frame with its own canvas. It dies at the end of this test, before the scene's
    // frame and canvas do.
    TestSupport::FrameOnCanvas other;
    InputWindow* root = new InputWindow(&f.frame, nullptr, "root", &log);
    f.frame.SetRootWindow(root);
    InputWindow* child = new InputWindow(&f.frame, root, "child", &log);
    InputWindow* leaf = new InputWindow(&f.frame, child, "leaf", &log);
    f.frame.SetFocusWindow(leaf);
    child->takes = true;
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, 'A', 'A', 0, false));
    // root is asked ahead of the focused leaf, then the key climbs from leaf to child, which takes
    // it. The 65 in the log is the key code of 'A'.
    EXPECT_EQ(log, (Log{"root key65 0,0", "leaf key65 0,0", "child key65 0,0"}));
    EXPECT_EQ(leaf->sources, (std::vector<uint32_t>{Frame::kKeyInput}));
    EXPECT_EQ(f.frame.GetInputSource(), Frame::kNoInput);

    // Untaken keys go to the canvas's key frame; the root is not asked twice.
    log.clear();
    child->takes = false;
    EXPECT_FALSE(f.frame.HandleKey(Frame::kKeyUp, 'A', 'A', 0, false));
    EXPECT_EQ(log, (Log{"root keyup65 0,0", "leaf keyup65 0,0", "child keyup65 0,0"}));

    log.clear();
    InputWindow* elsewhere = new InputWindow(&other.frame, nullptr, "elsewhere", &log);
    other.frame.SetRootWindow(elsewhere);
    elsewhere->takes = true;
    f.canvas.SetKeyFrame(&other.frame);
    // The key frame is on another canvas here; only the pointer matters.
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, 'C', 'C', 0, false));
    EXPECT_EQ(log.back(), "elsewhere key67 0,0");
    // Taken back because other is destroyed when this test ends, while f.canvas lives on and would
    // keep a pointer to a dead frame.
    f.canvas.SetKeyFrame(nullptr);
}

TEST_F(FrameInput, TabIsAlwaysTakenAndDesignModeTogglesOnKeyDownOnly)
{
    std::vector<bool> tabs;
    TestSupport::CallLog unused;
    Trackable owner;
    // Collects the shift flag of each Tab signal. No window has the focus, so the key counts as
    // taken even though nobody in the frame could react to it.
    f.frame.GetFocus().GetTabSignal().Connect(owner, [&](bool shift) { tabs.push_back(shift); });
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, Frame::kTabKey, 9, 0, false));
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, Frame::kTabKey, 9, Frame::kShift, false));
    EXPECT_EQ(tabs, (std::vector<bool>{false, true}));
    EXPECT_FALSE(f.frame.HandleKey(Frame::kKeyUp, Frame::kTabKey, 9, 0, false));

    // The modifiers passed to HandleKey hold Ctrl and Shift only. Alt is read from the platform
    // key state, which is why it is set here and cleared again further down.
    for (int key : {Win::VK_CONTROL, Win::VK_SHIFT, Win::VK_MENU})
        Win::SetKeyDown(key, true);
    EXPECT_FALSE(f.canvas.IsDesignMode());
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, 'D', 'D', Frame::kCtrl | Frame::kShift, false));
    EXPECT_TRUE(f.canvas.IsDesignMode());
    EXPECT_FALSE(f.frame.HandleKey(Frame::kKeyUp, 'D', 'D', Frame::kCtrl | Frame::kShift, false));
    EXPECT_TRUE(f.canvas.IsDesignMode());
    // The character is a lower-case 'd' this time, yet design mode goes off again: the key code
    // decides, not the character.
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, 'D', 'd', Frame::kCtrl | Frame::kShift, false));
    EXPECT_FALSE(f.canvas.IsDesignMode());
    // Without Alt it is an ordinary key.
    Win::SetKeyDown(Win::VK_MENU, false);
    EXPECT_FALSE(f.frame.HandleKey(Frame::kKeyDown, 'D', 'D', Frame::kCtrl | Frame::kShift, false));
    EXPECT_FALSE(f.canvas.IsDesignMode());
}

}  // namespace
