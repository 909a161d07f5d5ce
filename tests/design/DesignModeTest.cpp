/*
 * Switches design mode of one frame on and off and checks what each change creates, keeps or
 * forgets. A typical test lays out a few windows, calls DesignOn, acts on the object behind
 * Design() and reads the result from it and from the panel behind Aid(). Aid() is null until
 * design mode was on once, so the panel can be asked nothing earlier. The selection, the undo
 * history, the panel and the window tree refer to the same window elements, so tests that delete
 * or move a window look into several of these places afterwards.
 */
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "design/PixelZoom.h"
#include "design/WindowTree.h"
#include "platform/system/TickCount.h"
#include "tests/design/DesignScene.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/SteppedTimers.h"
#include "ui/controls/Button.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameInput.h"
#include "ui/core/PlatformSupport.h"

namespace {

using DesignTest::DesignScene;
using DesignTest::Element;
using UI::Design;
using UI::Frame;
using UI::Window;

// Dereferences the panel's message text unchecked, so a test must have switched design mode on
// before it passes *Aid().
String MessageLine(const UI::DesignAid& aid)
{
    return aid.GetMessageText()->GetText();
}

class DesignMode : public DesignScene {};

TEST_F(DesignMode, TheSwitchesDecideBeforeTheCanvasSwitchAndTheForceBox)
{
    // The panel and its force box exist once design mode was on; then only the switches decide.
    DesignOn();
    ASSERT_TRUE(Design().IsDesignOn());
    // The panel outlives this switch, which is what lets the loop below reach its force box while
    // design mode is off.
    DesignOff();
    struct Case {
        const char* name;
        // An empty optional stands for a value deleted from the store, which is a different case
        // from a stored false even though both keep design mode off.
        std::optional<bool> enable;
        bool prevent;
        bool canvasSwitch;
        bool force;
        bool on;
    };
    const Case cases[] = {
        {"enable absent, everything else on", std::nullopt, false, true, true, false},
        {"enable false", false, false, true, true, false},
        {"prevent wins over the force box", true, true, false, true, false},
        {"prevent wins over the canvas switch", true, true, true, false, false},
        {"the canvas switch alone", true, false, true, false, true},
        {"the force box alone", true, false, false, true, true},
        {"neither asks for it", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.enable)
            switches.Store().SetBool(Design::kRuntimeDesignEnableValue, *c.enable);
        else
            switches.Store().DeleteValue(Design::kRuntimeDesignEnableValue);
        switches.Store().SetBool(Design::kPreventRuntimeDesignValue, c.prevent);
        // Writing to the store changes nothing by itself: the design object works from what it
        // last read, so the new values count from this call on.
        Design().ReadRuntimeDesignSwitches();
        canvas->SetDesignMode(c.canvasSwitch);
        Aid()->GetForceCheckBox()->SetChecked(c.force);
        // The canvas switch and the force box are evaluated in the tick, so both must be set
        // before it.
        canvas->Tick();
        EXPECT_EQ(Design().IsDesignOn(), c.on);
        // Back to the common starting point: enabled, not prevented and nobody asking. Without it
        // a row such as "neither asks for it" could inherit the request of the row before, and the
        // assertion after the tick ends the test if that happens.
        canvas->SetDesignMode(false);
        Aid()->GetForceCheckBox()->SetChecked(false);
        switches.Store().SetBool(Design::kPreventRuntimeDesignValue, false);
        switches.Store().SetBool(Design::kRuntimeDesignEnableValue, true);
        Design().ReadRuntimeDesignSwitches();
        canvas->Tick();
        ASSERT_FALSE(Design().IsDesignOn());
    }
}

TEST_F(DesignMode, AHiddenWindowOfOurOwnIsNeverDesignedNorAnExcludedOrDetachedFrame)
{
    // The request is made while the window is hidden and has no effect yet. It stays with the
    // canvas, so after Show one tick is enough to turn design mode on without a second DesignOn.
    main->Hide();
    DesignOn();
    EXPECT_FALSE(Design().IsDesignOn()) << "hidden, and the native window is ours";
    main->Show(false);
    canvas->Tick();
    EXPECT_TRUE(Design().IsDesignOn());
    Design().SetDesignExcluded(true);
    canvas->Tick();
    EXPECT_FALSE(Design().IsDesignOn());
    EXPECT_TRUE(Aid()->IsShown()) << "an excluded frame does not put the panel away";

    // This frame sits on the same canvas, whose request is still on, so the refusal comes from the
    // frame itself. Its state is updated directly, without relying on a tick of the canvas to
    // reach it.
    UI::Frame loose(canvas.get(), UI::Point(), UI::Rect(0, 99, 0, 99));
    GetDesign(loose).UpdateDesignModeState();
    EXPECT_FALSE(GetDesign(loose).IsDesignOn()) << "a frame without a host window";
    EXPECT_FALSE(GetDesign(*Aid()->GetFrame()).IsDesignOn()) << "the panel's own frame";
}

TEST_F(DesignMode, SwitchingOnOpensTheDesignHostWindowBelowTheFrameAndThePanel)
{
    EXPECT_EQ(Aid(), nullptr);
    EXPECT_EQ(Design().GetDesignHostWindow(), nullptr);
    EXPECT_FALSE(Design().HasHoverTimer());
    DesignOn();
    ASSERT_TRUE(Design().IsDesignOn());
    UI::Native::HostWindow* const host = Design().GetDesignHostWindow();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetName(), String(Design::kDesignHostWindowName));
    EXPECT_EQ(host->GetTitle(), String(Design::kDesignHostWindowTitle));
    // The host window starts at the frame's left edge on the first row below it: with an origin of
    // y 200 and a frame 300 high, y1 would be 500.
    const UI::Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
    EXPECT_EQ(host->GetWindowRect().x1, origin.x);
    EXPECT_EQ(host->GetWindowRect().y1, origin.y + frame->GetHeight());
    EXPECT_TRUE(host->IsVisible());
    EXPECT_TRUE(host->GetOptions().topmost);
    EXPECT_NE(Win::GetActiveWindow(), host->GetNativeHandle()) << "shown without activation";
    EXPECT_TRUE(GetDesign(*host->GetFrame()).IsDesignExcluded());
    EXPECT_FALSE(GetDesign(*host->GetFrame()).IsDesignOn());
    EXPECT_TRUE(canvas->IsDesignAllowed()) << "given back after the host window was made";

    // Holding a shared pointer keeps this panel alive across the switch off, so the comparison
    // after the second DesignOn shows that the same object came back and not a new one at a reused
    // address.
    const std::shared_ptr<UI::DesignAid> aid = canvas->GetDesignAid();
    ASSERT_NE(aid, nullptr);
    EXPECT_EQ(Design().GetDesignAid(), aid);
    EXPECT_EQ(aid->GetLiveDesignFrame(), frame);
    EXPECT_TRUE(aid->IsShown());
    EXPECT_TRUE(Design().HasHoverTimer());
    ASSERT_NE(Design().GetMouseProxyWindow(), nullptr);
    EXPECT_FALSE(Design().GetMouseProxyWindow()->IsVisible());
    EXPECT_EQ(Design().GetMouseProxyWindow()->GetDesignerMode(), 4u) << "never saved";

    DesignOff();
    // The two windows are treated differently: the host window is given up with the switch, while
    // the panel is merely hidden and keeps its state.
    EXPECT_EQ(Design().GetDesignHostWindow(), nullptr);
    EXPECT_FALSE(Design().HasHoverTimer());
    EXPECT_FALSE(aid->IsShown()) << "no longer asked for: the panel goes";
    DesignOn();
    EXPECT_EQ(canvas->GetDesignAid(), aid) << "one panel per canvas";
    EXPECT_TRUE(aid->IsShown());
}

TEST_F(DesignMode, TheLoupesDesignGridSettingsRepaintTheDesignedFrame)
{
    DesignOn();
    UI::PixelZoom* const zoom = Aid()->GetPixelZoom();
    ASSERT_NE(zoom, nullptr);
    // Painting first empties the dirty list, so whatever is in it afterwards was caused by the
    // change. The expected list is one rectangle covering the frame. A failing assertion in here
    // leaves the lambda, not the test, so the remaining settings are still tried.
    const auto repaintsAll = [&](const char* what, const auto& change) {
        SCOPED_TRACE(what);
        frame->Paint(true);
        ASSERT_TRUE(frame->GetDirtyRects().empty());
        change();
        EXPECT_EQ(frame->GetDirtyRects(), std::vector<UI::Rect>{frame->GetRect()});
    };
    repaintsAll("opacity", [&] { zoom->GetGridOpacity().SetValue(100.0f); });
    repaintsAll("on the window", [&] { zoom->GetGridsOnWindow().SetValue(true); });
    // Indices count from 0: show flag 1 belongs to grid 2, and size (0, 1) is the height of grid
    // 1.
    repaintsAll("grid 2 shown", [&] { zoom->GetShowDesignGrid(1).SetValue(false); });
    repaintsAll("grid 1 height", [&] { zoom->GetGridSize(0, 1).SetValue(16.0f); });
}

TEST_F(DesignMode, TheHoverTimerRunsEveryTenthOfASecondWhileOn)
{
    // The clock is declared before the object that installs it and so outlives it. Both come
    // before DesignOn, so that the hover timer is started under the manual clock.
    TestSupport::ManualTickCount clock{5000};
    Win::ScopedTickClock installed{clock};
    DesignOn();
    ASSERT_TRUE(Design().HasHoverTimer());
    frame->GetInput().SetMouseInside(true);
    Win::SetKeyDown(Win::VK_CONTROL, true);
    TestSupport::RunTimersFor(clock, 300);
    // No window is found under the cursor before the mouse editing's hit test exists.
    EXPECT_EQ(Design().GetHoverWindow(), nullptr);
    Win::SetKeyDown(Win::VK_CONTROL, false);
    DesignOff();
    EXPECT_FALSE(Design().HasHoverTimer());
    // Time goes on after the switch off, so a timer callback left behind would run here.
    TestSupport::RunTimersFor(clock, 300);
}

TEST_F(DesignMode, ASwitchEndsThePlacementOnceAndKeepsGuidesAndUndoHistory)
{
    Window* const a = Child(root, "a", 10, 10, 40, 20);
    DesignOn();
    int ended = 0;
    // The slot writes to the counter through a reference. The tracker is declared after the
    // counter and is therefore destroyed before it.
    Trackable tracker;
    Aid()->NewWindowPlacementEnded.Connect(tracker, [&] { ++ended; });
    // Sets up one of each kind of state that the switch has to decide about: a selection, an undo
    // snapshot, a guide and a pending placement. The first and the last are dropped, the other two
    // survive.
    Design().AddToSelection(E(a));
    Design().PushUndoSnapshot();
    Design().AddGuide(0, 30, true);
    Design().BeginPlacement("Window", "fresh", nullptr);
    EXPECT_EQ(MessageLine(*Aid()), String("Click to place the new Window 'fresh'"));
    ASSERT_EQ(Design().GetPendingCommand(), std::optional<int>(Design::kPlaceNewWindow));

    DesignOff();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Design().GetPendingCommand(), std::nullopt);
    EXPECT_TRUE(Design().GetSelection().empty());
    EXPECT_FALSE(Design().IsDragging());
    EXPECT_FALSE(Design().IsRubberBandActive());
    EXPECT_EQ(Design().GetGuides(0), std::vector<int32_t>{30});
    EXPECT_EQ(Design().GetUndoStack().size(), 1u);
    // Switching on again must not announce the end of the same placement a second time.
    DesignOn();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Design().GetGuides(0), std::vector<int32_t>{30});

    // A placement may only take a parent of this frame.
    UI::Frame other(canvas.get(), UI::Point(), UI::Rect(0, 99, 0, 99));
    Window* const stranger = new Window(&other, nullptr, "stranger");
    // A parent from another frame makes the call do nothing: no command is pending afterwards, not
    // even one without a parent.
    Design().BeginPlacement("Window", "fresh", E(stranger));
    EXPECT_EQ(Design().GetPendingCommand(), std::nullopt);
}

TEST_F(DesignMode, ThePromptDescribesTheSelection)
{
    Window* const panel = Child(root, "panel", 100, 50, 200, 150);
    Window* const left = Child(panel, "left", 10, 20, 40, 30);
    Window* const right = Child(panel, "right", 60, 5, 50, 20);
    // Without a parent it is a top-level window of the frame, beside root, so from here on the
    // three windows share no ancestor.
    Window* const loose = Child(nullptr, "loose", 320, 200, 30, 30);
    DesignOn();
    EXPECT_EQ(MessageLine(*Aid()), String("")) << "the switch's prompt came before the panel";
    Design().UpdatePrompt();
    EXPECT_EQ(MessageLine(*Aid()), String("No windows selected"));
    Design().AddToSelection(E(left));
    Design().UpdatePrompt();
    EXPECT_EQ(MessageLine(*Aid()), String("left [10,20 40x30]"));
    Design().AddToSelection(E(right));
    Design().UpdatePrompt();
    // The union (10..109, 5..49) relative to the common parent.
    EXPECT_EQ(MessageLine(*Aid()), String("2 windows [10,5 100x45]"));
    // In the frame, left starts at x 110 (100 + 10), right starts at y 55 (50 + 5), and loose ends
    // at 349 and 229. The union 110..349 by 55..229 is 240 wide and 175 high, as both ends count.
    Design().AddToSelection(E(loose));
    Design().UpdatePrompt();
    // Under different top-level windows: frame coordinates.
    EXPECT_EQ(MessageLine(*Aid()), String("3 windows [110,55 240x175]"));
    Design().ClearSelection();
    Design().UpdatePrompt();
    EXPECT_EQ(MessageLine(*Aid()), String("No windows selected"));
}

TEST_F(DesignMode, SelectingAgainChangesNothingAndDesignEventsNotifyOnlyWithASelection)
{
    Window* const a = Child(root, "a", 10, 10, 40, 20);
    DesignOn();
    int changes = 0;
    int aidChanges = 0;
    Trackable tracker;
    Design().GetSelectionChangedSignal().Connect(tracker, [&] { ++changes; });
    Aid()->SelectionChanged.Connect(tracker, [&] { ++aidChanges; });
    // Sends the key through the frame, as real input would arrive, and returns whether design mode
    // consumed it. It does so with an empty selection too.
    const auto bracket = [&] { return frame->HandleKey(Frame::kKeyDown, Design::kCenterGuidesKey, 0, 0, false); };

    EXPECT_TRUE(bracket());
    EXPECT_EQ(changes, 0) << "nothing selected, nothing to tell";
    Design().AddToSelection(E(a));
    EXPECT_EQ(aidChanges, 1);
    Design().AddToSelection(E(a));
    EXPECT_EQ(aidChanges, 1);
    EXPECT_EQ(Design().GetSelection().size(), 1u);
    EXPECT_TRUE(bracket());
    // The two AddToSelection calls above did not count here. Selecting is told through the panel's
    // signal, while this one fires for the key press.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Aid()->GetSelection(), std::vector<Element*>{E(a)});
    // Selecting a window also records its rectangle at that moment, which a later drag can start
    // from.
    EXPECT_EQ(Design().GetInitialRects().at(E(a)), a->GetBounds());
}

TEST_F(DesignMode, TheDesignAidToggleSaysWhatItDidAndNothingShowsBeforeThePanel)
{
    Design().ShowMessage("dropped");
    Design().ShowDesignAid();
    EXPECT_EQ(Aid(), nullptr) << "messages and toggles before the first switch make no panel";
    // The second toggle makes their number even, so the panel is due to be shown at the first
    // switch whether or not an early toggle flips the stored setting.
    Design().ShowDesignAid();
    DesignOn();
    ASSERT_TRUE(Aid()->IsShown());
    Design().ShowDesignAid();
    // The message is written to the panel even though the same call hides it, so the text can
    // still be read from the hidden panel.
    EXPECT_EQ(MessageLine(*Aid()), String("Design Aid hidden (press H to show)"));
    EXPECT_FALSE(Aid()->IsShown());
    EXPECT_FALSE(Aid()->GetHostWindow()->IsVisible());
    // The fallback is true, so the check passes only if false was really stored.
    EXPECT_FALSE(switches.Store().GetBool(Design::kDesignAidVisibleValue, true));
    Design().ShowDesignAid();
    EXPECT_EQ(MessageLine(*Aid()), String("Design Aid shown"));
    EXPECT_TRUE(Aid()->IsShown());

    // The hidden setting holds at the next switch on.
    Design().ShowDesignAid();
    DesignOff();
    DesignOn();
    EXPECT_FALSE(Aid()->IsShown());
    Design().ShowDesignAid();
    EXPECT_TRUE(Aid()->IsShown());
}

TEST_F(DesignMode, AWindowThatLeavesTheFrameIsForgottenEverywhere)
{
    Window* const keep = Child(root, "keep", 10, 10, 40, 20);
    Window* const gone = Child(root, "gone", 60, 10, 40, 20);
    Window* const inner = Child(gone, "inner", 2, 2, 10, 10);
    DesignOn();
    // The elements are fetched while their windows live. After the deletion these pointers serve
    // as addresses to search for and must not be dereferenced.
    Element* const goneElement = E(gone);
    Element* const innerElement = E(inner);
    Design().AddToSelection(E(keep));
    Design().AddToSelection(goneElement);
    Design().AddToSelection(innerElement);
    Design().AddNoSelect(goneElement);
    Design().PushUndoSnapshot();
    Design().BeginPlacement("Window", "fresh", goneElement);
    ASSERT_EQ(Aid()->GetSelection().size(), 3u);

    // Takes inner along as its child, so both must vanish from each list although only one was
    // deleted by name.
    delete gone;
    const auto holds = [](const auto& list, const Element* e) {
        return std::find(list.begin(), list.end(), e) != list.end();
    };
    for (const Element* e : {goneElement, innerElement}) {
        EXPECT_FALSE(holds(Design().GetSelection(), e));
        EXPECT_FALSE(holds(Design().GetNoSelect(), e));
        EXPECT_FALSE(holds(Aid()->GetSelection(), e));
        // The cast is there because the map's keys are pointers to non-const elements. The lookup
        // compares addresses and reads nothing through them.
        EXPECT_EQ(Design().GetInitialRects().count(const_cast<Element*>(e)), 0u);
        EXPECT_EQ(Design().GetUndoStack().front().count(const_cast<Element*>(e)), 0u);
    }
    EXPECT_EQ(Design().GetSelection(), std::vector<Element*>{E(keep)});
    EXPECT_EQ(Aid()->GetNameText()->GetText(), String("keep"));
    // What later commands do with the history and the selection touches only the living.
    Design().PushUndoSnapshot();
    // Only keep is left in the selection, so the new snapshot has a single entry. A forgotten
    // pointer would have been read while its rectangle was taken.
    EXPECT_EQ(Design().GetUndoStack().back().size(), 1u);
    Design().UpdatePrompt();
    // The placement outlives the window that was to be its parent. Its prompt goes before the
    // description of the selection until EndPendingCommand.
    EXPECT_EQ(MessageLine(*Aid()), String("Click to place the new Window 'fresh'"));
    Design().EndPendingCommand();
    Design().UpdatePrompt();
    EXPECT_EQ(MessageLine(*Aid()), String("keep [10,10 40x20]"));
    Aid()->UpdateStatusText();
    Design().ClearSelection();
}

// A slot of the window-removed signal that deletes another window while the signal delivers: the
// removals of that window and its child wait behind the running one and are dropped once they are
// gone, and the panel and the window tree forgot them while they lived.
TEST_F(DesignMode, AWindowDeletedByARemovalSlotIsForgottenAndNeverHandedOnDead)
{
    Window* const first = Child(root, "first", 10, 10, 40, 20);
    Window* const next = Child(root, "next", 60, 10, 60, 40);
    Window* const inner = Child(next, "inner", 2, 2, 10, 10);
    DesignOn();
    Aid()->ShowWindowTree();
    // Pending messages are worked off before the tree is looked at. The test then insists on an id
    // other than 0, since 0 means not found and would make the later checks pass for nothing.
    Win::PumpMessages();
    UI::WindowTree* const tree = Aid()->GetWindowTree();
    ASSERT_NE(tree, nullptr);
    const Element* const nextElement = E(next);
    const Element* const innerElement = E(inner);
    ASSERT_NE(tree->FindId(nextElement), 0u);
    Design().AddToSelection(E(next));
    Design().AddToSelection(E(inner));
    ASSERT_EQ(Aid()->GetSelection().size(), 2u);

    std::vector<std::string> heard;
    Window* doomed = next;
    const Trackable listener;
    Aid()->GetWindowRemovedSignal().Connect(listener, [&](Window* window) {
        // Copies the name into a string, because the window is gone by the time the list is
        // compared.
        heard.push_back(window->GetName().Bytes());
        // The exchange clears the variable before the deletion starts, so a slot call arriving
        // while the destructor runs finds null and cannot delete the window twice.
        if (window == first && doomed != nullptr)
            delete std::exchange(doomed, nullptr);
    });
    // A second slot reads what it is handed too.
    Aid()->GetWindowRemovedSignal().Connect(listener,
                                            [&](Window* window) { heard.push_back(window->GetName().Bytes()); });
    delete first;

    // The name appears twice because two slots heard the one removal. Neither next nor inner may
    // show up, as both were dead before their turn came.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "first"}));
    EXPECT_TRUE(Aid()->GetSelection().empty());
    EXPECT_TRUE(Design().GetSelection().empty());
    EXPECT_EQ(tree->FindId(nextElement), 0u);
    EXPECT_EQ(tree->FindId(innerElement), 0u);
    EXPECT_EQ(root->GetChildren().size(), 0u);
}

// A window that moves to another parent of its frame stays designed: in the selection, the
// panel's selection and the undo history, whoever moves it (the window core, not the panel's
// reparent command).
TEST_F(DesignMode, AWindowMovedWithinItsFrameStaysSelectedAndInTheHistory)
{
    Window* const from = Child(root, "from", 10, 10, 100, 60);
    Window* const to = Child(root, "to", 150, 10, 100, 60);
    Window* const moving = Child(from, "moving", 5, 5, 40, 20);
    Window* const inner = Child(moving, "inner", 2, 2, 10, 10);
    DesignOn();
    Design().AddToSelection(E(moving));
    Design().AddToSelection(E(inner));
    Design().PushUndoSnapshot();
    int removed = 0;
    const Trackable listener;
    Aid()->GetWindowRemovedSignal().Connect(listener, [&](Window*) { ++removed; });

    // Covers a move to a sibling of the old parent, a move up one level and the way back. The
    // child inner is never moved itself and has to stay registered through its parent's moves.
    for (Window* parent : {to, root, from}) {
        SCOPED_TRACE(parent->GetName().Bytes());
        Window::SetParent(moving, parent);
        ASSERT_EQ(moving->GetParent(), parent);
        EXPECT_EQ(Design().GetSelection(), (std::vector<Element*>{E(moving), E(inner)}));
        EXPECT_EQ(Aid()->GetSelection().size(), 2u);
        EXPECT_EQ(Design().GetUndoStack().front().count(E(moving)), 1u);
        EXPECT_EQ(Design().GetUndoStack().front().count(E(inner)), 1u);
    }
    // A move inside the frame must not look like a removal followed by an insertion, since the
    // removal would make the panel and the history forget the window.
    EXPECT_EQ(removed, 0);
    Design().ClearSelection();
}

TEST_F(DesignMode, TheTickReadsNoSettingAndAllocatesNothingWhenNothingChanged)
{
    DesignOn();
    ASSERT_TRUE(Design().IsDesignOn());
    // Only the console's commands read the switches again.
    switches.Store().DeleteValue(Design::kRuntimeDesignEnableValue);
    // Starts counting after DesignOn, so what the switch itself allocates is not included. One
    // allocation in a thousand updates is enough to fail.
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 1000; ++i)
        Design().UpdateDesignModeState();
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_TRUE(Design().IsDesignOn());
    // Only now is the deletion noticed. An absent value counts as disabled, so the next update
    // turns design mode off.
    Design().ReadRuntimeDesignSwitches();
    Design().UpdateDesignModeState();
    EXPECT_FALSE(Design().IsDesignOn());
    EXPECT_TRUE(Aid()->IsShown()) << "a disabled switch is no change of request";
}

TEST_F(DesignMode, SetWindowRectHoldsTheWindowInItsParentOrWithAltInTheFrame)
{
    Window* const panel = Child(root, "panel", 100, 50, 200, 150);
    Window* const w = Child(panel, "w", 20, 20, 50, 30);
    DesignOn();
    struct Case {
        const char* name;
        bool alt;
        UI::Point topLeft;
        UI::Point bottomRight;
        // 0 moves the whole window, 2 drags its left edge and 6 its right edge.
        int handle;
        // The order is left, right, top, bottom with both ends included, while SetBounds takes x,
        // y, width and height: 20, 20, 50, 30 reads back as 20..69 by 20..49.
        UI::Rect expected;
    };
    // All numbers are relative to panel, which is 200 wide and sits at x 100. A move keeps the
    // width: 180..229 is pushed back to 150..199. With Alt, -150 is raised to -100, which is
    // column 0 of the frame. A resize moves one edge, so the left edge stops at 69 and leaves one
    // column.
    const Case cases[] = {
        {"a move past the right edge stops on the last column", false, {180, 20}, {229, 49}, 0, {150, 199, 20, 49}},
        {"a move past the left edge stops at 0", false, {-30, 20}, {19, 49}, 0, {0, 49, 20, 49}},
        {"with Alt up to the frame's edge", true, {340, 20}, {389, 49}, 0, {340, 389, 20, 49}},
        {"with Alt beyond the parent to the frame's origin", true, {-150, 20}, {-101, 49}, 0, {-100, -51, 20, 49}},
        {"a left edge dragged past the right one stops there", false, {90, 20}, {69, 49}, 2, {69, 69, 20, 49}},
        {"a resize is cut at the parent", false, {20, 20}, {400, 49}, 6, {20, 199, 20, 49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->SetBounds(20, 20, 50, 30);
        Win::SetKeyDown(Win::VK_MENU, c.alt);
        Design().SetWindowRect(E(w), c.topLeft, c.bottomRight, c.handle);
        Win::SetKeyDown(Win::VK_MENU, false);
        EXPECT_EQ(w->GetBounds(), c.expected);
    }
}

TEST_F(DesignMode, GuidesMoveTogetherWithinTheFrame)
{
    DesignOn();
    Design().AddGuide(0, 50, true);
    Design().AddGuide(0, 20, true);
    Design().AddGuide(0, 90, false);
    Design().AddGuide(1, 10, true);
    // The selected positions come back sorted, whereas GetGuides keeps the order in which the
    // guides were added.
    EXPECT_EQ(Design().GetSelectedGuidePositions(0), (std::vector<int32_t>{20, 50}));
    // The first argument is the new position of the lowest selected guide, not a distance. Guide
    // 20 goes to 30, so 50 follows by the same 10 to 60, and the unselected 90 stays.
    Design().MoveSelectedGuides(30, 0);
    EXPECT_EQ(Design().GetGuides(0), (std::vector<int32_t>{60, 30, 90}));
    // Moving 30 to 390 is a step of 360. The other guide would reach 420 and is held at 400, so
    // the distance between the two shrinks from 30 to 10.
    Design().MoveSelectedGuides(390, 0);
    EXPECT_EQ(Design().GetGuides(0), (std::vector<int32_t>{400, 390, 90})) << "held to the frame's width";
    Design().MoveSelectedGuides(-5, 1);
    EXPECT_EQ(Design().GetGuides(1), std::vector<int32_t>{0});
}

}  // namespace
