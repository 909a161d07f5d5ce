#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/keysym.h>

#include "tests/plugin/X11RunningHost.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/platform/X11Client.h"

// pellux-host editor at display scale 1 and 2, played through the X server: every window the
// editor opens follows the editor's scale, so at 2 the options window, the history window, a tool
// tip and the inline value entry are twice their size at 1 on the display, and show the same
// picture at twice the size. Keyboard support is "Full" (a machine-wide setting, kept in a home of
// the test's own), so that O and H open the options and the history.
namespace {

using HostTest::WaitUntil;

using namespace std::chrono_literals;

constexpr uint32_t kHeaderColour = 0x313A42u;

struct PagePoint {
    int x;
    int y;
};
// The editor's page at scale 1, in its own units.
constexpr PagePoint kBypass{564, 25};
constexpr PagePoint kStereoizePower{644, 73};
constexpr PagePoint kDelayReadout{681, 302};
constexpr PagePoint kAway{300, 200};
// Points of the other windows, in their units, that show a colour of their own once painted: the
// options page below the editor's height (which the window covers where it opens), the history's
// Close button, a tip's light fill inside its frame.
constexpr PagePoint kOptionsPage{345, 400};
constexpr PagePoint kHistoryClose{325, 435};
constexpr PagePoint kTipFill{2, 2};

struct ScratchHome {
    explicit ScratchHome(const char* name) : folder(name) {}
    TestSupport::ScratchFolder folder;
    TestSupport::ScopedEnvironment home{"HOME", folder.Path().string()};
    TestSupport::ScopedEnvironment config{"XDG_CONFIG_HOME", (folder.Path() / ".config").string()};
};

// A window that appeared on the screen, with its size and picture.
struct Shown {
    X11Client::WindowId window = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// What one run of the editor at a scale showed.
struct Surfaces {
    Shown options;
    Shown history;
    Shown tip;
    Shown entry;
};

class X11EditorScale : public HostTest::X11HostTest {
protected:
    void Start(int scale)
    {
        scale_ = scale;
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        host_.emplace(std::vector<std::string>{"editor", "--scale", std::to_string(scale), "--set",
                                               "Global Keyboard Support=Full"});
        window_ = HostTest::FindEditorWindow(before, 720 * scale, 370 * scale);
        ASSERT_NE(window_, 0u) << "no editor window was mapped";
        editor_ = X11Client::Children(window_).back();
        ASSERT_EQ(HostTest::WaitForPixel(editor_, 300 * scale, 10 * scale, kHeaderColour), kHeaderColour)
            << "not painted";
    }
    void MoveTo(PagePoint p) const { XTestInput::MoveTo(editor_, p.x * scale_, p.y * scale_); }
    // A part of the editor's picture round a page point, to see it change.
    std::vector<uint32_t> Around(PagePoint p) const
    {
        XTestInput::Sync();
        const int side = 24 * scale_;
        std::vector<uint32_t> part;
        const std::vector<uint32_t> whole = X11Client::Capture(editor_, 720 * scale_, 370 * scale_);
        for (int y = p.y * scale_ - side / 2; y < p.y * scale_ + side / 2 && !whole.empty(); ++y)
            for (int x = p.x * scale_ - side / 2; x < p.x * scale_ + side / 2; ++x)
                part.push_back(whole[static_cast<size_t>(y * 720 * scale_ + x)]);
        return part;
    }
    // The editor takes the keyboard from a click on its page.
    void FocusEditor() const
    {
        MoveTo(kAway);
        XTestInput::Click();
        ASSERT_TRUE(WaitUntil([this] { return XTestInput::FocusWindow() == editor_; })) << "the click gave no focus";
    }

    // The top-level window of the title mapped since `before`.
    static Shown WaitForTitled(const std::vector<X11Client::WindowId>& before, const std::string& title)
    {
        Shown found;
        WaitUntil([&] {
            for (X11Client::WindowId window : X11Client::StackingOrder()) {
                X11Client::Attributes attributes;
                if (std::find(before.begin(), before.end(), window) == before.end() &&
                    X11Client::Query(window, attributes) && attributes.viewable &&
                    X11Client::Text(window, "_NET_WM_NAME") == title) {
                    found = {window, attributes.width, attributes.height, {}};
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // The override-redirect windows (tips, the inline entry) on the screen: a tip's window is made
    // with the editor, unmapped, so what counts is a popup shown since.
    static std::vector<X11Client::WindowId> Popups()
    {
        std::vector<X11Client::WindowId> popups;
        for (X11Client::WindowId window : X11Client::StackingOrder()) {
            X11Client::Attributes attributes;
            if (X11Client::Query(window, attributes) && attributes.viewable && attributes.overrideRedirect &&
                attributes.width > 1 && attributes.height > 1)
                popups.push_back(window);
        }
        return popups;
    }
    // The popup shown since `before` (with the keyboard, when asked: the entry, not a tip).
    static Shown WaitForPopup(const std::vector<X11Client::WindowId>& before, bool focused)
    {
        Shown found;
        WaitUntil(
            [&] {
                for (X11Client::WindowId window : Popups()) {
                    X11Client::Attributes attributes;
                    if (std::find(before.begin(), before.end(), window) == before.end() &&
                        (!focused || XTestInput::FocusWindow() == window) && X11Client::Query(window, attributes)) {
                        found = {window, attributes.width, attributes.height, {}};
                        return true;
                    }
                }
                return false;
            },
            5s);
        return found;
    }
    // The window's picture once it is painted: until then the server shows what lies under it (or
    // black), so a point of it is waited for, in the window's units at the run's scale, to show
    // its own colour.
    void WaitForPicture(Shown& shown, PagePoint probe, const std::function<bool(uint32_t)>& painted) const
    {
        if (shown.window == 0)
            return;
        EXPECT_TRUE(WaitUntil([&] {
            return painted(X11Client::PixelAt(shown.window, probe.x * scale_, probe.y * scale_));
        })) << "not painted";
        shown.pixels = X11Client::Capture(shown.window, shown.width, shown.height);
    }
    // Waits until the window has left the screen: gone from the root's windows (asked of the
    // root, as a destroyed window cannot be asked), or, for one that is only hidden, unmapped.
    static bool Gone(X11Client::WindowId window, bool destroyed)
    {
        return WaitUntil([=] {
            const std::vector<X11Client::WindowId> order = X11Client::StackingOrder();
            if (std::find(order.begin(), order.end(), window) == order.end())
                return true;
            X11Client::Attributes attributes;
            return !destroyed && X11Client::Query(window, attributes) && !attributes.viewable;
        });
    }

    // Every surface of one run at the scale, each shown, read and closed in turn.
    Surfaces Run(int scale)
    {
        Surfaces seen;
        Start(scale);
        if (HasFatalFailure())
            return seen;
        const std::string at = std::to_string(scale) + "x";

        // The Bypass button's tip.
        std::vector<X11Client::WindowId> before = Popups();
        MoveTo(kBypass);
        XTestInput::MoveBy(1, 0);
        seen.tip = WaitForPopup(before, false);
        EXPECT_NE(seen.tip.window, 0u) << "no tip at " << at;
        WaitForPicture(seen.tip, kTipFill, [](uint32_t p) { return p == 0xFFFFE0u; });
        MoveTo(kAway);
        XTestInput::MoveBy(1, 0);
        if (seen.tip.window != 0) {
            EXPECT_TRUE(Gone(seen.tip.window, false)) << "the tip stayed";
        }

        // O: the options window.
        FocusEditor();
        before = X11Client::StackingOrder();
        XTestInput::Key(XK_o);
        seen.options = WaitForTitled(before, "Pellux Imager 2 Options");
        EXPECT_NE(seen.options.window, 0u) << "O opened no options window at " << at;
        WaitForPicture(seen.options, kOptionsPage, [](uint32_t p) { return p != 0u; });
        if (seen.options.window != 0) {
            XTestInput::Key(XK_o);
            EXPECT_TRUE(Gone(seen.options.window, true)) << "the options window stayed";
        }

        // H: the history window.
        FocusEditor();
        before = X11Client::StackingOrder();
        XTestInput::Key(XK_h);
        seen.history = WaitForTitled(before, "Pellux Imager 2 History");
        EXPECT_NE(seen.history.window, 0u) << "H opened no history window at " << at;
        WaitForPicture(seen.history, kHistoryClose, [](uint32_t p) { return p != 0u; });
        if (seen.history.window != 0) {
            XTestInput::Key(XK_h);
            EXPECT_TRUE(Gone(seen.history.window, true)) << "the history window stayed";
        }

        // A double click on the delay's readout: the inline entry. The delay takes input while the
        // stereoizer is on.
        const std::vector<uint32_t> power = Around(kStereoizePower);
        MoveTo(kStereoizePower);
        XTestInput::Click();
        EXPECT_TRUE(WaitUntil([&] { return Around(kStereoizePower) != power; })) << "the stereoizer stayed off";
        MoveTo(kDelayReadout);
        XTestInput::MoveBy(1, 0);
        before = Popups();
        XTestInput::DoubleClick();
        seen.entry = WaitForPopup(before, true);
        EXPECT_NE(seen.entry.window, 0u) << "no inline entry at " << at;
        WaitForPicture(seen.entry, PagePoint{0, 0}, [](uint32_t p) { return p == 0xFFFFFFu; });
        if (seen.entry.window != 0) {
            // The screen round the entry, as the user sees it over the readout.
            X11Client::Attributes placed;
            if (X11Client::Query(seen.entry.window, placed) && placed.x >= 20 * scale && placed.y >= 20 * scale) {
                const int margin = 20 * scale;
                const int width = placed.width + 2 * margin;
                const int height = placed.height + 2 * margin;
                const std::vector<uint32_t> screen =
                    X11Client::Capture(X11Client::Root(), placed.x + width, placed.y + height);
                std::vector<uint32_t> part;
                for (int y = placed.y - margin; y < placed.y - margin + height && !screen.empty(); ++y)
                    for (int x = placed.x - margin; x < placed.x - margin + width; ++x)
                        part.push_back(screen[static_cast<size_t>(y * (placed.x + width) + x)]);
                X11Client::SaveCapture(part, width, height, "X11EditorScaleEntry-" + at + ".png");
            }
            XTestInput::Key(XK_Escape);
            EXPECT_TRUE(Gone(seen.entry.window, true)) << "Escape left the entry open";
        }

        for (const auto& [shown, name] : {std::pair{&seen.options, "Options"}, std::pair{&seen.history, "History"},
                                          std::pair{&seen.tip, "ToolTip"}})
            X11Client::SaveCapture(shown->pixels, shown->width, shown->height,
                                   std::string("X11EditorScale") + name + "-" + at + ".png");
        X11Client::SendDeleteWindow(window_);
        X11Client::Sync();
        EXPECT_EQ(host_->Wait(10s), std::optional<int>(0));
        host_.reset();
        return seen;
    }

    TestSupport::ScopedEnvironment overlay_{"QX_GL_OVERLAY", std::string("on")};
    X11Client::WindowId window_ = 0;
    X11Client::WindowId editor_ = 0;
    int scale_ = 1;
};

// The share of the 1x picture's points whose colour the 2x picture shows at twice the place:
// near 1 when the 2x window shows the same picture at twice the size.
double SameAtTwice(const Shown& once, const Shown& twice)
{
    int same = 0;
    int points = 0;
    for (int y = 2; y + 2 < once.height; y += 7)
        for (int x = 2; x + 2 < once.width; x += 7) {
            const uint32_t a = once.pixels[static_cast<size_t>(y * once.width + x)];
            const uint32_t b = twice.pixels[static_cast<size_t>((2 * y) * twice.width + 2 * x)];
            bool close = true;
            for (int shift : {0, 8, 16})
                close = close &&
                        std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) <= 24;
            same += close ? 1 : 0;
            ++points;
        }
    return points == 0 ? 0.0 : static_cast<double>(same) / points;
}

TEST_F(X11EditorScale, AtScaleTwoTheOptionsHistoryTipAndEntryAreTwiceTheirSizeAtScaleOne)
{
    const ScratchHome home("qx-x11-scale");
    const Surfaces once = Run(1);
    ASSERT_FALSE(HasFatalFailure());
    const Surfaces twice = Run(2);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(once.options.width, 690);
    EXPECT_EQ(once.options.height, 460);
    EXPECT_EQ(once.history.width, 370);
    EXPECT_EQ(once.history.height, 460);
    EXPECT_EQ(once.entry.height, 18);
    struct Pair {
        const char* what;
        const Shown& once;
        const Shown& twice;
        // How much the widths may differ: a tip is as wide as its text, which is measured at each
        // scale, and the font's hinting makes it a few percent narrower or wider at 2.
        double slack;
        bool sameDrawing;
    };
    const Pair pairs[] = {
        {"the options window", once.options, twice.options, 0, true},
        {"the history window", once.history, twice.history, 0, true},
        {"the tip", once.tip, twice.tip, 0.05, false},
        {"the inline entry", once.entry, twice.entry, 0, false},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        if (pair.once.window == 0 || pair.twice.window == 0)
            continue;
        EXPECT_NEAR(pair.twice.width, 2 * pair.once.width, pair.slack * 2 * pair.once.width);
        EXPECT_EQ(pair.twice.height, 2 * pair.once.height);
        if (pair.sameDrawing && !pair.once.pixels.empty() && pair.twice.width == 2 * pair.once.width &&
            pair.twice.height == 2 * pair.once.height && !pair.twice.pixels.empty()) {
            EXPECT_GT(SameAtTwice(pair.once, pair.twice), 0.85) << "the same picture at twice the size";
        }
    }
}

}  // namespace
