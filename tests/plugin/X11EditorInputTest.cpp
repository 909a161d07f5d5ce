#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/keysym.h>

#include "tests/plugin/X11RunningHost.h"
#include "tests/support/RunHost.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/platform/X11Client.h"

// pellux-host editor in its X11 window, played as a person plays it: the pointer and the keys
// come from the X server (XTest), which picks the window under the pointer and the focus window
// itself. What the input set is read back through the parameter interface after the window
// manager's close. The OpenGL overlay is forced on (QX_GL_OVERLAY=on), as users with a GPU have
// it; the software path runs the same clicks with the overlay off.
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kHeaderColour = 0x313A42u;
constexpr uint32_t kPageColour = 0x13161Au;
// The vectorscope's guide lines: the page's border colour.
constexpr uint32_t kGuideColour = 0x313A42u;

// Points of the page at scale 1, in the editor's own units.
struct PagePoint {
    int x;
    int y;
};
// The vectorscope's modes, left to right: Polar Level, Polar Sample, Lissajous.
constexpr PagePoint kPolarLevel{35, 75};
constexpr PagePoint kPolarSample{74, 75};
constexpr PagePoint kLissajous{113, 75};
constexpr PagePoint kBypass{564, 25};
constexpr PagePoint kStereoizePower{644, 73};
constexpr PagePoint kModeI{667, 345};
constexpr PagePoint kModeII{692, 345};
constexpr PagePoint kWidthHandle{611, 210};
constexpr PagePoint kDelayReadout{681, 302};
constexpr PagePoint kResizeHandle{713, 363};
constexpr PagePoint kAway{300, 200};

class X11EditorInput : public HostTest::X11HostTest {
protected:
    // pellux-host editor with the state kept in the scratch folder, its window mapped and painted.
    void Start(const std::vector<std::string>& extra = {}, int scale = 1, int width = 720, int height = 370)
    {
        scale_ = scale;
        std::vector<std::string> arguments = {"editor", "--save-state", State()};
        if (scale != 1)
            arguments.insert(arguments.end(), {"--scale", std::to_string(scale)});
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        host_.emplace(arguments);
        window_ = HostTest::FindEditorWindow(before, width * scale, height * scale);
        ASSERT_NE(window_, 0u) << "no editor window was mapped";
        editor_ = X11Client::Children(window_).back();
        ASSERT_EQ(HostTest::WaitForPixel(editor_, 300 * scale, 10 * scale, kHeaderColour), kHeaderColour)
            << "not painted";
    }
    std::string State() const { return folder_.File("editor.state").string(); }

    // The page's point, at the editor's scale, as the server moves the pointer there.
    void MoveTo(PagePoint p) const { XTestInput::MoveTo(editor_, p.x * scale_, p.y * scale_); }
    void ClickAt(PagePoint p) const
    {
        MoveTo(p);
        XTestInput::Click();
        Settle();
    }
    // Double-clicks the delay's readout. The delay takes input while the stereoizer is on, and
    // its readout shows while the pointer rests over the slider.
    void OpenDelayEntry() const
    {
        ClickAt(kStereoizePower);
        MoveTo(kDelayReadout);
        XTestInput::MoveBy(1, 0);
        Settle(400ms);
        XTestInput::DoubleClick();
        Settle(400ms);
    }
    // Rests the pointer on Bypass: the popups shown since `before`, once the tip's time is up.
    std::vector<X11Client::WindowId> HoverOverBypass(const std::vector<X11Client::WindowId>& before) const;
    // Time for the host to take what the server sent it.
    static void Settle(std::chrono::milliseconds time = 150ms)
    {
        XTestInput::Sync();
        std::this_thread::sleep_for(time);
    }

    // The window manager's close; the program's exit code.
    std::optional<int> Close()
    {
        X11Client::SendDeleteWindow(window_);
        X11Client::Sync();
        return host_->Wait(10s);
    }
    // The value text of the parameter's row as `params --all` prints it from the saved state.
    std::string Param(const std::string& name) const
    {
        const HostTest::Outcome params = HostTest::RunHost({"params", "--all", "--load-state", State()});
        EXPECT_EQ(params.exitCode, 0) << params.err;
        const std::string key = " " + name + "  ";
        const size_t at = params.out.find(key);
        if (at == std::string::npos)
            return "(no row " + name + ")";
        const size_t end = params.out.find('\n', at);
        std::string row = params.out.substr(at + key.size(), end - at - key.size());
        row.erase(0, row.find_first_not_of(' '));
        // The value ends where the two blanks before the row's note begin.
        return row.substr(0, row.find("  "));
    }
    // The editor's picture as the display shows it, for a look.
    void SavePicture(const std::string& name, int width, int height) const
    {
        // No more than the window has: the server refuses a larger read.
        X11Client::Attributes shown;
        if (!X11Client::Query(editor_, shown) || shown.width < width || shown.height < height) {
            ADD_FAILURE() << name << ": the editor is " << shown.width << " x " << shown.height;
            return;
        }
        X11Client::SaveCapture(X11Client::Capture(editor_, width, height), width, height, name);
    }

    // The screen from its corner to the editor window's far corner: a window's own picture leaves
    // out the popups above it (tips, the inline entry).
    void SaveScreenPicture(const std::string& name) const
    {
        X11Client::Attributes shown;
        ASSERT_TRUE(X11Client::Query(window_, shown));
        const int width = shown.x + shown.width;
        const int height = shown.y + shown.height;
        X11Client::SaveCapture(X11Client::Capture(X11Client::Root(), width, height), width, height, name);
    }

    TestSupport::ScopedEnvironment overlay_{"QX_GL_OVERLAY", std::string("on")};
    TestSupport::ScratchFolder folder_;
    X11Client::WindowId window_ = 0;
    X11Client::WindowId editor_ = 0;
    int scale_ = 1;
};

// The clicks with the overlay forced on, and again on the software path.
class X11EditorClicks : public X11EditorInput, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        X11EditorInput::SetUp();
        overlay_.emplace("QX_GL_OVERLAY", std::string(GetParam()));
    }
    std::optional<TestSupport::ScopedEnvironment> overlay_;
};

TEST_P(X11EditorClicks, ModeButtonsBypassAndTheStereoizerSetTheirParameters)
{
    struct Run {
        std::vector<PagePoint> clicks;
        const char* mode;
        const char* bypass;
        const char* stereoizer;
        const char* stereoizerMode;
    };
    // Each run starts from the state the one before saved. While bypassed, the page lies under its
    // bypass layer, which takes the page's clicks; the header's Bypass stays within reach.
    const Run runs[] = {
        {{kPolarLevel, kStereoizePower, kModeI, kBypass}, "PolarPeak (2)", "On (1)", "On (1)", "Haas (0)"},
        {{kBypass, kLissajous, kModeII}, "Rectangular (0)", "Off (0)", "On (1)", "Velvet (1)"},
        {{kPolarSample, kStereoizePower}, "PolarSample (1)", "Off (0)", "Off (0)", "Velvet (1)"},
    };
    bool first = true;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.mode);
        ASSERT_NO_FATAL_FAILURE(
            Start(first ? std::vector<std::string>{} : std::vector<std::string>{"--load-state", State()}));
        if (std::string(GetParam()) == "on")
            EXPECT_FALSE(X11Client::Children(editor_).empty()) << "the OpenGL overlay is on";
        else
            EXPECT_TRUE(X11Client::Children(editor_).empty()) << "the overlay is off";
        if (first)
            SavePicture(std::string("X11EditorInputBefore-") + GetParam() + ".png", 720, 370);
        for (const PagePoint& point : run.clicks)
            ClickAt(point);
        if (first)
            SavePicture(std::string("X11EditorInputAfter-") + GetParam() + ".png", 720, 370);
        ASSERT_EQ(Close(), std::optional<int>(0));
        EXPECT_EQ(Param("SmoothVectorscope Mode"), run.mode);
        EXPECT_EQ(Param("Global Bypass"), run.bypass);
        EXPECT_EQ(Param("Enable Stereoizer"), run.stereoizer);
        EXPECT_EQ(Param("Stereoizer Mode"), run.stereoizerMode);
        first = false;
    }
}

INSTANTIATE_TEST_SUITE_P(X11, X11EditorClicks, ::testing::Values("on", "off"));

TEST_F(X11EditorInput, TheWidthHandleDragsTakesAWheelNotchAndResetsOnADoubleClick)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    MoveTo(kWidthHandle);
    XTestInput::Press(1);
    XTestInput::MoveBy(0, -60, 12);
    XTestInput::Release(1);
    Settle();
    ASSERT_EQ(Close(), std::optional<int>(0));
    const std::string dragged = Param("Band 1 Width Percent");
    EXPECT_NE(dragged, "0 %") << "the drag moved it";
    EXPECT_NE(dragged.find('%'), std::string::npos) << dragged;

    // From the dragged value: a double-click on the handle resets it.
    ASSERT_NO_FATAL_FAILURE(Start({"--load-state", State()}));
    MoveTo(PagePoint{kWidthHandle.x, kWidthHandle.y - 60});
    XTestInput::DoubleClick();
    Settle();
    ASSERT_EQ(Close(), std::optional<int>(0));
    EXPECT_EQ(Param("Band 1 Width Percent"), "0 %");

    ASSERT_NO_FATAL_FAILURE(Start({"--load-state", State()}));
    MoveTo(kWidthHandle);
    XTestInput::WheelNotch(true);
    Settle();
    ASSERT_EQ(Close(), std::optional<int>(0));
    // One notch of 120: 120 / 10 x 0.0005 / 0.4 (the slider's sensitivity) of the range of 200 %.
    EXPECT_EQ(Param("Band 1 Width Percent"), "3 %") << "one notch, one step";
}

// The override-redirect top-level windows (tips, the inline entry) mapped since `before`.
std::vector<X11Client::WindowId> PopupsShown(const std::vector<X11Client::WindowId>& before)
{
    std::vector<X11Client::WindowId> tips;
    for (X11Client::WindowId window : X11Client::StackingOrder()) {
        X11Client::Attributes attributes;
        if (std::find(before.begin(), before.end(), window) == before.end() && X11Client::Query(window, attributes) &&
            attributes.viewable && attributes.overrideRedirect && attributes.width > 1 && attributes.height > 1)
            tips.push_back(window);
    }
    return tips;
}

TEST_F(X11EditorInput, ATypedDelayLandsOnEnterAndEscapeLeavesItAsItWas)
{
    struct Case {
        unsigned long end;  // the key that ends the entry
        const char* delay;
    };
    const Case cases[] = {{XK_Escape, "6 ms"}, {XK_Return, "12 ms"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        ASSERT_NO_FATAL_FAILURE(Start());
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        OpenDelayEntry();
        const std::vector<X11Client::WindowId> entry = PopupsShown(before);
        ASSERT_EQ(entry.size(), 1u) << "no inline entry opened";
        EXPECT_EQ(XTestInput::FocusWindow(), entry[0]) << "the entry has the keys";
        XTestInput::Type("12");
        SaveScreenPicture("X11EditorInputEntry.png");
        XTestInput::Key(c.end);
        // The key ends the entry: its popup goes, as the user sees, before the window closes.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!PopupsShown(before).empty() && std::chrono::steady_clock::now() < deadline)
            Settle(20ms);
        EXPECT_TRUE(PopupsShown(before).empty()) << "the key did not end the entry";
        ASSERT_EQ(Close(), std::optional<int>(0));
        EXPECT_EQ(Param("Stereoizer Delay"), c.delay);
    }
}

TEST_F(X11EditorInput, ACloseRequestWhileAnEntryIsOpenEndsItAndCloses)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    OpenDelayEntry();
    XTestInput::Type("12");
    Settle();
    ASSERT_EQ(Close(), std::optional<int>(0)) << "one close request closes the window";
    EXPECT_EQ(Param("Stereoizer Delay"), "6 ms");
    EXPECT_EQ(Param("Enable Stereoizer"), "On (1)") << "the state was saved";
}

TEST_F(X11EditorInput, TabMovesTheFocusThatTheArrowKeysMoveOnFromWidth)
{
    // Tab from Width, then Up: the next control takes the key, not Width. The stereoizer on, so
    // that the delay slider beside Width takes part; the picture shows the indicator on it.
    ASSERT_NO_FATAL_FAILURE(Start());
    ClickAt(kStereoizePower);
    ClickAt(kWidthHandle);
    XTestInput::Key(XK_Tab);
    Settle();
    SavePicture("X11EditorInputTab.png", 720, 370);
    XTestInput::Key(XK_Up);
    Settle();
    ASSERT_EQ(Close(), std::optional<int>(0));
    EXPECT_EQ(Param("Band 1 Width Percent"), "0 %");
    EXPECT_NE(Param("Stereoizer Delay"), "6 ms") << "Up reached the delay slider";
}

TEST_F(X11EditorInput, ShiftTabWalksBackToWidth)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ClickAt(kStereoizePower);
    ClickAt(kWidthHandle);
    // In one go, as a quick hand types them: the editor reads the three in one batch of the
    // display's events, and each must still find Shift as it was with it.
    XTestInput::Key(XK_Tab);
    XTestInput::Key(XK_Tab, true);
    XTestInput::Key(XK_Up);
    Settle();
    ASSERT_EQ(Close(), std::optional<int>(0));
    EXPECT_EQ(Param("Band 1 Width Percent"), "1 %");
}

// The popups shown since `before`, within the time the tip's hover delay and a tick take.
std::vector<X11Client::WindowId> WaitForPopups(const std::vector<X11Client::WindowId>& before)
{
    std::vector<X11Client::WindowId> shown;
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (shown.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(50ms);
        shown = PopupsShown(before);
    }
    return shown;
}

std::vector<X11Client::WindowId> X11EditorInput::HoverOverBypass(const std::vector<X11Client::WindowId>& before) const
{
    MoveTo(kBypass);
    XTestInput::MoveBy(1, 0);
    return WaitForPopups(before);
}

TEST_F(X11EditorInput, HoveringBypassShowsItsTipAboveTheEditorAndMovingAwayHidesIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The tip's window is made with the editor, unmapped: what counts is a popup shown since.
    const std::vector<X11Client::WindowId> before = PopupsShown({});
    const std::vector<X11Client::WindowId> tips = HoverOverBypass(before);
    ASSERT_EQ(tips.size(), 1u) << "no tip was shown";
    const std::vector<X11Client::WindowId> order = X11Client::StackingOrder();
    EXPECT_GT(std::find(order.begin(), order.end(), tips[0]), std::find(order.begin(), order.end(), window_))
        << "the tip is above the editor";
    X11Client::Attributes tip;
    ASSERT_TRUE(X11Client::Query(tips[0], tip));
    // Fitted to "Bypasses all processing." on one line, below the pointer.
    EXPECT_GT(tip.width, 60);
    EXPECT_LT(tip.height, 40);
    X11Client::Attributes editor;
    ASSERT_TRUE(X11Client::Query(window_, editor));
    EXPECT_GT(tip.y, editor.y + kBypass.y);
    // Text on it, once it is painted: more than one colour.
    const auto inked = [&] {
        const std::vector<uint32_t> pixels = X11Client::Capture(tips[0], tip.width, tip.height);
        return std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return p != pixels.front(); });
    };
    const auto painted = std::chrono::steady_clock::now() + 3s;
    while (inked() <= 20 && std::chrono::steady_clock::now() < painted)
        std::this_thread::sleep_for(50ms);
    EXPECT_GT(inked(), 20) << "the tip shows its text";
    SaveScreenPicture("X11EditorToolTip.png");

    MoveTo(kAway);
    XTestInput::MoveBy(1, 0);
    const auto gone = std::chrono::steady_clock::now() + 3s;
    while (!PopupsShown(before).empty() && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(PopupsShown(before).empty()) << "the tip stayed after the pointer left";
    ASSERT_EQ(Close(), std::optional<int>(0));
}

// The help opened with F1 where no program can open it: the failure shows in a box on the
// display, modal for the editor, drawn at the editor's scale; its OK closes it and gives the
// editor back. F1 is the editor's with "Global Keyboard Support" at "Full" (a machine-wide
// setting, kept in a home of the test's own).
// A home of its own for the program: its settings (keyboard support among them, which every
// instance shares) and its path's programs go with the test.
struct ScratchHome {
    explicit ScratchHome(const char* name) : folder(name) {}
    TestSupport::ScratchFolder folder;
    TestSupport::ScopedEnvironment home{"HOME", folder.Path().string()};
    TestSupport::ScopedEnvironment config{"XDG_CONFIG_HOME", (folder.Path() / ".config").string()};
};

// The top-level window of the title mapped since `before` was listed, waited for up to ten
// seconds; 0 for none. `shown` gets its attributes.
X11Client::WindowId WaitForWindowTitled(const std::vector<X11Client::WindowId>& before, const std::string& title,
                                        X11Client::Attributes& shown)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
        for (X11Client::WindowId window : X11Client::StackingOrder()) {
            if (std::find(before.begin(), before.end(), window) == before.end() && X11Client::Query(window, shown) &&
                shown.viewable && X11Client::Text(window, "_NET_WM_NAME") == title)
                return window;
        }
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

// Whether the window is gone from the screen's windows within five seconds (asked of the root:
// the window's own may be destroyed).
bool GoneFromTheScreen(X11Client::WindowId window)
{
    const auto listed = [window] {
        const std::vector<X11Client::WindowId> order = X11Client::StackingOrder();
        return std::find(order.begin(), order.end(), window) != order.end();
    };
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (listed() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    return !listed();
}

// With keyboard support "Full", O opens the options in a tool window of their own, owned by the
// editor's and 690 x 460, which takes the keyboard; an O typed there reaches the editor's keys and
// closes it again.
TEST_F(X11EditorInput, OOpensTheOptionsWindowBesideTheEditorAndAnOTypedInItClosesIt)
{
    const ScratchHome home("qx-x11-options");
    ASSERT_NO_FATAL_FAILURE(Start({"--set", "Global Keyboard Support=Full"}));
    const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
    ClickAt(kAway);
    XTestInput::Key(XK_o);

    X11Client::Attributes shown;
    const X11Client::WindowId options = WaitForWindowTitled(before, "Pellux Imager 2 Options", shown);
    ASSERT_NE(options, 0u) << "no options window on the display";
    EXPECT_TRUE(X11Client::TransientFor(options) == editor_ || X11Client::TransientFor(options) == window_);
    EXPECT_EQ(shown.width, 690);
    EXPECT_EQ(shown.height, 460);
    ASSERT_NE(HostTest::WaitForChange(options, 345, 400, 0), 0u) << "the options window is not painted";
    X11Client::SaveCapture(X11Client::Capture(options, 690, 460), 690, 460, "X11OptionsWindow.png");
    EXPECT_EQ(XTestInput::FocusWindow(), options) << "the options window has the keyboard";

    XTestInput::Key(XK_o);
    EXPECT_TRUE(GoneFromTheScreen(options)) << "the options window stayed";
    ASSERT_EQ(Close(), std::optional<int>(0));
}

// With keyboard support "Full", B flips the header's Bypass and G the instance's auto-gain switch;
// pressed again in a later run they switch both back.
TEST_F(X11EditorInput, BAndGWithFullKeyboardSupportSwitchBypassAndTheAutoGain)
{
    const ScratchHome home("qx-x11-keys");
    struct Run {
        const char* bypass;
        const char* autoGain;
    };
    const Run runs[] = {{"On (1)", "On (1)"}, {"Off (0)", "Off (0)"}};
    bool first = true;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.bypass);
        std::vector<std::string> arguments = {"--set", "Global Keyboard Support=Full"};
        if (!first)
            arguments.insert(arguments.end(), {"--load-state", State()});
        ASSERT_NO_FATAL_FAILURE(Start(arguments));
        ClickAt(kAway);
        XTestInput::Key(XK_b);
        XTestInput::Key(XK_g);
        Settle();
        ASSERT_EQ(Close(), std::optional<int>(0));
        EXPECT_EQ(Param("Global Bypass"), run.bypass);
        EXPECT_EQ(Param("Global AutoGain Enable"), run.autoGain);
        first = false;
    }
}

// The mean luma of the page's vectorscope side, below the header (whose Bypass changes its own
// look) and left of the sliders (where Width's tip shows), as the display shows it.
double PageBrightness(X11Client::WindowId editor, int scale)
{
    const int width = 720 * scale;
    const int height = 370 * scale;
    const std::vector<uint32_t> pixels = X11Client::Capture(editor, width, height);
    double sum = 0.0;
    size_t count = 0;
    for (int y = 55 * scale; y < height; ++y)
        for (int x = 0; x < 550 * scale; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            sum += 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
            ++count;
        }
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

// Bypassed by the header's Bypass, the page is dimmed under its layer only while "Dim controls
// when bypassed" is on; with it off the page looks as the live one does, its Width takes a drag and
// its tip shows. The setting is machine-wide, so in a home of the test's own.
TEST_F(X11EditorInput, ABypassedPageIsDimmedAndShieldedOnlyWhileTheDimmingSettingIsOn)
{
    struct Case {
        int scale;
        bool dimming;
    };
    const Case cases[] = {{1, true}, {1, false}, {2, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", dimming " << c.dimming);
        const ScratchHome home("qx-x11-dimming");
        ASSERT_NO_FATAL_FAILURE(
            Start({"--set", std::string("Global Show Panel Inactive Overlay=") + (c.dimming ? "1" : "0")}, c.scale));
        // The vectorscope's frame comes with the animation service's first frame.
        HostTest::WaitForChange(editor_, 271 * c.scale, 95 * c.scale, kPageColour);
        MoveTo(kAway);
        Settle();
        const double live = PageBrightness(editor_, c.scale);

        const uint32_t before = X11Client::PixelAt(editor_, (kBypass.x - 30) * c.scale, 14 * c.scale);
        ClickAt(kBypass);
        ASSERT_NE(HostTest::WaitForChange(editor_, (kBypass.x - 30) * c.scale, 14 * c.scale, before), before)
            << "Bypass shows no change";
        // The tip of Width, where the page takes the pointer.
        const std::vector<X11Client::WindowId> popups = PopupsShown({});
        MoveTo(kWidthHandle);
        XTestInput::MoveBy(1, 0);
        const std::vector<X11Client::WindowId> tips = WaitForPopups(popups);
        EXPECT_EQ(tips.empty(), c.dimming) << "Width's tip";
        MoveTo(kAway);
        XTestInput::MoveBy(1, 0);
        const auto gone = std::chrono::steady_clock::now() + 3s;
        while (!PopupsShown(popups).empty() && std::chrono::steady_clock::now() < gone)
            Settle(20ms);
        // Dimmed as soon as the layer shows. Undimmed, the page looks as the live one once it has
        // painted the part the tip's window uncovered (the server shows the window's background
        // there until then); a page the layer dims never comes back to that.
        double bypassed = PageBrightness(editor_, c.scale);
        const auto settled = std::chrono::steady_clock::now() + 5s;
        while ((c.dimming ? bypassed > live - 1.0 : std::abs(bypassed - live) > 0.2) &&
               std::chrono::steady_clock::now() < settled) {
            Settle(50ms);
            bypassed = PageBrightness(editor_, c.scale);
        }
        std::cout << "page brightness: live " << live << ", bypassed " << bypassed << "\n";
        if (c.dimming)
            EXPECT_LT(bypassed, live - 1.0) << "dimmed";
        else
            EXPECT_NEAR(bypassed, live, 0.2) << "as live";
        SavePicture(std::string("X11EditorBypassed-") + (c.dimming ? "dimmed" : "undimmed") + "@" +
                        std::to_string(c.scale) + "x.png",
                    720 * c.scale, 370 * c.scale);

        MoveTo(kWidthHandle);
        XTestInput::Press(1);
        XTestInput::MoveBy(0, -60 * c.scale, 12);
        XTestInput::Release(1);
        Settle();
        ASSERT_EQ(Close(), std::optional<int>(0));
        EXPECT_EQ(Param("Global Bypass"), "On (1)");
        if (c.dimming)
            EXPECT_EQ(Param("Band 1 Width Percent"), "0 %") << "the layer took the drag";
        else
            EXPECT_NE(Param("Band 1 Width Percent"), "0 %") << "the drag moved Width";
    }
}

// The property a compositing window manager dims a window by; none for an opaque window.
std::optional<unsigned long> WindowOpacity(X11Client::WindowId window)
{
    const std::vector<unsigned long> values = X11Client::Values(window, "_NET_WM_WINDOW_OPACITY");
    return values.empty() ? std::nullopt : std::optional<unsigned long>(values[0]);
}

// Waits up to five seconds for the window's opacity property to be the value.
std::optional<unsigned long> WaitForOpacity(X11Client::WindowId window, std::optional<unsigned long> value)
{
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (WindowOpacity(window) != value && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    return WindowOpacity(window);
}

// The property for "Global Opacity" as the row of `params` shows it: its alpha, never below 51.
unsigned long OpacityFor(const std::string& percent)
{
    const double alpha = std::max(51.0, std::round(std::stod(percent) / 100.0 * 255.0));
    return static_cast<unsigned long>(alpha) * 0x01010101ul;
}

// "Window Opacity" on the General page of the options window O opens, moved with the pointer:
// pellux-host's window, which holds the editor, carries the opacity at once, the value stored comes
// back when the editor opens again, and back at 100 the window is opaque with no property.
TEST_F(X11EditorInput, WindowOpacityDimsTheHostsWindowThroughItsOpacityProperty)
{
    const ScratchHome home("qx-x11-opacity");
    // The slider's handle at 100, at its track's right end (the page lies 38 below the tabs).
    constexpr PagePoint kHandleAtFull{180, 38 + 245 + 11};
    struct Run {
        int move;  // the drag's horizontal move from the handle
        bool opaque;
    };
    const Run runs[] = {{-70, false}, {+200, true}};
    std::optional<unsigned long> stored;
    bool first = true;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.move);
        ASSERT_NO_FATAL_FAILURE(Start({"--set", "Global Keyboard Support=Full"}));
        EXPECT_EQ(WaitForOpacity(window_, stored), stored) << "the stored opacity at the opening";
        EXPECT_TRUE(X11Client::Values(editor_, "_NET_WM_WINDOW_OPACITY").empty()) << "on the top-level only";
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        ClickAt(kAway);
        XTestInput::Key(XK_o);
        X11Client::Attributes shown;
        const X11Client::WindowId options = WaitForWindowTitled(before, "Pellux Imager 2 Options", shown);
        ASSERT_NE(options, 0u) << "no options window on the display";
        ASSERT_NE(HostTest::WaitForChange(options, 345, 400, 0), 0u) << "the options window is not painted";

        // From where the handle is: at the right end at first, where the first drag left it after.
        const int from = first ? kHandleAtFull.x : kHandleAtFull.x + runs[0].move;
        XTestInput::MoveTo(options, from, kHandleAtFull.y);
        XTestInput::Press(1);
        XTestInput::MoveBy(run.move, 0, 10);
        XTestInput::Release(1);
        XTestInput::Sync();
        // The value it must have follows from the percentage stored, read after the close.
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (WindowOpacity(window_).has_value() == run.opaque && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(X11Client::Values(options, "_NET_WM_WINDOW_OPACITY").empty()) << "the options stay opaque";

        // The first change may come from one of the drag's first motions. The editor handles the
        // key that closes the options after every motion, and sets the property before it hides
        // the window, so the value read once the window is gone is the drag's last.
        XTestInput::Key(XK_o);
        EXPECT_TRUE(GoneFromTheScreen(options));
        stored = WindowOpacity(window_);
        EXPECT_EQ(stored.has_value(), !run.opaque) << std::hex << stored.value_or(0);
        ASSERT_EQ(Close(), std::optional<int>(0));
        const std::string percent = Param("Global Opacity");
        if (run.opaque) {
            EXPECT_EQ(percent, "100");
        } else {
            EXPECT_NE(percent, "100") << "the drag moved the slider";
            EXPECT_EQ(stored, std::optional<unsigned long>(OpacityFor(percent))) << percent;
        }
        first = false;
    }
}

TEST_F(X11EditorInput, F1WithNoHelpOpenerShowsTheFailureInABoxThatOKCloses)
{
    int boxWidthAtOne = 0;
    int buttonHeightAtOne = 0;
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const ScratchHome home("qx-x11-help");
        // No program to open anything on the path: the help cannot be opened.
        std::filesystem::create_directories(home.folder.Path() / "bin");
        TestSupport::ScopedEnvironment path("PATH", (home.folder.Path() / "bin").string());
        ASSERT_NO_FATAL_FAILURE(Start({"--set", "Global Keyboard Support=Full"}, scale));
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        ClickAt(kAway);
        XTestInput::Key(XK_F1);

        X11Client::Attributes shown;
        const X11Client::WindowId box = WaitForWindowTitled(before, "Unable to Launch Help", shown);
        ASSERT_NE(box, 0u) << "no message box on the display";
        ASSERT_EQ(HostTest::WaitForChange(box, 2, 2, 0), 0x13161Au) << "the box is not painted";
        if (scale == 1)
            boxWidthAtOne = shown.width;
        else
            EXPECT_NEAR(shown.width, 2 * boxWidthAtOne, 4) << "the box at the editor's scale";

        // What the display shows; the OK button is its face's colour. The window's background
        // can reach the screen before the box's first picture does: read it again until its
        // text and button show (a guard of 15 s against a box that never paints).
        std::vector<uint32_t> pixels;
        int light = 0;
        int left = 0;
        int right = -1;
        int top = 0;
        int bottom = -1;
        const auto read = [&] {
            pixels = X11Client::Capture(box, shown.width, shown.height);
            light = 0;
            left = shown.width;
            right = -1;
            top = shown.height;
            bottom = -1;
            if (pixels.size() != static_cast<size_t>(shown.width) * static_cast<size_t>(shown.height))
                return false;
            for (int y = 0; y < shown.height; ++y)
                for (int x = 0; x < shown.width; ++x) {
                    const uint32_t p = pixels[static_cast<size_t>(y * shown.width + x)] & 0xFFFFFFu;
                    light += (p & 0xFF) > 0xA0 && p != 0x1BAED8u ? 1 : 0;
                    if (p == 0x313A42u) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            return light > 200 * scale * scale && right >= left;
        };
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!read() && std::chrono::steady_clock::now() < guard)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(pixels.size(), static_cast<size_t>(shown.width) * static_cast<size_t>(shown.height));
        X11Client::SaveCapture(pixels, shown.width, shown.height,
                               "X11EditorHelpBox@" + std::to_string(scale) + "x.png");
        EXPECT_GT(light, 200 * scale * scale) << "the text";
        ASSERT_GE(right, left) << "no OK button";
        if (scale == 1)
            buttonHeightAtOne = bottom - top + 1;
        else
            EXPECT_NEAR(bottom - top + 1, 2 * buttonHeightAtOne, 2) << "the button at the editor's scale";

        // The editor waits while the box is open: this click on Bypass is lost.
        ClickAt(kBypass);
        XTestInput::ClickAt(box, (left + right) / 2, (top + bottom) / 2);
        XTestInput::Sync();
        EXPECT_TRUE(GoneFromTheScreen(box)) << "OK closed the box";
        // And takes input again.
        ClickAt(kBypass);
        ASSERT_EQ(Close(), std::optional<int>(0));
        EXPECT_EQ(Param("Global Bypass"), "On (1)") << "one click reached the editor, after the box";
    }
}

// Where the page puts Bypass at a width: 50 left of the header content's right edge, 106 in from
// the window's right edge.
PagePoint BypassAt(int width)
{
    return PagePoint{width - 156, 25};
}

TEST_F(X11EditorInput, AResizedEditorIsDrawnWholeAndTakesClicksAtItsNewPlaces)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    MoveTo(kResizeHandle);
    XTestInput::Press(1);
    XTestInput::MoveBy(280, 130, 10);
    XTestInput::Release(1);
    X11Client::Attributes resized;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end && X11Client::Query(window_, resized) &&
           (resized.width != 1000 || resized.height != 500))
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(resized.width, 1000);
    ASSERT_EQ(resized.height, 500);
    Settle(600ms);
    // The whole page: the bottom right corner is the page's, not the black of an undrawn window.
    // The picture of the new size follows the resize; the wait for it is a deadline.
    const auto drawnWhole = [this] {
        for (const PagePoint p : {PagePoint{990, 490}, PagePoint{800, 450}, PagePoint{700, 300}})
            EXPECT_NE(HostTest::WaitForChange(editor_, p.x, p.y, 0u), 0u) << p.x << "," << p.y;
    };
    drawnWhole();
    SavePicture("X11EditorInputResized.png", 1000, 500);
    ClickAt(BypassAt(1000));
    ASSERT_EQ(Close(), std::optional<int>(0));
    EXPECT_EQ(Param("Global Bypass"), "On (1)");

    // Opened again from the state saved at that size.
    ASSERT_NO_FATAL_FAILURE(Start({"--load-state", State()}, 1, 1000, 500));
    Settle(600ms);
    drawnWhole();
    SavePicture("X11EditorInputReopened.png", 1000, 500);
    ClickAt(BypassAt(1000));
    ASSERT_EQ(Close(), std::optional<int>(0));
    EXPECT_EQ(Param("Global Bypass"), "Off (0)");
}

TEST_F(X11EditorInput, AtScaleTwoTheSameClicksHitTheSameControls)
{
    ASSERT_NO_FATAL_FAILURE(Start({}, 2));
    // The vectorscope's guide, its base line two pixels thick, comes with the scope's first
    // animation frame, which may follow the page's first picture by a few display frames.
    EXPECT_EQ(HostTest::WaitForChange(editor_, 300 * 2, 342 * 2, kPageColour), kGuideColour);
    EXPECT_EQ(X11Client::PixelAt(editor_, 300 * 2, 342 * 2 + 1), kGuideColour);
    SavePicture("X11EditorInputScale2.png", 1440, 740);
    ClickAt(kPolarLevel);
    ClickAt(kStereoizePower);
    ClickAt(kBypass);
    ASSERT_EQ(Close(), std::optional<int>(0));
    EXPECT_EQ(Param("SmoothVectorscope Mode"), "PolarPeak (2)");
    EXPECT_EQ(Param("Global Bypass"), "On (1)");
    EXPECT_EQ(Param("Enable Stereoizer"), "On (1)");
}

// The window's sizes at both display scales, on a screen that holds the editor's 1000 x 500 at
// scale 2 (scripts/test runs these on one of their own).
class X11EditorSizes : public X11EditorInput {
protected:
    // Drags the handle from where it stands in the corner of a window of the size, by pixels.
    void DragHandle(X11Client::Attributes from, int dx, int dy) const
    {
        // The handle's middle, 7 points in from the corner.
        XTestInput::MoveTo(editor_, from.width - 7 * scale_, from.height - 7 * scale_);
        XTestInput::Press(1);
        XTestInput::MoveBy(dx, dy, 10);
        XTestInput::Release(1);
    }
    // The host's window once it has the size, or as it is when the time is up.
    X11Client::Attributes WaitForSize(int width, int height) const
    {
        X11Client::Attributes shown;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (X11Client::Query(window_, shown) && (shown.width != width || shown.height != height) &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        return shown;
    }
    // The page is drawn out to the window's far corner (not the black of an undrawn window).
    void ExpectDrawnWhole(int width, int height) const
    {
        const std::pair<int, int> pixels[] = {{width - 10, height - 10}, {width * 4 / 5, height * 9 / 10}};
        for (const auto& [x, y] : pixels)
            EXPECT_NE(HostTest::WaitForChange(editor_, x, y, 0u), 0u) << x << "," << y;
    }
};

// A drag of the handle grows the window by what the pointer moved, at either scale; the handle
// then stands in the new corner, and a drag back from there gives the window its first size.
TEST_F(X11EditorSizes, TheHandleGrowsTheWindowByWhatThePointerMoved)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        ASSERT_NO_FATAL_FAILURE(Start({}, scale));
        X11Client::Attributes opened;
        ASSERT_TRUE(X11Client::Query(window_, opened));
        DragHandle(opened, 100, 100);
        const X11Client::Attributes grown = WaitForSize(opened.width + 100, opened.height + 100);
        EXPECT_NEAR(grown.width, opened.width + 100, 2);
        EXPECT_NEAR(grown.height, opened.height + 100, 2);
        Settle(600ms);
        ExpectDrawnWhole(grown.width, grown.height);
        SavePicture("X11EditorSizesGrown@" + std::to_string(scale) + "x.png", grown.width, grown.height);
        DragHandle(grown, -100, -100);
        const X11Client::Attributes back = WaitForSize(opened.width, opened.height);
        EXPECT_EQ(back.width, opened.width) << "the handle was in the grown window's corner";
        EXPECT_EQ(back.height, opened.height);
        ASSERT_EQ(Close(), std::optional<int>(0));
    }
}

// The vectorscope's guide (its arc, the 45-degree lines and the base line) at the editor's
// largest size, as a drag of the handle gets there, at either scale, with the OpenGL overlay on
// and on the software path: no audio flows, so the scope's first animation frame draws it.
TEST_F(X11EditorSizes, TheLargestWindowShowsTheVectorscopesGuide)
{
    // Points on the guide of a frame of 1400 x 850, in the page's units: the scope's window is
    // 1191 x 729 at (24, 94), its half disc of radius 593.5 stands on the base line at y 755.
    const PagePoint guide[] = {{319, 755}, {919, 755}, {619, 162}, {199, 335}, {419, 555}, {819, 555}};
    for (const char* overlay : {"on", "off"}) {
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "overlay " << overlay << ", scale " << scale);
            const TestSupport::ScopedEnvironment choice("QX_GL_OVERLAY", std::string(overlay));
            ASSERT_NO_FATAL_FAILURE(Start({}, scale));
            X11Client::Attributes opened;
            ASSERT_TRUE(X11Client::Query(window_, opened));
            // Further than the limits: the window stops at the largest size.
            DragHandle(opened, (1400 - 720 + 100) * scale, (850 - 370 + 100) * scale);
            const X11Client::Attributes largest = WaitForSize(1400 * scale, 850 * scale);
            ASSERT_EQ(largest.width, 1400 * scale);
            ASSERT_EQ(largest.height, 850 * scale);
            for (const PagePoint& p : guide) {
                // The line may fall between two pixels rows or columns; any of the few around the
                // point that leaves the page's colour shows it.
                const auto drawn = [&] {
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx)
                            if (X11Client::PixelAt(editor_, p.x * scale + dx, p.y * scale + dy) != kPageColour)
                                return true;
                    return false;
                };
                EXPECT_TRUE(HostTest::WaitUntil(drawn)) << "no guide at " << p.x << "," << p.y;
            }
            SavePicture(std::string("X11EditorSizesLargest-overlay-") + overlay + "@" + std::to_string(scale) +
                            "x.png",
                        largest.width, largest.height);
            ASSERT_EQ(Close(), std::optional<int>(0));
        }
    }
}

// A size stored at scale 1 opens at scale 2 as the same page, twice as many pixels, with its
// controls at their places; and the size comes back from there as it went.
TEST_F(X11EditorSizes, ASizeStoredAtOneScaleOpensAsTheSamePageAtTheOther)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    X11Client::Attributes opened;
    ASSERT_TRUE(X11Client::Query(window_, opened));
    DragHandle(opened, 280, 130);
    const X11Client::Attributes stored = WaitForSize(1000, 500);
    ASSERT_EQ(stored.width, 1000);
    ASSERT_EQ(stored.height, 500);
    ASSERT_EQ(Close(), std::optional<int>(0));

    ASSERT_NO_FATAL_FAILURE(Start({"--load-state", State()}, 2, 1000, 500));
    Settle(600ms);
    ExpectDrawnWhole(2000, 1000);
    SavePicture("X11EditorSizesStoredAt1xOpenedAt2x.png", 2000, 1000);
    ClickAt(BypassAt(1000));
    ASSERT_EQ(Close(), std::optional<int>(0));
    EXPECT_EQ(Param("Global Bypass"), "On (1)") << "Bypass stood where the page of 1000 x 500 puts it";

    ASSERT_NO_FATAL_FAILURE(Start({"--load-state", State()}, 1, 1000, 500));
    ASSERT_EQ(Close(), std::optional<int>(0));
}

}  // namespace
