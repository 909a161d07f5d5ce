#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/keysym.h>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/String.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginFactoryImpl.h"
#include "tests/plugin/X11RunningHost.h"
#include "tests/support/RuntimeDesignSwitches.h"
#include "tests/support/X11Screens.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/platform/X11Client.h"
#include "ui/core/HostWindow.h"
#include "views/main/ComponentMainWindow.h"

// pellux-host editor on screens that are not the one a desktop is usually taken for: the server's
// screen size, monitors and work area are set through RandR and the root window's work area (as
// display settings and a window manager's panels set them) before the host starts, the host's
// window is moved as its owner moves it, and the keys come from the X server (XTest). Each window
// the editor opens must lie inside the work area of one monitor, near the editor.
namespace {

using namespace std::chrono_literals;
using HostTest::RunningHost;
using X11Screens::Area;

constexpr uint32_t kHeaderColour = 0x313A42u;

// The window of the title mapped since `before` was listed, waited for up to ten seconds; 0 for
// none. `shown` gets its attributes.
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

// The options window opens without a place of its own (a place the user left it at wins, and
// earlier tests of this program share the settings the host keeps it in).
void ForgetTheOptionsPlace()
{
    const PluginDefinition& product = PluginFactoryImpl::GetInstance()->GetDefinition();
    Util::ConfigFile settings(String("SOFTWARE/%1/%2").Arg(product.GetCompanyName()).Arg(product.GetProductCode()));
    for (const char* value : {"Geometry", "Maximized", "FullScreen"})
        settings.DeleteValue(String("%1/%2.%3")
                                 .Arg(UI::Native::HostWindow::kGeometryKey)
                                 .Arg(UI::ComponentMainWindow::kOptionsHostName)
                                 .Arg(value));
}

bool Inside(const X11Client::Attributes& window, const Area& area)
{
    return window.x >= area.x && window.y >= area.y && window.x + window.width <= area.x + area.width &&
           window.y + window.height <= area.y + area.height;
}

// The pixels between two windows' rectangles, 0 when they meet or overlap.
int Gap(const X11Client::Attributes& a, const X11Client::Attributes& b)
{
    const int dx = std::max({0, b.x - (a.x + a.width), a.x - (b.x + b.width)});
    const int dy = std::max({0, b.y - (a.y + a.height), a.y - (b.y + b.height)});
    return std::max(dx, dy);
}

std::string Describe(const X11Client::Attributes& a)
{
    return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + " x " +
           std::to_string(a.height);
}

class X11EditorScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server";
        ASSERT_TRUE(X11Client::Open());
        if (!XTestInput::Open())
            GTEST_SKIP() << "the X server has no XTest extension";
        screens_.emplace();
        if (!screens_->Available())
            GTEST_SKIP() << "the X server has no RandR 1.5 with an output to change";
    }
    void TearDown() override
    {
        host_.reset();
        screens_.reset();
        XTestInput::Close();
        X11Client::Close();
    }

    // pellux-host editor with keyboard support Full, its window mapped, painted and moved to the
    // place as its owner moves it (no window manager: the place is the window's own).
    void Start(int x, int y, const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> arguments = {"editor", "--set", "Global Keyboard Support=Full"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        host_.emplace(arguments);
        window_ = HostTest::FindEditorWindow(before);
        ASSERT_NE(window_, 0u) << "no editor window was mapped";
        editor_ = X11Client::Children(window_).back();
        ASSERT_EQ(HostTest::WaitForPixel(editor_, 300, 10, kHeaderColour), kHeaderColour) << "not painted";
        X11Client::MoveWindow(window_, x, y);
        X11Client::Sync();
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end && (!X11Client::Query(window_, placed_) || placed_.x != x))
            std::this_thread::sleep_for(20ms);
        ASSERT_EQ(placed_.x, x);
        ASSERT_EQ(placed_.y, y);
    }

    // A click on the editor, once it has taken the keyboard with it.
    void Focus() const
    {
        XTestInput::ClickAt(editor_, 300, 200);
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end && XTestInput::FocusWindow() != editor_)
            std::this_thread::sleep_for(20ms);
        EXPECT_EQ(XTestInput::FocusWindow(), editor_) << "the editor has the keyboard";
    }

    // The window manager's close; the program's exit code.
    std::optional<int> Close()
    {
        X11Client::SendDeleteWindow(window_);
        X11Client::Sync();
        return host_->Wait(10s);
    }

    std::optional<X11Screens::Layout> screens_;
    std::optional<RunningHost> host_;
    X11Client::WindowId window_ = 0;
    X11Client::WindowId editor_ = 0;
    X11Client::Attributes placed_;
};

// O opens the options window inside the work area of one monitor, beside or over the editor (never
// further than 100 pixels from it): across a monitor's edge, under a panel or past the screen's
// bottom, where a screen taken for 1920 x 1080 would have left it.
TEST_F(X11EditorScreens, OOpensTheOptionsInsideTheWorkAreaOfAMonitorNearTheEditor)
{
    const Area largest = screens_->Largest();
    if (largest.width < 1600 || largest.height < 1000)
        GTEST_SKIP() << "the screen is smaller than 1600 x 1000";
    struct Scene {
        const char* name;
        std::vector<Area> monitors;
        std::vector<Area> workAreas;
        int x;
        int y;
    };
    const Scene scenes[] = {
        {"near the bottom of a 1600 x 1000 screen", {{0, 0, 1600, 1000}}, {}, 300, 620},
        {"mostly on the left of two monitors, over their edge", {{0, 0, 800, 1000}, {800, 0, 800, 1000}}, {}, 300, 300},
        {"above a panel along the bottom", {{0, 0, 1600, 1000}}, {{0, 0, 1600, 960}}, 300, 550},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        screens_.emplace();
        ASSERT_TRUE(screens_->SetScreen(1600, 1000));
        if (scene.monitors.size() > 1) {
            ASSERT_TRUE(screens_->SetMonitors(scene.monitors));
        }
        if (!scene.workAreas.empty())
            screens_->SetWorkAreas(scene.workAreas, std::nullopt);
        screens_->Sync();
        ForgetTheOptionsPlace();

        ASSERT_NO_FATAL_FAILURE(Start(scene.x, scene.y));
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        Focus();
        XTestInput::Key(XK_o);
        X11Client::Attributes shown;
        const X11Client::WindowId options = WaitForWindowTitled(before, "Pellux Imager 2 Options", shown);
        ASSERT_NE(options, 0u) << "no options window on the display";

        // The monitor that holds most of it, and that monitor's work area.
        const auto overlap = [&shown](const Area& m) {
            const int w = std::min(shown.x + shown.width, m.x + m.width) - std::max(shown.x, m.x);
            const int h = std::min(shown.y + shown.height, m.y + m.height) - std::max(shown.y, m.y);
            return w > 0 && h > 0 ? w * h : 0;
        };
        const auto holder = std::max_element(scene.monitors.begin(), scene.monitors.end(),
                                             [&](const Area& a, const Area& b) { return overlap(a) < overlap(b); });
        Area work = *holder;
        if (!scene.workAreas.empty()) {
            const Area& area = scene.workAreas.front();
            const int left = std::max(work.x, area.x);
            const int top = std::max(work.y, area.y);
            work = Area{left, top, std::min(work.x + work.width, area.x + area.width) - left,
                        std::min(work.y + work.height, area.y + area.height) - top};
        }
        std::cout << scene.name << ": the editor at " << Describe(placed_) << ", the options at " << Describe(shown)
                  << "\n";
        EXPECT_TRUE(Inside(shown, work)) << Describe(shown);
        EXPECT_LE(Gap(shown, placed_), 100) << Describe(shown) << " beside the editor at " << Describe(placed_);
        ASSERT_EQ(Close(), std::optional<int>(0));
        host_.reset();
    }
}

// The issue's own screen: 3000 x 2000, the editor at (2200, 1400). Only on a server started that
// large (RandR cannot grow a screen past its start).
TEST_F(X11EditorScreens, OnA3000By2000ScreenTheOptionsOpenBesideTheEditorAtItsFarCorner)
{
    const Area largest = screens_->Largest();
    if (largest.width < 3000 || largest.height < 2000)
        GTEST_SKIP() << "the screen is smaller than 3000 x 2000";
    ASSERT_TRUE(screens_->SetScreen(3000, 2000));
    screens_->Sync();
    ForgetTheOptionsPlace();
    ASSERT_NO_FATAL_FAILURE(Start(2200, 1400));
    const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
    Focus();
    XTestInput::Key(XK_o);
    X11Client::Attributes shown;
    const X11Client::WindowId options = WaitForWindowTitled(before, "Pellux Imager 2 Options", shown);
    ASSERT_NE(options, 0u) << "no options window on the display";
    std::cout << "the editor at " << Describe(placed_) << ", the options at " << Describe(shown) << "\n";
    EXPECT_TRUE(Inside(shown, Area{0, 0, 3000, 2000})) << Describe(shown);
    EXPECT_LE(Gap(shown, placed_), 100) << Describe(shown);
    ASSERT_EQ(Close(), std::optional<int>(0));
}

// Design mode switched on with the developer's keys: the Design Aid opens inside a 1280 x 720
// screen, below whose edge a screen taken for 1920 x 1080 put its bottom.
TEST_F(X11EditorScreens, OnA1280By720ScreenTheDesignAidOpensInsideIt)
{
    const Area largest = screens_->Largest();
    if (largest.width < 1280 || largest.height < 720)
        GTEST_SKIP() << "the screen is smaller than 1280 x 720";
    ASSERT_TRUE(screens_->SetScreen(1280, 720));
    screens_->Sync();
    const TestSupport::RuntimeDesignSwitches design;
    ASSERT_NO_FATAL_FAILURE(Start(0, 0));
    const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
    Focus();
    XTestInput::KeyWith(XK_d, {XK_Control_L, XK_Shift_L, XK_Alt_L});
    X11Client::Attributes shown;
    const X11Client::WindowId aid = WaitForWindowTitled(before, "Design Aid", shown);
    ASSERT_NE(aid, 0u) << "no Design Aid on the display";
    EXPECT_EQ(shown.height, 680);
    EXPECT_TRUE(Inside(shown, Area{0, 0, 1280, 720})) << Describe(shown);
    // Painted, for a look.
    HostTest::WaitForChange(aid, 10, shown.height - 10, 0);
    X11Client::SaveCapture(X11Client::Capture(X11Client::Root(), 1280, 720), 1280, 720,
                           "X11PelluxHostDesignAidOn1280x720.png");
    ASSERT_EQ(Close(), std::optional<int>(0));
}

}  // namespace
