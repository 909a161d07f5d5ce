/*
 * Drives a canvas's tool tips the way a user would and looks at the window they appear in. The
 * tests put the cursor somewhere, send the frame a mouse event, advance a manual clock and tick
 * the canvas, then read the tip's host window and the canvas's tool-tip state. Cursor and event
 * have to agree, because the tick also looks at the cursor itself. Time moves only through the
 * clock, so the limits of 750 and 1000 ms are tested to the millisecond.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "design/Design.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/RuntimeDesignSwitches.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"

namespace {

using UI::Frame;
using UI::Point;
using UI::Rect;
using UI::Window;

// A host window at (100, 100) holding a button with a tip at (10, 10) 100 x 50 and a second one
// beside it; the tips show in an 80 x 20 window of the canvas's tool-tip host window.
struct CanvasToolTip : ::testing::Test {
    // The clock and its installation stand before the canvas: members are built in this order and
    // destroyed in reverse, so the manual time is in force for the canvas's whole life.
    TestSupport::ManualTickCount clock{10000};
    Win::ScopedTickClock installed{clock};
    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, nullptr)};
    Frame* frame = nullptr;
    Frame* tipFrame = nullptr;
    Window* tip = nullptr;
    Window* button = nullptr;
    Window* other = nullptr;
    std::vector<Window*> signalled;
    Trackable owner;

    CanvasToolTip()
    {
        Win::ResetInputState();
        // The work area ends 40 pixels above the bottom of the screen, at row 1039. The test at
        // the screen's edge counts on that row.
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        // A Rect is given as x1, x2, y1, y2 with both ends included, so this is 400 x 300 at (100,
        // 100).
        host->OpenAt(nullptr, nullptr, "Main", Rect(100, 499, 100, 399), true, UI::Native::HostWindowOptions(), false);
        frame = host->GetFrame();
        button = MakeButton("button", 10, "Button tip");
        other = MakeButton("other", 150, "Other tip");
        tipFrame = canvas.GetToolTipHostWindow();
        tip = new Window(tipFrame, nullptr, "tip");
        // The canvas hands over the text to show through this property, and TipText reads it back.
        tip->AddStringProperty("Text", "String", String(""));
        canvas.SetToolTipWindow(tip);
        tip->SetBounds(0, 0, 80, 20);
    }
    ~CanvasToolTip() override
    {
        host->Close();
        host.reset();
        // Handles what closing the host left in the message queue before the input state is reset
        // for the next test.
        Win::PumpMessages();
        Win::ResetInputState();
    }
    Window* MakeButton(const char* name, int32_t x, const char* text)
    {
        auto* window = new Window(frame, nullptr, name);
        window->SetBounds(x, 10, 100, 50);
        window->SetStringProperty("ToolTip", text);
        // Records each time a window is asked for its tip, which is not the same as a tip being
        // shown: a handler may still cancel it.
        window->GetToolTipSignal().Connect(owner, [this](Window* w) { signalled.push_back(w); });
        return window;
    }
    // The user moves the mouse to a point of the frame: the cursor and the frame's event.
    void MoveTo(int32_t x, int32_t y)
    {
        // The event carries frame units and the cursor screen pixels. They are added here without
        // a factor, so this holds at scale 1; the test at scale 2 places the cursor itself.
        const Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
        Win::SetCursorPos(origin.x + x, origin.y + y);
        frame->HandleMouseEvent(Frame::kMouseMove, Point(x, y), 0, 0, 0);
    }
    void Rest(uint32_t ms)
    {
        // One tick after the whole advance, not one per millisecond: Rest(749) and then Rest(1)
        // gives the canvas two looks, at 749 and at 750 ms.
        clock.Advance(ms);
        canvas.Tick();
    }
    UI::Native::HostWindow* TipHost() const { return tipFrame->GetHostWindow(); }
    bool Shown() { return TipHost()->IsVisible() && canvas.GetToolTipState().shownFor != nullptr; }
    String TipText() const { return tip->GetStringProperty("Text").value_or(String()); }
};

TEST_F(CanvasToolTip, TheTipsHostIsAHiddenPopUpOutsideDesignMode)
{
    ASSERT_NE(tipFrame, nullptr);
    EXPECT_EQ(canvas.GetToolTipHostWindow(), tipFrame) << "made once";
    ASSERT_NE(TipHost()->GetNativeHandle(), nullptr);
    EXPECT_FALSE(TipHost()->IsVisible());
    EXPECT_TRUE(TipHost()->GetOptions().popup);
    EXPECT_TRUE(GetDesign(*tipFrame).IsDesignExcluded());
    EXPECT_EQ(tipFrame->GetRootWindow(), tip);
}

TEST_F(CanvasToolTip, ATipShowsAfterTheHoverDelayTwentyPixelsBelowTheCursor)
{
    MoveTo(30, 30);
    // The limit is inclusive: nothing at 749 ms, the tip at 750.
    Rest(749);
    EXPECT_FALSE(Shown());
    Rest(1);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(canvas.GetToolTipState().shownFor, button);
    EXPECT_EQ(signalled, std::vector<Window*>{button});
    EXPECT_EQ(TipText(), String("Button tip"));
    EXPECT_TRUE(tip->IsVisible());
    Win::POINT cursor;
    Win::GetCursorPos(&cursor);
    // The 80 x 20 tip starts in the cursor's column and 20 rows below it, so its last column is x
    // + 79 and its last row y + 20 + 19.
    EXPECT_EQ(TipHost()->GetWindowRect(), Rect(cursor.x, cursor.x + 79, cursor.y + 20, cursor.y + 39));
    // Resting on keeps it, and it is not offered again.
    Rest(500);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(signalled.size(), 1u);
}

TEST_F(CanvasToolTip, ATipNearTheScreensEdgeStaysOnTheWorkArea)
{
    host->SetBounds(1700, 900, 400, 300);
    Win::SetCursorPos(1910, 1030);
    const Point inFrame = UI::Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame);
    // The button is moved under the cursor, which lands 20 pixels inside its top-left corner
    // whatever the host's borders measure.
    button->SetBounds(inFrame.x - 20, inFrame.y - 20, 100, 50);
    frame->HandleMouseEvent(Frame::kMouseMove, inFrame, 0, 0, 0);
    Rest(750);
    ASSERT_TRUE(Shown());
    // Unmoved, the tip would cover columns 1910 to 1989 and rows 1050 to 1069. It is pushed left
    // to end at 1919 and up to end at 1039, the work area's last column and row.
    EXPECT_EQ(TipHost()->GetWindowRect(), Rect(1840, 1919, 1020, 1039));
}

// At the canvas's scale 2 the tip's window is twice the tip's size in the display's pixels and
// twice as far below the pointer; its frame keeps the tip's size in its own units.
TEST_F(CanvasToolTip, AtScaleTwoTheTipsWindowIsTwiceItsSizeAndDistance)
{
    canvas.SetDisplayScale(2.0f);
    const Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
    Win::SetCursorPos(origin.x + 2 * 30, origin.y + 2 * 30);
    frame->HandleMouseEvent(Frame::kMouseMove, Point(30, 30), 0, 0, 0);
    Rest(750);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(canvas.GetToolTipState().shownFor, button) << "found under the pointer at the scale";
    Win::POINT cursor;
    Win::GetCursorPos(&cursor);
    // Doubled, 80 x 20 becomes 160 x 40 and the distance 40: columns x to x + 159, rows y + 40 to
    // y + 79.
    EXPECT_EQ(TipHost()->GetWindowRect(), Rect(cursor.x, cursor.x + 159, cursor.y + 40, cursor.y + 79));
    EXPECT_EQ(tipFrame->GetRect(), Rect(0, 79, 0, 19));
    EXPECT_EQ(TipHost()->GetDisplayScale(), 2.0f);
}

TEST_F(CanvasToolTip, ASecondTipWithinASecondOfTheHideShowsAtOnce)
{
    MoveTo(30, 30);
    Rest(750);
    ASSERT_TRUE(Shown());
    MoveTo(160, 30);
    EXPECT_FALSE(TipHost()->IsVisible()) << "a move out of the window hides its tip";
    Rest(1000);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(canvas.GetToolTipState().shownFor, other);

    // Later than that, the whole delay again.
    MoveTo(30, 30);
    // Advances the clock without a tick, since a tick after 1001 ms of hovering would show the
    // tip. The next move then starts a fresh hover more than a second after the hide.
    clock.Advance(1001);
    MoveTo(31, 30);
    Rest(749);
    EXPECT_FALSE(Shown());
    Rest(1);
    EXPECT_TRUE(Shown());
}

TEST_F(CanvasToolTip, AWindowsTipIsNotOfferedAgainUntilTheMouseLeftIt)
{
    MoveTo(30, 30);
    Rest(750);
    ASSERT_TRUE(Shown());
    frame->HandleMouseEvent(Frame::kLeftDown, Point(30, 30), 0, 0, 0);
    EXPECT_FALSE(TipHost()->IsVisible());
    // Still inside the button, which spans columns 10 to 109, so even two seconds of rest bring no
    // second offer.
    MoveTo(40, 30);
    Rest(2000);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(signalled.size(), 1u);
    // A point outside both buttons. Passing through it is what makes the button's tip available
    // again.
    MoveTo(300, 200);
    MoveTo(40, 30);
    Rest(750);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(signalled.size(), 2u);
}

TEST_F(CanvasToolTip, TheTickHidesATipOnceASecondWhenTheMouseLeftWithoutAnEvent)
{
    MoveTo(30, 30);
    Rest(750);
    ASSERT_TRUE(Shown());
    // The cursor jumps off the host without an event to the frame, so just the tick can notice it.
    Win::SetCursorPos(5, 5);
    Rest(999);
    EXPECT_TRUE(Shown()) << "tested at most once a second";
    Rest(1);
    EXPECT_FALSE(TipHost()->IsVisible());
    const UI::ToolTipState& state = canvas.GetToolTipState();
    EXPECT_EQ(state.shownFor, nullptr);
    EXPECT_EQ(state.candidate, nullptr);
    EXPECT_TRUE(state.hasLastActivity) << "the hover is armed again";
    // The hide counts as activity at the current tick, so a new hover is measured from here.
    EXPECT_EQ(state.lastActivityTick, clock.Now());
}

TEST_F(CanvasToolTip, TheWindowsSignalMayFillCancelOrEmptyTheTip)
{
    button->SetStringProperty("ToolTip", String(""));
    button->SetDynamicToolTip(true);
    // The button has no text of its own, just the dynamic flag. The handler runs before the text
    // is read, so what it sets is what the tip shows.
    button->GetToolTipSignal().Connect(owner, [this](Window* w) { w->SetStringProperty("ToolTip", "Filled in"); });
    MoveTo(30, 30);
    Rest(750);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(TipText(), String("Filled in"));

    // A signal that cancels shows nothing.
    MoveTo(300, 200);
    // Cancels from inside the signal, while the canvas is about to show the tip; no window may
    // stay recorded as shown.
    other->GetToolTipSignal().Connect(owner, [this](Window*) { canvas.CancelToolTip(); });
    MoveTo(160, 30);
    Rest(1500);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(canvas.GetToolTipState().shownFor, nullptr);
}

TEST_F(CanvasToolTip, AnEmptyTipHidesTheTipWindowAndAClickBlockerHidesTheTipsUnderIt)
{
    button->SetStringProperty("ToolTip", String(""));
    button->SetDynamicToolTip(true);
    // Shown by hand first, so that the check below sees the canvas hide it and not a window that
    // was never visible.
    tip->Show();
    MoveTo(30, 30);
    Rest(750);
    EXPECT_FALSE(tip->IsVisible());
    EXPECT_FALSE(TipHost()->IsVisible());

    auto* blocker = new Window(frame, nullptr, "blocker");
    // Covers columns 140 to 339 and rows 0 to 199: all of the second button, nothing of the first,
    // and not the point (300, 200) used to leave the windows.
    blocker->SetBounds(140, 0, 200, 200);
    blocker->SetBlocksMouseClicks(true);
    MoveTo(300, 200);
    MoveTo(160, 30);
    Rest(2000);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(std::find(signalled.begin(), signalled.end(), other) == signalled.end());
}

TEST_F(CanvasToolTip, NothingShowsInDesignModeOrWithoutATipWindow)
{
    TestSupport::RuntimeDesignSwitches switches;
    GetDesign(*frame).ReadRuntimeDesignSwitches();
    canvas.SetDesignMode(true);
    canvas.Tick();
    ASSERT_TRUE(GetDesign(*frame).IsDesignOn());
    MoveTo(30, 30);
    Rest(1000);
    EXPECT_FALSE(Shown());
    canvas.SetDesignMode(false);
    canvas.Tick();

    // The canvas and the frame must both drop their pointers to the deleted window; the hover that
    // follows would otherwise reach it.
    delete tip;
    tip = nullptr;
    EXPECT_EQ(canvas.GetToolTipState().toolTipWindow, nullptr);
    EXPECT_EQ(tipFrame->GetRootWindow(), nullptr);
    MoveTo(31, 30);
    Rest(1000);
    EXPECT_EQ(canvas.GetToolTipState().shownFor, nullptr);
    EXPECT_FALSE(TipHost()->IsVisible());
}

}  // namespace
