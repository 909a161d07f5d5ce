/*
 * Tests how a frame works with design mode and with the design aid shared through the canvas. Keys
 * and clicks enter through the frame, which handles its design keys first and passes the rest to a
 * root window that logs and accepts them. An empty log therefore means that the frame kept the
 * input to itself. The canvas switch for design mode reaches the frame only on a tick, so the
 * tests tick after changing it.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/win/Window.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"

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
    // Returning true reports the input as handled, so a true result from the frame does not tell
    // who took it; the log does.
    bool Log(const std::string& line)
    {
        log_->push_back(line);
        return true;
    }
    std::vector<std::string>* log_;
};

struct FrameDesign : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    std::vector<std::string> log;
    // Takes the address of log, which therefore has to be declared before it.
    Taker* root = new Taker(&f.frame, &log);
    Design& design = f.frame.GetDesign();
    int changes = 0;
    Trackable owner;

    FrameDesign()
    {
        f.frame.SetRootWindow(root);
        design.GetSelectionChangedSignal().Connect(owner, [this] { ++changes; });
        // The key state is global to the process. It is cleared before and after each test, so an
        // Alt key left down cannot leak into another one.
        Win::ResetInputState();
    }
    ~FrameDesign() override { Win::ResetInputState(); }
    bool Key(uint32_t kind, uint32_t key) { return f.frame.HandleKey(kind, key, 0, 0, false); }
};

TEST_F(FrameDesign, DesignModeFollowsTheCanvasSwitchOnEachTickUnlessExcluded)
{
    EXPECT_FALSE(design.IsDesignOn());
    f.canvas.SetDesignMode(true);
    EXPECT_FALSE(design.IsDesignOn()) << "until the tick";
    f.canvas.Tick();
    EXPECT_TRUE(design.IsDesignOn());
    design.SetDesignExcluded(true);
    f.canvas.Tick();
    EXPECT_FALSE(design.IsDesignOn());
    design.SetDesignExcluded(false);
    f.frame.AttachHost(nullptr, nullptr);
    f.canvas.Tick();
    EXPECT_FALSE(design.IsDesignOn()) << "a detached frame is never designed";
}

TEST_F(FrameDesign, InDesignModeTheBracketsToggleTheGuidesBeforeAnyWindowSeesThem)
{
    f.canvas.SetDesignMode(true);
    f.canvas.Tick();
    // Clears what setting up and entering design mode left dirty, so the full-frame rectangle
    // below can come only from the key.
    f.ClearDirty();
    EXPECT_TRUE(Key(Frame::kKeyDown, Design::kCenterGuidesKey));
    EXPECT_TRUE(design.GetShowCenterGuides());
    EXPECT_EQ(f.frame.GetDirtyRects(), std::vector<UI::Rect>{f.frame.GetRect()}) << "the marks are redrawn";
    EXPECT_TRUE(Key(Frame::kKeyDown, Design::kEdgeGuidesKey));
    EXPECT_TRUE(design.GetShowEdgeGuides());
    EXPECT_TRUE(Key(Frame::kKeyDown, Design::kCenterGuidesKey));
    EXPECT_FALSE(design.GetShowCenterGuides());
    // Three toggles were made, centre on, edge on and centre off, and each one sends the signal
    // once.
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(f.frame.IsFocusIndicatorShown()) << "a design key is no keyboard navigation";

    // What design mode leaves goes on to the windows: other keys, key-ups, clicks.
    EXPECT_TRUE(Key(Frame::kKeyDown, 'A'));
    // Only the key-down is a design key; the release of the same key goes through to the window as
    // "up 219".
    EXPECT_TRUE(Key(Frame::kKeyUp, Design::kCenterGuidesKey));
    EXPECT_TRUE(f.frame.HandleMouseEvent(Frame::kLeftDown, UI::Point(5, 5), 0, 0, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"down 65", "up 219", "click"}));
    EXPECT_EQ(changes, 3);

    // Out of design mode the brackets are ordinary keys.
    f.canvas.SetDesignMode(false);
    f.canvas.Tick();
    log.clear();
    EXPECT_TRUE(Key(Frame::kKeyDown, Design::kCenterGuidesKey));
    EXPECT_EQ(log, (std::vector<std::string>{"down 219"}));
    EXPECT_FALSE(design.GetShowCenterGuides());
}

TEST_F(FrameDesign, TheDesignAidHearsOfRemovedWindowsAndForgetsADestroyedFrame)
{
    auto aid = std::make_shared<DesignAid>();
    f.canvas.SetDesignAid(aid);
    std::vector<Window*> removed;
    aid->GetWindowRemovedSignal().Connect(owner, [&](Window* w) { removed.push_back(w); });
    Window* gone = new Window(&f.frame, nullptr, "gone");
    delete gone;
    // The window is already deleted here; its pointer serves only as an identity and is not
    // dereferenced.
    EXPECT_EQ(removed, std::vector<Window*>{gone});

    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen zoom" : "live zoom");
        auto other = std::make_unique<Frame>(&f.canvas, UI::Point(), UI::Rect(0, 99, 0, 99));
        aid->SetLiveDesignFrame(other.get());
        aid->SetBoundFrame(other.get());
        aid->GetPixelZoom().frame = other.get();
        aid->GetPixelZoom().updating = true;
        aid->GetPixelZoom().freeze.SetValue(frozen);
        // Destroying the frame must clear each reference the aid holds to it. The picture's frame
        // is the exception: it stays set when the zoom is frozen, although updating stops either
        // way.
        other.reset();
        EXPECT_EQ(aid->GetLiveDesignFrame(), nullptr);
        EXPECT_EQ(aid->GetBoundFrame(), nullptr);
        EXPECT_FALSE(aid->GetPixelZoom().updating);
        EXPECT_EQ(aid->GetPixelZoom().frame != nullptr, frozen) << "a frozen zoom keeps its picture";
        // In the frozen round the pointer is still set after the frame's end, so it is cleared
        // before the aid is used again.
        aid->GetPixelZoom().frame = nullptr;
    }
    // The aid's other frames stay as they were.
    aid->SetLiveDesignFrame(&f.frame);
    {
        Frame unrelated(&f.canvas, UI::Point(), UI::Rect(0, 9, 0, 9));
    }
    EXPECT_EQ(aid->GetLiveDesignFrame(), &f.frame);
}

TEST_F(FrameDesign, AltFInvertsThePixelZoomFreezeOnlyWhileTheDesignAidShows)
{
    auto aid = std::make_shared<DesignAid>();
    f.canvas.SetDesignAid(aid);
    std::unique_ptr<UI::Native::HostWindow> host(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&f.canvas, "Design Aid", nullptr, nullptr));
    host->OpenAt(nullptr, nullptr, "Design Aid", UI::Rect(0, 199, 0, 199), true, UI::Native::HostWindowOptions(),
                 false);
    aid->SetHostWindow(host.get());
    // Alt is set in the global key state because Key passes no modifier flags to the frame.
    Win::SetKeyDown(Win::VK_MENU, true);
    // The later checks compare with this value, so the test does not depend on whether the freeze
    // starts on or off.
    const bool before = aid->GetPixelZoom().freeze.GetValue();

    EXPECT_TRUE(Key(Frame::kKeyDown, 'F')) << "the window takes it while the aid is not shown";
    EXPECT_EQ(log, std::vector<std::string>{"down 70"});
    aid->SetShown(true);
    log.clear();
    EXPECT_TRUE(Key(Frame::kKeyDown, 'F'));
    EXPECT_TRUE(log.empty());
    EXPECT_NE(aid->GetPixelZoom().freeze.GetValue(), before);
    EXPECT_TRUE(Key(Frame::kKeyUp, 'F'));
    EXPECT_EQ(log, std::vector<std::string>{"up 70"});
    Win::SetKeyDown(Win::VK_MENU, false);
    EXPECT_TRUE(Key(Frame::kKeyDown, 'F'));
    // Without Alt the key must not toggle again: a second inversion would bring back the starting
    // value and fail here.
    EXPECT_NE(aid->GetPixelZoom().freeze.GetValue(), before);

    host->Close();
    // The aid was given a raw pointer to the host window, so it is told to drop it before the host
    // is destroyed. Pumping afterwards handles the messages still queued.
    aid->SetHostWindow(nullptr);
    host.reset();
    Win::PumpMessages();
}

}  // namespace
