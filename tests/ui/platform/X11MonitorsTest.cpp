#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QxBase/Util/SystemInfo.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageBoxWindow.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/X11Screens.h"
#include "tests/ui/platform/X11Client.h"
#include "ui/core/HostWindow.h"

// Under an X server (scripts/test runs this program through xvfb-run): the window system's
// monitors, their work areas and the desktop's size are the server's, and follow its changes as
// the test makes them through RandR and the root window's work area, as a user's display
// settings and a window manager's panels do.
namespace {

using X11Screens::Area;

struct Monitor {
    Win::RECT monitor;
    Win::RECT work;
};

Win::RECT RectOf(const Area& area)
{
    return Win::RECT{area.x, area.y, area.x + area.width, area.y + area.height};
}

// The monitor the window system tells at the middle of an expected one: its rectangle, its work
// area, whether it is the primary one.
struct Shown {
    Win::RECT monitor{};
    Win::RECT work{};
    bool primary = false;
};
std::optional<Shown> MonitorAt(const Win::RECT& expected)
{
    const int32_t x = (expected.left + expected.right) / 2;
    const int32_t y = (expected.top + expected.bottom) / 2;
    Win::MONITORINFO info;
    if (!Win::GetMonitorInfoW(Win::MonitorFromRect(Win::RECT{x, y, x + 1, y + 1}, Win::MONITOR_DEFAULTTONULL), &info))
        return std::nullopt;
    return Shown{info.rcMonitor, info.rcWork, info.primary};
}

class X11Monitors : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        screens_.emplace();
        if (!screens_->Available())
            GTEST_SKIP() << "the X server has no RandR 1.5 with an output to change";
        start_ = screens_->Largest();
    }
    void TearDown() override
    {
        // The server as it started, and the window system told so.
        screens_.reset();
        Win::SyncX11Display();
    }

    // The server has made the change and told every client, and the window system has read it.
    void Told()
    {
        screens_->Sync();
        Win::SyncX11Display();
    }

    std::optional<X11Screens::Layout> screens_;
    Area start_;
};

// Each step changes the server and leaves it so for the next; the window system tells the
// monitors it then has (the primary one first), their work areas and the desktop's size.
TEST_F(X11Monitors, TheMonitorsAndWorkAreasAreTheServersAndFollowItsChanges)
{
    ASSERT_GE(start_.width, 1000);
    ASSERT_GE(start_.height, 700);
    struct Step {
        const char* name;
        std::function<bool(X11Screens::Layout&)> change;
        std::vector<Monitor> expected;
        std::pair<int32_t, int32_t> desktop;
    };
    const Win::RECT whole = RectOf(Area{0, 0, start_.width, start_.height});
    const Win::RECT small{0, 0, 1000, 700};
    const Win::RECT left{0, 0, 600, 700};
    const Win::RECT right{600, 0, 1000, 700};
    const Step steps[] = {
        {"as the server started: its screen",
         [](X11Screens::Layout&) { return true; },
         {{whole, whole}},
         {start_.width, start_.height}},
        // Wider than high, so that a swapped width and height shows.
        {"the screen set to 1000 x 700",
         [](X11Screens::Layout& s) { return s.SetScreen(1000, 700); },
         {{small, small}},
         {1000, 700}},
        {"cut into a primary monitor on the left and one on the right",
         [](X11Screens::Layout& s) {
             return s.SetMonitors({{0, 0, 600, 700}, {600, 0, 400, 700}});
         },
         {{left, left}, {right, right}},
         {600, 700}},
        {"a panel along the bottom of the screen",
         [](X11Screens::Layout& s) {
             s.SetWorkAreas({{0, 0, 1000, 660}}, std::nullopt);
             return true;
         },
         {{left, Win::RECT{0, 0, 600, 660}}, {right, Win::RECT{600, 0, 1000, 660}}},
         {600, 700}},
        // The work area is the current desktop's; a panel on the left takes the left monitor's
        // edge only.
        {"the second desktop current, its panel on the left",
         [](X11Screens::Layout& s) {
             s.SetWorkAreas({{0, 0, 1000, 660}, {50, 0, 950, 700}}, 1);
             return true;
         },
         {{left, Win::RECT{50, 0, 600, 700}}, {right, right}},
         {600, 700}},
        // A work area that leaves a monitor nothing is no work area of it.
        {"a work area on the right monitor alone",
         [](X11Screens::Layout& s) {
             s.SetWorkAreas({{700, 0, 300, 700}}, std::nullopt);
             return true;
         },
         {{left, left}, {right, Win::RECT{700, 0, 1000, 700}}},
         {600, 700}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.change(*screens_));
        Told();
        for (size_t i = 0; i < step.expected.size(); ++i) {
            SCOPED_TRACE(i);
            const std::optional<Shown> told = MonitorAt(step.expected[i].monitor);
            ASSERT_TRUE(told);
            EXPECT_EQ(told->monitor, step.expected[i].monitor);
            EXPECT_EQ(told->work, step.expected[i].work);
            EXPECT_EQ(told->primary, i == 0);
        }
        // Nothing beyond the monitors.
        EXPECT_EQ(Win::MonitorFromRect(Win::RECT{5000, 5000, 5001, 5001}, Win::MONITOR_DEFAULTTONULL), nullptr);
        EXPECT_EQ(Util::DesktopSize(), step.desktop) << "the primary monitor's width, then its height";
    }

    // Undone, the server has its screen again, and so does the window system.
    screens_.reset();
    Win::SyncX11Display();
    const std::optional<Shown> told = MonitorAt(whole);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->monitor, whole);
    EXPECT_EQ(told->work, whole);
}

// Where a window, a menu or a tip is placed, it is moved into the work area of the monitor that
// holds most of it (the nearest when none does): the real one, not a guessed 1920 x 1080 screen.
TEST_F(X11Monitors, APlacedRectangleIsMovedIntoTheWorkAreaOfItsOwnMonitor)
{
    ASSERT_TRUE(screens_->SetScreen(1000, 700));
    ASSERT_TRUE(screens_->SetMonitors({{0, 0, 600, 700}, {600, 0, 400, 700}}));
    screens_->SetWorkAreas({{0, 0, 1000, 660}}, std::nullopt);
    Told();
    using UI::Rect;
    struct Case {
        const char* name;
        Rect rect;
        Rect expected;
    };
    // Inclusive corners: Rect(x1, x2, y1, y2).
    const Case cases[] = {
        {"inside the left monitor", Rect(100, 399, 100, 399), Rect(100, 399, 100, 399)},
        {"mostly on the left, over its right edge", Rect(400, 699, 100, 199), Rect(300, 599, 100, 199)},
        {"mostly on the right, over its left edge", Rect(550, 849, 100, 199), Rect(600, 899, 100, 199)},
        {"past the right monitor's right edge", Rect(900, 1199, 100, 199), Rect(700, 999, 100, 199)},
        {"under the panel", Rect(100, 399, 600, 699), Rect(100, 399, 560, 659)},
        {"beyond every monitor, to the nearest", Rect(1500, 1599, 1000, 1099), Rect(900, 999, 560, 659)},
        {"higher than the work area: as high as it", Rect(650, 749, 0, 899), Rect(650, 749, 0, 659)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect placed = UI::Native::ClampRectToMonitor(c.rect);
        EXPECT_EQ(placed.x1, c.expected.x1);
        EXPECT_EQ(placed.x2, c.expected.x2);
        EXPECT_EQ(placed.y1, c.expected.y1);
        EXPECT_EQ(placed.y2, c.expected.y2);
    }
}

// A message box is centred on its owner and kept inside the work area of the owner's monitor,
// where the user looks, not pulled onto the primary one.
TEST_F(X11Monitors, AMessageBoxStaysOnTheMonitorOfItsOwner)
{
    ASSERT_TRUE(X11Client::Open());
    ASSERT_TRUE(screens_->SetScreen(1000, 700));
    ASSERT_TRUE(screens_->SetMonitors({{0, 0, 600, 700}, {600, 0, 400, 700}}));
    Told();
    ASSERT_TRUE(Win::EnsureWindowClass("X11MonitorsOwner", &Win::DefWindowProcW));
    // On the right monitor, against its right edge.
    const Win::HWND owner = Win::CreateWindowExW(0, "X11MonitorsOwner", u"Owner", Win::WS_POPUP | Win::WS_VISIBLE, 800,
                                                 300, 200, 100, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    Win::RECT placed{};
    const Win::MessageBoxWindowObserver previous = Win::SetMessageBoxWindowObserver([&placed](Win::HWND box) {
        Win::GetWindowRect(box, &placed);
        constexpr unsigned long kReturnKey = 0xFF0D;
        X11Client::SendKeyPress(Win::X11WindowOf(box), kReturnKey);
    });
    EXPECT_EQ(Win::MessageBoxW(owner, u"Every monitor is the server's now.", u"Monitors", Win::MB_OK), Win::IDOK);
    Win::SetMessageBoxWindowObserver(previous);
    Win::DestroyWindow(owner);
    X11Client::Close();
    EXPECT_GT(placed.right - placed.left, 0) << "the box was shown";
    EXPECT_GE(placed.left, 600);
    EXPECT_LE(placed.right, 1000);
    EXPECT_GE(placed.top, 0);
    EXPECT_LE(placed.bottom, 700);
}

}  // namespace
