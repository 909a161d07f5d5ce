/*
 * Checks how a frame passes ticks, keys, clicks and its own end on to its design tool and the
 * design aid. Most tests feed events straight into the frame; the root window's log then shows
 * what got past the tool, while the signal counter and the dirty list show what the tool did. A
 * change of design mode takes effect at the canvas's next tick, so a Tick follows each switch. The
 * last test needs no host window and looks at when a frame gets its tool.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PixelZoom.h"
#include "platform/win/Window.h"
#include "tests/support/RuntimeDesignSwitches.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameTool.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/DrawContext.h"

namespace {

using UI::Design;
using UI::DesignAid;
using UI::Frame;
using UI::Window;

// Takes every key and click, and logs them.
class Taker : public Window {
public:
    Taker(Frame* frame, std::vector<std::string>* log) : Window(frame, nullptr, "taker"), log_(log)
    {
        SetBounds(0, 0, 400, 300);
    }
    bool OnKeyDown(uint32_t key, uint32_t, bool) override { return Log("down " + std::to_string(key)); }
    bool OnKeyUp(uint32_t key, uint32_t) override { return Log("up " + std::to_string(key)); }
    bool OnLeftDown(const UI::Point&, uint32_t) override { return Log("click"); }

private:
    // Answers true just as the design tool does, so HandleKey's result cannot tell who took an
    // event; only the log can.
    bool Log(const std::string& line)
    {
        log_->push_back(line);
        return true;
    }
    // Borrowed from the fixture, whose destructor closes and drops the host while this vector is
    // still alive.
    std::vector<std::string>* log_;
};

// A frame in a shown host window, with the developer's design switch set in the sandbox registry.
struct FrameDesign : ::testing::Test {
    // Members are built in this order: the switch is set before the canvas exists, and the canvas
    // before the host that takes its address.
    TestSupport::RuntimeDesignSwitches switches;
    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Designed", nullptr, nullptr)};
    Frame* frame = nullptr;
    std::vector<std::string> log;
    Taker* root = nullptr;
    Design* design = nullptr;
    int changes = 0;
    Trackable owner;

    FrameDesign()
    {
        Win::ResetInputState();
        canvas.SetFocusIndicatorFactory(nullptr);
        host->OpenAt(nullptr, nullptr, "Designed", UI::Rect(100, 599, 100, 499), true, UI::Native::HostWindowOptions(),
                     false);
        frame = host->GetFrame();
        root = new Taker(frame, &log);
        frame->SetRootWindow(root);
        frame->SetPaintEnabled(true);
        design = &GetDesign(*frame);
        // Connected last, so nothing done while setting up is counted.
        design->GetSelectionChangedSignal().Connect(owner, [this] { ++changes; });
    }
    ~FrameDesign() override
    {
        host->Close();
        host.reset();
        // Pumping after the host is gone handles messages left by its closing while the canvas is
        // still alive.
        Win::PumpMessages();
        Win::ResetInputState();
    }
    bool Key(uint32_t kind, uint32_t key) { return frame->HandleKey(kind, key, 0, 0, false); }
    // A paint pass empties the dirty list, so that a test sees only its own invalidations.
    void ClearDirty() { frame->Paint(true); }
};

TEST_F(FrameDesign, DesignModeFollowsTheCanvasSwitchOnEachTickUnlessExcluded)
{
    EXPECT_FALSE(design->IsDesignOn());
    canvas.SetDesignMode(true);
    EXPECT_FALSE(design->IsDesignOn()) << "until the tick";
    canvas.Tick();
    EXPECT_TRUE(design->IsDesignOn());
    design->SetDesignExcluded(true);
    canvas.Tick();
    EXPECT_FALSE(design->IsDesignOn());
    design->SetDesignExcluded(false);
    canvas.Tick();
    EXPECT_TRUE(design->IsDesignOn());
    // The canvas switch is still on and the frame is no longer excluded, so the detaching alone
    // turns design off here.
    frame->AttachHost(nullptr, nullptr);
    canvas.Tick();
    EXPECT_FALSE(design->IsDesignOn()) << "a detached frame is never designed";
}

TEST_F(FrameDesign, InDesignModeTheBracketsToggleTheGuidesBeforeAnyWindowSeesThem)
{
    canvas.SetDesignMode(true);
    canvas.Tick();
    ClearDirty();
    EXPECT_TRUE(Key(Frame::kKeyDown, Design::kCenterGuidesKey));
    EXPECT_TRUE(design->GetShowCenterGuides());
    EXPECT_TRUE(frame->GetDirtyRects().empty()) << "only the selection's guide lines are redrawn";
    EXPECT_TRUE(Key(Frame::kKeyDown, Design::kEdgeGuidesKey));
    EXPECT_TRUE(design->GetShowEdgeGuides());
    EXPECT_TRUE(Key(Frame::kKeyDown, Design::kCenterGuidesKey));
    EXPECT_FALSE(design->GetShowCenterGuides());
    EXPECT_EQ(changes, 0) << "nothing is selected";
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(frame->GetFocus().IsFocusIndicatorShown()) << "a design key is no keyboard navigation";

    // Design mode takes every key, press or release, and every click: one selects the window under
    // it instead of reaching it.
    EXPECT_TRUE(Key(Frame::kKeyDown, 'A'));
    EXPECT_TRUE(Key(Frame::kKeyUp, Design::kCenterGuidesKey));
    EXPECT_TRUE(frame->HandleMouseEvent(Frame::kLeftDown, UI::Point(5, 5), 0, 0, 0));
    EXPECT_TRUE(frame->HandleMouseEvent(Frame::kLeftUp, UI::Point(5, 5), 0, 0, 0));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(design->GetSelection(), std::vector<Quendle::DesignInterface*>{root->GetDesignInterface()});
    design->ClearSelection();

    // With a window selected, a handled design key tells so.
    Window* const picked = new Window(frame, root, "picked");
    design->AddToSelection(picked->GetDesignInterface());
    // The selection steps above can send the signal too, so the count starts afresh to see the
    // key's own.
    changes = 0;
    EXPECT_TRUE(Key(Frame::kKeyDown, Design::kEdgeGuidesKey));
    EXPECT_EQ(changes, 1);

    // Out of design mode the brackets are ordinary keys.
    canvas.SetDesignMode(false);
    canvas.Tick();
    log.clear();
    EXPECT_TRUE(Key(Frame::kKeyDown, Design::kCenterGuidesKey));
    EXPECT_EQ(log, (std::vector<std::string>{"down 219"}));
    // The two presses in design mode cancelled out (off, on, off), so true here would mean that
    // the design had still acted on the last one.
    EXPECT_FALSE(design->GetShowCenterGuides());
}

TEST_F(FrameDesign, TheDesignAidHearsOfRemovedWindowsAndForgetsADestroyedFrame)
{
    canvas.ShowDesignAid();
    const std::shared_ptr<DesignAid> aid = canvas.GetDesignAid();
    ASSERT_NE(aid, nullptr);
    UI::PixelZoom* const zoom = aid->GetPixelZoom();
    ASSERT_NE(zoom, nullptr);
    std::vector<Window*> removed;
    Trackable listening;
    aid->GetWindowRemovedSignal().Connect(listening, [&](Window* w) { removed.push_back(w); });
    Window* gone = new Window(frame, nullptr, "gone");
    delete gone;
    EXPECT_EQ(removed, std::vector<Window*>{gone});

    // Each round hands one new frame to the aid and its zoom, destroys it, and expects every
    // getter to give null afterwards.
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen zoom" : "live zoom");
        auto other = std::make_unique<Frame>(&canvas, UI::Point(), UI::Rect(0, 99, 0, 99));
        aid->SetLiveDesignFrame(other.get());
        aid->SetBoundFrame(other.get());
        zoom->SetSourceFrame(other.get());
        if (frozen) {
            // The second SetSourceFrame comes while the zoom is frozen, when a new source can wait
            // in the pending slot, so that slot is covered too.
            zoom->ToggleFreeze();
            zoom->SetSourceFrame(other.get());
        }
        other.reset();
        EXPECT_EQ(aid->GetLiveDesignFrame(), nullptr);
        EXPECT_EQ(aid->GetBoundFrame(), nullptr);
        EXPECT_EQ(zoom->GetSourceFrame(), nullptr);
        EXPECT_EQ(zoom->GetPendingFrame(), nullptr) << "a frozen zoom keeps its picture, never the frame";
        if (frozen)
            zoom->ToggleFreeze();
    }
    // The aid's other frames stay as they were.
    aid->SetLiveDesignFrame(frame);
    {
        // Lives and dies within this block: the end of a frame the aid does not hold must leave
        // its pointers alone.
        Frame unrelated(&canvas, UI::Point(), UI::Rect(0, 9, 0, 9));
    }
    EXPECT_EQ(aid->GetLiveDesignFrame(), frame);
}

// Design mode stays off here, so a key the aid leaves alone reaches the root and shows in the log.
// The freeze is compared with its start value, so the test holds whichever way the zoom begins.
TEST_F(FrameDesign, AltFInvertsThePixelZoomFreezeOnlyWhileTheDesignAidShows)
{
    canvas.ShowDesignAid();
    const std::shared_ptr<DesignAid> aid = canvas.GetDesignAid();
    UI::PixelZoom* const zoom = aid->GetPixelZoom();
    Win::SetKeyDown(Win::VK_MENU, true);
    const bool before = zoom->IsFrozen();

    EXPECT_TRUE(Key(Frame::kKeyDown, 'F')) << "the window takes it while the aid is not shown";
    EXPECT_EQ(log, std::vector<std::string>{"down 70"});
    aid->Show();
    ASSERT_TRUE(aid->IsShown());
    log.clear();
    EXPECT_TRUE(Key(Frame::kKeyDown, 'F'));
    EXPECT_TRUE(log.empty());
    EXPECT_NE(zoom->IsFrozen(), before);
    // Only the press is taken: the release goes on to the root, which saw no press for it.
    EXPECT_TRUE(Key(Frame::kKeyUp, 'F'));
    EXPECT_EQ(log, std::vector<std::string>{"up 70"});
    Win::SetKeyDown(Win::VK_MENU, false);
    EXPECT_TRUE(Key(Frame::kKeyDown, 'F'));
    // F without Alt leaves the freeze as the Alt press set it; a second toggle would have brought
    // back the start value.
    EXPECT_NE(zoom->IsFrozen(), before);

    // Hidden again, the key is the window's once more.
    aid->HidePanel();
    EXPECT_FALSE(aid->IsShown());
    Win::SetKeyDown(Win::VK_MENU, true);
    log.clear();
    EXPECT_TRUE(Key(Frame::kKeyDown, 'F'));
    EXPECT_EQ(log, std::vector<std::string>{"down 70"});
    Win::SetKeyDown(Win::VK_MENU, false);
}

}  // namespace

namespace {

// The design tool's creator taken away for one test, as in a program that has made no canvas yet.
struct NoToolCreator {
    // Saved by the initializer before the constructor body clears it. The creator is shared by the
    // whole program, so leaving it null would reach later tests.
    UI::FrameToolCreator saved = UI::GetFrameToolCreator();
    NoToolCreator() { UI::SetFrameToolCreator(nullptr); }
    ~NoToolCreator() { UI::SetFrameToolCreator(saved); }
};

}  // namespace

TEST(FrameTool, ACanvasFrameHoldsItsDesignFromItsStartAndAnEarlierFrameGetsOneOnFirstUse)
{
    {
        // Declared before the frame, so the creator comes back only after the frame is destroyed.
        const NoToolCreator none;
        Frame loose(nullptr, UI::Point(0, 0), UI::Rect(0, 99, 0, 99));
        EXPECT_EQ(loose.GetTool(), nullptr);
        // GetDesign gives the frame a design when it has no tool, even with no creator set.
        Design& design = UI::GetDesign(loose);
        ASSERT_NE(loose.GetTool(), nullptr);
        EXPECT_EQ(&UI::GetDesign(loose), &design) << "made once";
        EXPECT_FALSE(loose.GetTool()->IsOn());
    }
    UI::Canvas canvas{"UI/Layouts"};
    Frame frame(&canvas, UI::Point(0, 0), UI::Rect(0, 99, 0, 99));
    UI::FrameTool* const tool = frame.GetTool();
    ASSERT_NE(tool, nullptr) << "the canvas installs the designer before its frames are made";
    // The flag is set through the design and read back through the tool, so it matches only if
    // both reach the same state.
    UI::GetDesign(frame).SetDesignExcluded(true);
    EXPECT_EQ(frame.GetTool(), tool);
    EXPECT_TRUE(tool->IsExcluded()) << "the tool is the frame's design object";
}
