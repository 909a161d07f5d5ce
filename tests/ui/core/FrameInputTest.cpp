#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Window.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/Cursor.h"

namespace {

using UI::Frame;
using UI::Point;
using UI::Window;

// Logs every mouse and key event with its point, and takes the kinds it is told to take.
class InputWindow : public Window {
public:
    InputWindow(Frame* frame, Window* parent, const String& name, std::vector<std::string>* log)
        : Window(frame, parent, name), log_(log)
    {
    }

    bool takes = false;
    std::vector<uint32_t> sources;

    bool OnLeftDown(const Point& p, uint32_t) override { return Log("down", p); }
    bool OnLeftUp(const Point& p, uint32_t) override { return Log("up", p); }
    bool OnRightDown(const Point& p, uint32_t) override { return Log("rdown", p); }
    bool OnMouseMove(const Point& p, uint32_t) override { return Log("move", p); }
    bool OnMouseWheel(const Point& p, float, float dy, uint32_t) override
    {
        return Log("wheel" + std::to_string(static_cast<int>(dy)), p);
    }
    void MouseEnter(const Point& p, uint32_t) override { Log("enter", p); }
    void MouseLeave(const Point& p, uint32_t) override { Log("leave", p); }
    bool OnKeyDown(uint32_t key, uint32_t, bool) override { return Log("key" + std::to_string(key), Point()); }
    bool OnKeyUp(uint32_t key, uint32_t) override { return Log("keyup" + std::to_string(key), Point()); }

private:
    bool Log(const std::string& what, const Point& p)
    {
        sources.push_back(GetFrame()->GetInputSource());
        log_->push_back(std::string(GetName().CString()) + " " + what + " " + std::to_string(p.x) + "," +
                        std::to_string(p.y));
        return takes;
    }
    std::vector<std::string>* log_;
};

using Log = std::vector<std::string>;

// outer (10,10 200x150) holds inner (20,30 50x40); a second top-level window "side" lies to the
// right.
struct FrameInput : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Log log;
    InputWindow* outer = new InputWindow(&f.frame, nullptr, "outer", &log);
    InputWindow* inner = new InputWindow(&f.frame, outer, "inner", &log);
    InputWindow* side = new InputWindow(&f.frame, nullptr, "side", &log);

    FrameInput()
    {
        outer->SetBounds(10, 10, 200, 150);
        inner->SetBounds(20, 30, 50, 40);
        side->SetBounds(250, 10, 100, 100);
        Win::ResetInputState();
    }
    ~FrameInput() override { Win::ResetInputState(); }

    bool Mouse(uint32_t kind, Point p, uint32_t modifiers = 0)
    {
        return f.frame.HandleMouseEvent(kind, p, modifiers, 0.0f, kind == Frame::kMouseWheel ? 120.0f : 0.0f);
    }
};

TEST_F(FrameInput, AClickReachesTheDeepestWindowAndBubblesWhenRefused)
{
    inner->takes = false;
    outer->takes = true;
    EXPECT_TRUE(Mouse(Frame::kLeftDown, Point(35, 45)));
    EXPECT_EQ(log, (Log{"inner down 5,5", "outer down 25,35"}));
    EXPECT_EQ(inner->sources, (std::vector<uint32_t>{Frame::kMouseInput}));
    EXPECT_EQ(f.frame.GetInputSource(), Frame::kNoInput);

    // A disabled or hidden window is not hit: its parent gets the event.
    log.clear();
    inner->SetEnabled(false);
    EXPECT_TRUE(Mouse(Frame::kLeftDown, Point(35, 45)));
    EXPECT_EQ(log, (Log{"outer down 25,35"}));

    log.clear();
    outer->takes = false;
    EXPECT_FALSE(Mouse(Frame::kMouseWheel, Point(300, 50)));
    EXPECT_EQ(log, (Log{"side wheel120 50,40"}));
    // Outside every window nobody hears of it.
    log.clear();
    EXPECT_FALSE(Mouse(Frame::kLeftDown, Point(390, 290)));
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameInput, BlockedOrDetachedInputIsFalseAndChangesNothing)
{
    inner->takes = true;
    inner->SetWantsHoverMoves(true);
    f.frame.SetMouseInside(true);
    f.frame.BlockInput();
    EXPECT_FALSE(Mouse(Frame::kLeftDown, Point(35, 45)));
    EXPECT_FALSE(Mouse(Frame::kMouseMove, Point(35, 45)));
    EXPECT_FALSE(f.frame.HandleKey(Frame::kKeyDown, 'A', 'A', 0, false));
    f.frame.UnblockInput();
    f.frame.SetInputEnabled(false);
    EXPECT_FALSE(Mouse(Frame::kLeftDown, Point(35, 45)));
    f.frame.SetInputEnabled(true);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(f.frame.GetMouseOverSet().empty());
    EXPECT_EQ(f.frame.GetCaptureWindow(), nullptr);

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
    EXPECT_FALSE(Mouse(Frame::kLeftDown, Point(300, 50)));
    // Without buttons a move reaches the capture window too, which decides the cursor.
    EXPECT_TRUE(Mouse(Frame::kMouseMove, Point(5, 5)));
    EXPECT_EQ(log, (Log{"inner down 270,10", "inner move -25,-35"}));

    // Taking the capture away sends the holder a left-up at (0, 0).
    log.clear();
    f.frame.SetMouseCapture(side);
    EXPECT_EQ(log, (Log{"inner up 0,0"}));
    f.frame.ReleaseMouseCapture(inner);
    EXPECT_EQ(f.frame.GetCaptureWindow(), side);
    f.frame.ReleaseMouseCapture(side);
    EXPECT_EQ(f.frame.GetCaptureWindow(), nullptr);
}

TEST_F(FrameInput, AMoveWithoutButtonsReachesOnlyHoverWindows)
{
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
    EXPECT_TRUE(f.frame.GetMouseOverSet().empty());
    log.clear();

    f.frame.SetMouseInside(true);
    Mouse(Frame::kMouseMove, Point(35, 45));
    EXPECT_EQ(f.frame.GetMouseOverSet().size(), 2u);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "inner enter 5,5"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "outer enter 25,35"), 1);

    log.clear();
    Mouse(Frame::kMouseMove, Point(15, 15));
    EXPECT_EQ(log[0], "inner leave -15,-25");
    EXPECT_EQ(f.frame.GetMouseOverSet(), (std::set<Window*>{outer}));

    // The mouse leaving the host window takes the set away, though no event came since.
    log.clear();
    f.frame.UpdateMouseOver(Point(15, 15), 0, true);
    EXPECT_EQ(log, (Log{"outer leave 5,5"}));
    EXPECT_TRUE(f.frame.GetMouseOverSet().empty());
}

TEST_F(FrameInput, AForwardingTargetGetsTheEventFirstInItsOwnCoordinates)
{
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
    EXPECT_FALSE(f.frame.DispatchMouseEvent(Frame::kLeftUp, outer, Point(0, 0), 0, 0, 0));
    EXPECT_FALSE(log.empty());
}

TEST_F(FrameInput, MovesAndCursorRefreshesSetTheCursor)
{
    inner->SetCursorShapeProperty("Cursor", UI::Cursor::Hand);
    ASSERT_TRUE(inner->HasOwnCursor());
    UI::Cursor::SetSystemCursor(UI::Cursor(UI::Cursor::Cross));
    EXPECT_TRUE(Mouse(Frame::kMouseMove, Point(35, 45)));
    EXPECT_EQ(UI::Cursor::GetSystemCursor().GetShape(), UI::Cursor::Hand);
    // Outside the window the arrow comes back; a move that found no cursor window is not handled.
    EXPECT_FALSE(Mouse(Frame::kMouseMove, Point(15, 15)));
    EXPECT_EQ(UI::Cursor::GetSystemCursor().GetShape(), UI::Cursor::Arrow);

    // A cursor refresh reaches no window but sets the cursor (of the capture window, when one
    // holds the capture).
    UI::Cursor::SetSystemCursor(UI::Cursor(UI::Cursor::Cross));
    inner->takes = true;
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
    TestSupport::FrameOnCanvas other;
    InputWindow* root = new InputWindow(&f.frame, nullptr, "root", &log);
    f.frame.SetRootWindow(root);
    InputWindow* child = new InputWindow(&f.frame, root, "child", &log);
    InputWindow* leaf = new InputWindow(&f.frame, child, "leaf", &log);
    f.frame.SetFocusWindow(leaf);
    child->takes = true;
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, 'A', 'A', 0, false));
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
    f.canvas.SetKeyFrame(nullptr);
}

TEST_F(FrameInput, TabIsAlwaysTakenAndDesignModeTogglesOnKeyDownOnly)
{
    std::vector<bool> tabs;
    TestSupport::CallLog unused;
    Trackable owner;
    f.frame.GetTabSignal().Connect(owner, [&](bool shift) { tabs.push_back(shift); });
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, Frame::kTabKey, 9, 0, false));
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, Frame::kTabKey, 9, Frame::kShift, false));
    EXPECT_EQ(tabs, (std::vector<bool>{false, true}));
    EXPECT_FALSE(f.frame.HandleKey(Frame::kKeyUp, Frame::kTabKey, 9, 0, false));

    for (int key : {Win::VK_CONTROL, Win::VK_SHIFT, Win::VK_MENU})
        Win::SetKeyDown(key, true);
    EXPECT_FALSE(f.canvas.IsDesignMode());
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, 'D', 'D', Frame::kCtrl | Frame::kShift, false));
    EXPECT_TRUE(f.canvas.IsDesignMode());
    EXPECT_FALSE(f.frame.HandleKey(Frame::kKeyUp, 'D', 'D', Frame::kCtrl | Frame::kShift, false));
    EXPECT_TRUE(f.canvas.IsDesignMode());
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, 'D', 'd', Frame::kCtrl | Frame::kShift, false));
    EXPECT_FALSE(f.canvas.IsDesignMode());
    // Without Alt it is an ordinary key.
    Win::SetKeyDown(Win::VK_MENU, false);
    EXPECT_FALSE(f.frame.HandleKey(Frame::kKeyDown, 'D', 'D', Frame::kCtrl | Frame::kShift, false));
    EXPECT_FALSE(f.canvas.IsDesignMode());
}

}  // namespace
