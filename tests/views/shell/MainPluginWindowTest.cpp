/*
 * Drives the editor's main window through native parents, posted and sent messages, ticks,
 * rebuilds and console lines. The fixture opens a RecordingWindow on a shared canvas with a fake
 * plug-in; time comes from a manual clock and ticks from calling the canvas's preTickHook, so no
 * test has to wait for real time to pass. Effects are read from the recorder, the fake plug-in and
 * the native windows. The editor has to go before its native parents, and a test that opens a
 * second one resets the first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "controller/KeyValueCoding.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"
#include "platform/win/WindowPlacement.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/PulseOverlayTimer.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

namespace {

using ShellTest::FakePlugin;
using UI::MainPluginWindow;
using UI::MainPluginWindowNativeState;

// The base window with its hooks recorded.
class RecordingWindow : public MainPluginWindow {
public:
    using MainPluginWindow::MainPluginWindow;
    void Update() override { ++updates; }
    // Returns false and leaves the last argument untouched, so the recorder does not take the key;
    // the key test sees each one in both phases.
    bool HandleKey(uint32_t phase, uint32_t kind, uint32_t key, uint8_t keyByte, uint32_t, bool, bool&) override
    {
        keys.push_back({phase, kind, key, keyByte});
        return false;
    }
    struct Key {
        uint32_t phase, kind, key;
        uint8_t keyByte;
        bool operator==(const Key&) const = default;
    };
    int updates = 0;
    std::vector<Key> keys;
    std::vector<uint8_t> bytes;

protected:
    void OnByteNotification(uint8_t byte) override { bytes.push_back(byte); }
};

// Counts its paints.
class CountingWindow : public UI::Window {
public:
    using UI::Window::Window;
    void Paint(UI::DrawContext& dc) override
    {
        ++paints;
        UI::Window::Paint(dc);
    }
    int paints = 0;
};

class MainPluginWindowTest : public ::testing::Test {
protected:
    MainPluginWindowTest() { Win::ResetInputState(); }
    ~MainPluginWindowTest() override
    {
        // The editor goes before the native windows it sits in, then those go newest first, since
        // a test makes a parent or owner before what depends on it. The last pump delivers
        // messages the closing leaves behind.
        window_.reset();
        for (auto it = natives_.rbegin(); it != natives_.rend(); ++it)
            Win::DestroyWindow(*it);
        Win::PumpMessages();
    }

    // A null state makes the window create its own native state; a given one is taken over with
    // its host window. make_unique builds the new window before the assignment destroys the one
    // held, so reset window_ before opening again on the same canvas.
    RecordingWindow& Open(Win::HWND parentWindow, std::shared_ptr<MainPluginWindowNativeState> state = {})
    {
        ShellTest::RegisterEditorLayers();
        window_ = std::make_unique<RecordingWindow>(canvas_, parentWindow, 0, 0, &plugin_, state);
        Win::PumpMessages();
        return *window_;
    }
    Win::HWND Native(Win::HWND parentWindow, uint32_t style)
    {
        natives_.push_back(ShellTest::MakeNativeWindow(parentWindow, style));
        return natives_.back();
    }
    // Tick i comes at start + i * step in unsigned arithmetic, so a run can cross the 32-bit wrap.
    // It needs an open window, as the hook is null once the window is gone.
    void TickEvery(uint32_t start, uint32_t step, int count)
    {
        for (int i = 0; i < count; ++i) {
            clock_.now = start + static_cast<uint32_t>(i) * step;
            canvas_->preTickHook();
        }
    }

    // installed_ is built from clock_ and window_ points to plugin_, so the order matters: members
    // go in reverse, the window first and the clock last.
    ShellTest::ManualClock clock_;
    Win::ScopedTickClock installed_{clock_};
    std::shared_ptr<UI::Canvas> canvas_ = std::make_shared<UI::Canvas>("UI/Layouts");
    FakePlugin plugin_;
    std::vector<Win::HWND> natives_;
    std::unique_ptr<RecordingWindow> window_;
};

TEST_F(MainPluginWindowTest, OpensItsHostWindowInTheParentWithTheProductsNamesAndLimits)
{
    const Win::HWND parent = Native(nullptr, Win::WS_POPUP);
    RecordingWindow& window = Open(parent);
    UI::Native::HostWindow* host = window.GetHostWindow();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetName(), String("Main Window HostWindow"));
    EXPECT_EQ(host->GetTitle(), String("PELLUXZYQK HostWindow"));
    EXPECT_EQ(Win::GetParent(host->GetNativeHandle()), parent);
    UI::Frame* frame = host->GetFrame();
    EXPECT_EQ(frame, window.GetDSPFrame());
    EXPECT_EQ(frame->GetName(), String("MainPluginWindow Frame"));
    EXPECT_EQ(frame->GetWidth(), 720);
    EXPECT_EQ(frame->GetHeight(), 370);
    EXPECT_EQ(window.GetDSPFrame()->GetMainWindow(), &window);
    EXPECT_EQ(window.GetDSPFrame()->GetPlugin(), &plugin_);
    const UI::Native::HostWindow::SizeLimits& limits = host->GetSizeLimits();
    // The smallest size equals the opening size, so the limits leave room to grow to 1400 by 850
    // but none to shrink below 720 by 370.
    EXPECT_EQ(limits.minWidth, 720);
    EXPECT_EQ(limits.minHeight, 370);
    EXPECT_EQ(limits.maxWidth, 1400);
    EXPECT_EQ(limits.maxHeight, 850);
    EXPECT_EQ(canvas_->GetMainFrame(), frame);
    EXPECT_EQ(canvas_->GetKeyFrame(), frame);
    EXPECT_EQ(Controller::KeyValueCoding::FindByKeyPath<Controller::KeyValueCoding>(canvas_.get(), "dsp"),
              plugin_.GetRootController());
    ASSERT_NE(window.GetPulseOverlayTimer(), nullptr);
    EXPECT_EQ(window.GetPulseOverlayTimer()->GetName(), String("MainPluginWindow Pulse Overlay Timer"));
    EXPECT_EQ(window.GetPulseOverlayTimer()->GetFrame(), frame);
    EXPECT_EQ(plugin_.editorsCreated, 1);
    EXPECT_EQ(window.GetConsoleManager()->GetDelegate(), &window);
    EXPECT_EQ(window.GetRootFrame(), frame);
    EXPECT_EQ(window.GetTickInterval(), 33);
}

TEST_F(MainPluginWindowTest, ARebuildKeepsTheNativeWindowAndTheLastOwnerClosesIt)
{
    const Win::HWND parent = Native(nullptr, Win::WS_POPUP);
    const std::shared_ptr<MainPluginWindowNativeState> empty;
    Open(parent, empty);
    EXPECT_EQ(empty, nullptr) << "the caller's reference stays as it was";
    // This second reference keeps the native state alive after the window is gone, so the raw host
    // pointer below stays usable until state.reset().
    std::shared_ptr<MainPluginWindowNativeState> state = window_->GetNativeState();
    ASSERT_NE(state, nullptr);
    UI::Native::HostWindow* host = window_->GetHostWindow();
    const Win::HWND native = host->GetNativeHandle();

    window_.reset();
    EXPECT_TRUE(Win::IsWindow(native));
    // Nothing may lead from the surviving parts to the destroyed window: the host has let go of
    // its frame and the canvas of its tick hook.
    EXPECT_EQ(host->GetFrame(), nullptr);
    EXPECT_EQ(canvas_->preTickHook, nullptr);

    int limitSignals = 0;
    Trackable tracker;
    host->SizeLimitsChanged.Connect(tracker, [&limitSignals] { ++limitSignals; });
    RecordingWindow& rebuilt = Open(parent, state);
    EXPECT_EQ(rebuilt.GetHostWindow(), host);
    EXPECT_EQ(host->GetNativeHandle(), native);
    EXPECT_EQ(host->GetFrame(), rebuilt.GetDSPFrame());
    EXPECT_EQ(limitSignals, 4) << "each limit announced on its own";
    EXPECT_EQ(plugin_.editorsCreated, 2);

    window_.reset();
    EXPECT_TRUE(Win::IsWindow(native));
    // With the rebuilt window already gone, this is the last reference, and only dropping it
    // closes the native window.
    state.reset();
    Win::PumpMessages();
    EXPECT_FALSE(Win::IsWindow(native));
}

TEST_F(MainPluginWindowTest, WithoutAParentTheHostWindowIsTopLevelAndNoParentIsRedrawn)
{
    RecordingWindow& window = Open(nullptr);
    EXPECT_EQ(Win::GetParent(window.GetHostWindow()->GetNativeHandle()), nullptr);
    // Ticks at 1000 and 1020: the second is less than the 33 ms interval after the first, so
    // Update runs once, while the plug-in is ticked both times.
    TickEvery(1000, 20, 2);
    EXPECT_EQ(window.updates, 1);
    EXPECT_EQ(plugin_.ticks, 2);
}

// A paint the host forwards names the window's pixels; the frame repaints the points they cover,
// so at scale 2 pixels 800 to 999 are points 400 to 499.
TEST_F(MainPluginWindowTest, AForwardedPaintRepaintsThePointsItsPixelsCover)
{
    for (const int32_t scale : {1, 2}) {
        SCOPED_TRACE(scale);
        RecordingWindow& window = Open(Native(nullptr, Win::WS_POPUP));
        auto& host = static_cast<UI::Native::HostWindowWindows&>(*window.GetHostWindow());
        host.SetDisplayScale(static_cast<float>(scale));
        host.SetBounds(0, 0, 720 * scale, 370 * scale);
        UI::DSPFrame* frame = window.GetDSPFrame();
        auto* root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, 720, 370);
        frame->SetRootWindow(root);
        auto* left = new CountingWindow(frame, root, "Left");
        left->SetBounds(0, 0, 100, 50);
        auto* right = new CountingWindow(frame, root, "Right");
        right->SetBounds(400, 0, 100, 50);
        // A full paint first, pumped through, so that the counts set to zero below pick up nothing
        // but the part invalidated next.
        frame->SetPaintEnabled(true);
        frame->Paint(true);
        Win::PumpMessages();
        left->paints = 0;
        right->paints = 0;

        // A RECT leaves out its right and bottom edges, so this covers exactly the Right window;
        // Left ends at point 99 and must stay unpainted.
        const Win::RECT part{400 * scale, 0, 500 * scale, 50 * scale};
        Win::InvalidateRect(host.GetNativeHandle(), &part, false);
        EXPECT_TRUE(window.HandleHostMessage(MainPluginWindow::kHostPaintMessage));
        EXPECT_EQ(right->paints, 1);
        EXPECT_EQ(left->paints, 0);
        window_.reset();
    }
}

// Ticks every 20 ms, from an ordinary count and from just before the 32-bit count wraps, where
// "last + 33" would stay near 2^32 while the count starts again at 0.
TEST_F(MainPluginWindowTest, UpdateRunsOnEverySecondTwentyMillisecondTickAcrossTheWrap)
{
    for (const uint32_t start : {1000u, 0xFFFFFFDAu}) {
        SCOPED_TRACE(start);
        RecordingWindow& window = Open(nullptr);
        std::vector<int> updatedAt;
        // One tick per call, to note which ones update. From 0xFFFFFFDA, which is 38 below the
        // wrap, tick 2 comes at count 2: the unsigned difference is 40, enough for an update,
        // whereas last + 33 is 0xFFFFFFFB and 2 lies far below it.
        for (int i = 0; i < 10; ++i) {
            const int before = window.updates;
            TickEvery(start + static_cast<uint32_t>(i) * 20u, 20, 1);
            if (window.updates != before)
                updatedAt.push_back(i);
        }
        EXPECT_EQ(updatedAt, (std::vector<int>{0, 2, 4, 6, 8}));
        window_.reset();
    }
}

TEST_F(MainPluginWindowTest, ThePendingRebuildStopsTheTickAndTheFirstTickRedrawsTheParentOnce)
{
    const Win::HWND parent = Native(nullptr, Win::WS_POPUP);
    RecordingWindow& window = Open(parent);
    plugin_.rebuildPending = true;
    // The steps of 40 ms are longer than the interval, so it is the pending rebuild alone that
    // holds back the updates.
    TickEvery(1000, 40, 3);
    EXPECT_EQ(window.updates, 0);
    EXPECT_EQ(plugin_.ticks, 0);
    EXPECT_EQ(Win::GetRedrawRecord(parent).count, 0u);

    plugin_.rebuildPending = false;
    TickEvery(2000, 40, 3);
    EXPECT_EQ(window.updates, 3);
    EXPECT_EQ(plugin_.ticks, 3);
    // The blocked ticks did not use up the redraw; the first one let through did it and the next
    // two left the parent alone.
    EXPECT_EQ(Win::GetRedrawRecord(parent).count, 1u);
    EXPECT_EQ(Win::GetRedrawRecord(parent).lastFlags,
              Win::RDW_INVALIDATE | Win::RDW_NOERASE | Win::RDW_ALLCHILDREN | Win::RDW_UPDATENOW);
}

// The editor in a parent inside a window that another window owns, as a floating plug-in window
// is: the owned top-level window becomes layered.
TEST_F(MainPluginWindowTest, OpacityIsRecordedAndAppliedToTheOwnedRootWindow)
{
    const Win::HWND owner = Native(nullptr, Win::WS_POPUP);
    const Win::HWND root = Native(owner, Win::WS_POPUP);
    const Win::HWND parent = Native(root, Win::WS_CHILD);
    // GA_ROOTOWNER follows parents and owners alike, which confirms the chain: parent is a child
    // of root, and root is owned by owner.
    ASSERT_EQ(Win::GetAncestor(parent, Win::GA_ROOTOWNER), owner);
    RecordingWindow& window = Open(parent);
    struct Case {
        float percent;
        uint8_t recorded;
        std::optional<uint8_t> applied;
    };
    // The order matters: 150 follows 10 and -5 follows 50, so an opaque value must also take the
    // layered style off again. 50 percent is 127.5, recorded and applied as 128; 10 percent is
    // recorded as 26 but applied as 51, so the window stays more visible than the number kept.
    const Case cases[] = {
        {100.0f, 255, std::nullopt}, {50.0f, 128, 128}, {10.0f, 26, 51},
        {150.0f, 255, std::nullopt}, {50.0f, 128, 128}, {-5.0f, 255, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        window.SetOpacity(c.percent);
        EXPECT_EQ(window.GetOpacity(), c.recorded);
        const auto style = static_cast<uint32_t>(Win::GetWindowLongPtrW(root, Win::GWL_EXSTYLE));
        EXPECT_EQ((style & Win::WS_EX_LAYERED) != 0, c.applied.has_value());
        uint8_t alpha = 0;
        uint32_t flags = 0;
        if (c.applied) {
            ASSERT_TRUE(Win::GetLayeredWindowAttributes(root, nullptr, &alpha, &flags));
            EXPECT_EQ(alpha, *c.applied);
            EXPECT_EQ(flags, Win::LWA_ALPHA);
        }
    }
}

// The slider that sets the opacity lies in the options tool window, which is the active window
// while the user drags it: the editor's window takes the opacity, never the tool window.
TEST_F(MainPluginWindowTest, WhileAToolWindowIsActiveTheEditorsWindowTakesTheOpacity)
{
    const Win::HWND owner = Native(nullptr, Win::WS_POPUP);
    const Win::HWND root = Native(owner, Win::WS_POPUP);
    const Win::HWND parent = Native(root, Win::WS_CHILD);
    RecordingWindow& window = Open(parent);
    // Local to the test, so the tool window is destroyed before the fixture closes the editor it
    // was opened against.
    const std::unique_ptr<UI::Native::HostWindow> tool(UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(
        canvas_.get(), String("Tool HostWindow"), nullptr, nullptr));
    tool->OpenAt(nullptr, window.GetHostWindow()->GetNativeHandle(), String("Tool"), UI::Rect(0, 299, 0, 199), true,
                 UI::Native::HostWindowOptions(), false);
    ASSERT_NE(tool->GetNativeHandle(), nullptr);
    Win::SetActiveWindow(tool->GetNativeHandle());
    ASSERT_EQ(UI::Native::PlatformSupportFactoryImpl::Get().GetActiveNativeWindow(), tool->GetNativeHandle());

    window.SetOpacity(50.0f);
    uint8_t alpha = 0;
    ASSERT_TRUE(Win::GetLayeredWindowAttributes(root, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(
        static_cast<uint32_t>(Win::GetWindowLongPtrW(tool->GetNativeHandle(), Win::GWL_EXSTYLE)) & Win::WS_EX_LAYERED,
        0u);
}

TEST_F(MainPluginWindowTest, WithoutAnOwnerNoWindowChangesButTheOpacityIsRecorded)
{
    // A top-level window with no owner: there is no owned root to make layered, so 128 is kept
    // only as the window's own record.
    const Win::HWND parent = Native(nullptr, Win::WS_POPUP);
    RecordingWindow& window = Open(parent);
    window.SetOpacity(50.0f);
    EXPECT_EQ(window.GetOpacity(), 128);
    EXPECT_EQ(static_cast<uint32_t>(Win::GetWindowLongPtrW(parent, Win::GWL_EXSTYLE)) & Win::WS_EX_LAYERED, 0u);
}

TEST_F(MainPluginWindowTest, OpacityPercentsRoundHalfAwayAndOutOfRangeIsOpaque)
{
    // Percent times 2.55: 10 gives 25.5 and so 26. 0 is in range and stays fully transparent,
    // while -0.3 is already out of range and gives 255 rather than 0.
    const std::pair<float, uint8_t> cases[] = {{0.0f, 0},     {50.0f, 128},  {10.0f, 26},  {100.0f, 255},
                                               {100.1f, 255}, {150.0f, 255}, {-0.3f, 255}, {-5.0f, 255}};
    for (const auto& [percent, alpha] : cases) {
        SCOPED_TRACE(percent);
        EXPECT_EQ(MainPluginWindow::OpacityAlpha(percent), alpha);
    }
}

TEST_F(MainPluginWindowTest, TheVersionTextHasThreeLinesEndedByCarriageReturnLineFeed)
{
    RecordingWindow& window = Open(nullptr);
    for (const int32_t format : {0, 2}) {
        SCOPED_TRACE(format);
        // Changed after the window opened, so the text must be put together from the plug-in's
        // present format at each call.
        plugin_.format = format;
        const std::string text = window.GetVersionText().Bytes();
        std::vector<std::string> lines;
        std::size_t start = 0;
        // start moves past each line end found, so after the loop it equals the text's size only
        // if nothing follows the last one.
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << "the text ends with a line end";
        ASSERT_EQ(lines.size(), 3u);
        for (const std::string& line : lines)
            EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(lines[0], "PELLUXZYQK Free v2.0.0.46");
        EXPECT_EQ(lines[1].find(" SA Hook") != std::string::npos, format == 0);
    }
}

TEST_F(MainPluginWindowTest, BuildInfoSetsItsFiveEntriesReplacingExistingOnes)
{
    RecordingWindow& window = Open(nullptr);
    // One key that FillBuildInfo also sets and one it does not: version is overwritten, other
    // survives, and the five entries plus other make six.
    std::map<String, String> info{{"version", "old"}, {"other", "kept"}};
    window.FillBuildInfo(info);
    EXPECT_EQ(info.at("build"), String("46"));
    EXPECT_EQ(info.at("version"), String("2.0.0"));
    EXPECT_EQ(info.at("format"), String("VST"));
    EXPECT_EQ(info.at("refcon"), String("1364"));
    EXPECT_EQ(info.count("host"), 1u);
    EXPECT_EQ(info.at("other"), String("kept"));
    EXPECT_EQ(info.size(), 6u);
}

TEST_F(MainPluginWindowTest, EditorNotificationsClearTheFlagAndFreeTheirByte)
{
    RecordingWindow& window = Open(nullptr);
    const Win::HWND native = window.GetHostWindow()->GetNativeHandle();
    // Windows gives the same number for the same registered name, so the sender needs nothing but
    // the name to reach the window's handler.
    const uint32_t message = Win::RegisterWindowMessageA(MainPluginWindow::kAudioMessageName);

    EXPECT_EQ(Win::SendMessageW(native, message, MainPluginWindow::kEditorNotification, 0), 0);
    EXPECT_FALSE(plugin_.notificationPending);

    // Allocated as the plug-in's other thread does; the handler frees it (the leak check sees it).
    Win::PostMessageW(native, message, MainPluginWindow::kByteNotification,
                      reinterpret_cast<Win::LPARAM>(new uint8_t(7)));
    // A null byte pointer is accepted and records nothing. The unknown code 5 after it returns 0
    // and must leave its argument 1 alone, since that is no pointer to free.
    Win::PostMessageW(native, message, MainPluginWindow::kByteNotification, 0);
    EXPECT_EQ(Win::SendMessageW(native, message, 5, 1), 0);
    Win::PumpMessages();
    EXPECT_EQ(window.bytes, std::vector<uint8_t>{7});
}

TEST_F(MainPluginWindowTest, KeysReachHandleKeyBeforeAndAfterTheFrame)
{
    RecordingWindow& window = Open(nullptr);
    const Win::HWND native = window.GetHostWindow()->GetNativeHandle();
    Win::SendMessageW(native, Win::WM_KEYDOWN, 'A', 0);
    // Bit 24 is the extended-key flag, which for Return means the Enter key of the numeric pad.
    Win::SendMessageW(native, Win::WM_KEYUP, Win::VK_RETURN, Win::LPARAM{1} << 24);
    using Key = RecordingWindow::Key;
    // Phase 0 is the call before the frame, phase 1 the one after; kind is 0 for the press and 1
    // for the release.
    EXPECT_EQ(window.keys,
              (std::vector<Key>{
                  {0, 0, 'A', 'A'}, {1, 0, 'A', 'A'}, {0, 1, 0x1000, Win::VK_RETURN}, {1, 1, 0x1000, Win::VK_RETURN}}));
}

TEST_F(MainPluginWindowTest, TheConsoleReachesItsManagerAndTheWindowsSignals)
{
    RecordingWindow& window = Open(nullptr);
    Trackable tracker;
    std::vector<String> texts;
    window.textSignal.Connect(tracker, [&texts](String& text) { texts.push_back(text); });
    // A line that names no command reaches the window's signal through the manager.
    window.ExecuteConsoleCommand("palette");
    EXPECT_EQ(texts, std::vector<String>{"palette"});
    String text("hello");
    window.EmitText(text);
    EXPECT_EQ(texts, (std::vector<String>{"palette", "hello"}));

    int presets = 0;
    window.presetMessageSignal.Connect(
        tracker, [&presets](ConsoleCommand::ConsoleCommandPresetMessage&, bool flag) { presets += flag ? 1 : 0; });
    ConsoleCommand::ConsoleCommandPresetMessage preset = ConsoleCommand::kPresetSaveAll;
    window.SendPresetMessage(preset, true);
    EXPECT_EQ(presets, 1);
    // The typed command comes out at the same signal as the direct call, with its flag true, since
    // a false would have added 0.
    window.ExecuteConsoleCommand("preset status");
    EXPECT_EQ(presets, 2);
    EXPECT_EQ(window.GetRootController(), plugin_.GetRootController());
    EXPECT_EQ(window.GetSettings(), plugin_.GetSettings());
}

// A command that throws must not unwind through the frame's event handling or the host's loop.
TEST_F(MainPluginWindowTest, AFailingConsoleLineIsToldAndTheNextOneRuns)
{
    RecordingWindow& window = Open(nullptr);
    ConsoleCommand::Action empty;
    // The canvas is given a pointer to a local here, and it outlives this test body, so the name
    // is removed again at the end.
    window.GetCanvas()->AddKeyValueCodingChild("broken", boost::any(&empty));
    int thrown = 0;
    ASSERT_TRUE(window.GetConsoleManager()->AddCommand("throws", "", [&](const String&) {
        ++thrown;
        throw std::runtime_error("deliberate");
    }));
    Trackable tracker;
    std::vector<String> texts;
    window.textSignal.Connect(tracker, [&texts](String& text) { texts.push_back(text); });
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(window.ExecuteConsoleCommand("broken"));
    EXPECT_NO_THROW(window.ExecuteConsoleCommand("throws"));
    window.ExecuteConsoleCommand("next");
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(texts, std::vector<String>{"next"});
    // One line told per failure; the line that works writes nothing there. The text signal got
    // only next, so a failed command is not passed on as text either.
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 2) << told;
    EXPECT_NE(told.find("broken"), std::string::npos) << told;
    EXPECT_NE(told.find("deliberate"), std::string::npos) << told;
    window.GetCanvas()->RemoveKeyValueCodingChild("broken");
}

}  // namespace
