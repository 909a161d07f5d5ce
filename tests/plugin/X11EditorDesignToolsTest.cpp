#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/keysym.h>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/registry/FileStore.h"
#include "tests/plugin/X11RunningHost.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/platform/X11Client.h"

// The design tools of pellux-host editor, played through the X server: the developer's design
// switch is set in a home of the test's own, Control+Shift+Alt+D switches design mode on, M opens
// the window maker, and what a click places is read back from the editor's pixels. Keyboard
// support is "Full" (a machine-wide setting, kept in that home), so that the editor takes the
// keys rather than handing them to the host.
namespace {

using HostTest::WaitUntil;

using namespace std::chrono_literals;

constexpr uint32_t kHeaderColour = 0x313A42u;
// The selection frame of a window the window maker made.
constexpr uint32_t kSelectionFrame = 0x00FFFFu;

struct Point {
    int x;
    int y;
};
// The editor's page at scale 1: a spot of the vectorscope's background, the Width slider, and
// where the new window goes (clear of the tool windows that open over the editor).
constexpr Point kAway{300, 200};
constexpr Point kPicked{611, 250};
constexpr Point kPlace{60, 100};
// The window maker's name edit and Create button.
constexpr Point kNameEdit{120, 59};
constexpr Point kCreate{140, 90};
// The rows of the maker's status line.
constexpr int kStatusTop = 8;
constexpr int kStatusBottom = 24;
constexpr int kMakerWidth = 300;
// The Design Aid's default client size; the size a type without one gets when it is placed.
constexpr int kAidWidth = UI::DesignAid::kDefaultClientWidth;
constexpr int kAidHeight = UI::DesignAid::kDefaultClientHeight;
constexpr int kMadeWidth = UI::Design::kNewWindowWidth;
constexpr int kMadeHeight = UI::Design::kNewWindowHeight;

// The settings of the program (the design switch, keyboard support, the tools' geometries) go
// with the test.
struct ScratchHome {
    explicit ScratchHome(const char* name) : folder(name) {}
    TestSupport::ScratchFolder folder;
    TestSupport::ScopedEnvironment home{"HOME", folder.Path().string()};
    TestSupport::ScopedEnvironment config{"XDG_CONFIG_HOME", (folder.Path() / ".config").string()};
    TestSupport::ScopedEnvironment registry{"QX_REGISTRY_FOLDER", (folder.Path() / "registry").string()};
};

// The top-level window of the title mapped since `before` was listed; 0 for none. `shown` gets its
// attributes.
X11Client::WindowId WaitForWindowTitled(const std::vector<X11Client::WindowId>& before, const std::string& title,
                                        X11Client::Attributes& shown)
{
    X11Client::WindowId found = 0;
    WaitUntil([&] {
        for (X11Client::WindowId window : X11Client::StackingOrder()) {
            if (std::find(before.begin(), before.end(), window) == before.end() && X11Client::Query(window, shown) &&
                shown.viewable && X11Client::Text(window, "_NET_WM_NAME") == title) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

// The pixels of the window maker's rows from y1 to y2.
std::vector<uint32_t> Rows(X11Client::WindowId maker, int y1, int y2)
{
    const std::vector<uint32_t> all = X11Client::Capture(maker, kMakerWidth, y2 + 1);
    return all.size() == static_cast<size_t>(kMakerWidth * (y2 + 1))
               ? std::vector<uint32_t>(all.begin() + kMakerWidth * y1, all.end())
               : std::vector<uint32_t>();
}

class X11EditorDesignTools : public HostTest::X11HostTest {
protected:
    void Start()
    {
        Registry::FileStore store(Registry::FileStore::DefaultFolder());
        ASSERT_TRUE(store.WriteValue("SOFTWARE\\Tavrion", "RuntimeDesignEnable",
                                     Registry::Data{Registry::kDword, {1, 0, 0, 0}}));
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        host_.emplace(std::vector<std::string>{"editor", "--set", "Global Keyboard Support=Full"});
        window_ = HostTest::FindEditorWindow(before);
        ASSERT_NE(window_, 0u);
        editor_ = X11Client::Children(window_).back();
        ASSERT_EQ(HostTest::WaitForPixel(editor_, 300, 10, kHeaderColour), kHeaderColour);
    }
    ScratchHome home_{"qx-x11-design-tools"};
    X11Client::WindowId window_ = 0;
    X11Client::WindowId editor_ = 0;
};

// Design mode switched on with its keys opens the Design Aid at its default size; a developer
// picks a window, opens the window maker with M, names a new window, presses Create and clicks
// beside the picked window: the new window lands at the click, the size of a control, framed as
// the selection (in cyan, as a window made at run time).
TEST_F(X11EditorDesignTools, TheWindowMakersNewWindowLandsWhereTheDeveloperClicks)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    XTestInput::ClickAt(editor_, kAway.x, kAway.y);
    ASSERT_TRUE(WaitUntil([this] { return XTestInput::FocusWindow() == editor_; })) << "the click gave no focus";
    std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
    XTestInput::KeyWith(XK_d, {XK_Control_L, XK_Shift_L, XK_Alt_L});
    X11Client::Attributes shown;
    const X11Client::WindowId aid = WaitForWindowTitled(before, "Design Aid", shown);
    ASSERT_NE(aid, 0u) << "design mode opened no Design Aid";
    EXPECT_EQ(shown.width, kAidWidth);
    EXPECT_EQ(shown.height, kAidHeight);

    // The picked window becomes the maker's parent.
    XTestInput::ClickAt(editor_, kPicked.x, kPicked.y);
    before = X11Client::StackingOrder();
    XTestInput::Key(XK_m);
    const X11Client::WindowId maker = WaitForWindowTitled(before, "Window Maker", shown);
    ASSERT_NE(maker, 0u) << "M opened no window maker";
    XTestInput::ClickAt(maker, kNameEdit.x, kNameEdit.y);
    ASSERT_TRUE(WaitUntil([&] {
        const X11Client::WindowId focus = XTestInput::FocusWindow();
        return focus > 1 && focus != editor_ && focus != window_;
    })) << "the name edit took no keys";
    // Create takes a click once a name is entered, and the status line then asks for the click
    // that places the window.
    const auto changes = [maker](int y1, int y2) {
        const std::vector<uint32_t> start = Rows(maker, y1, y2);
        return [maker, y1, y2, start] { return Rows(maker, y1, y2) != start; };
    };
    const auto createEnabled = changes(kCreate.y - 5, kCreate.y + 5);
    XTestInput::Type("Made");
    XTestInput::Key(XK_Return);
    ASSERT_TRUE(WaitUntil(createEnabled)) << "Create stayed disabled";
    const auto prompted = changes(kStatusTop, kStatusBottom);
    XTestInput::ClickAt(maker, kCreate.x, kCreate.y);
    ASSERT_TRUE(WaitUntil(prompted)) << "Create asked for no click";

    // The new window's selection frame, a pixel outside it; clear of the handles at its corners
    // and the middles of its edges.
    const int left = kPlace.x - 1;
    const int right = kPlace.x + kMadeWidth;
    const int top = kPlace.y - 1;
    const int bottom = kPlace.y + kMadeHeight;
    const int alongX = kPlace.x + kMadeWidth / 4;
    const int alongY = kPlace.y + kMadeHeight / 4;
    XTestInput::ClickAt(editor_, kPlace.x, kPlace.y);
    EXPECT_EQ(HostTest::WaitForPixel(editor_, alongX, top, kSelectionFrame), kSelectionFrame);
    X11Client::SaveCapture(X11Client::Capture(editor_, 720, 370), 720, 370, "X11DesignNewWindow.png");
    X11Client::SaveCapture(X11Client::Capture(aid, kAidWidth, kAidHeight), kAidWidth, kAidHeight,
                           "X11DesignAidAfterPlacing.png");
    EXPECT_EQ(X11Client::PixelAt(editor_, alongX, bottom), kSelectionFrame);
    EXPECT_EQ(X11Client::PixelAt(editor_, left, alongY), kSelectionFrame);
    EXPECT_EQ(X11Client::PixelAt(editor_, right, alongY), kSelectionFrame);
    EXPECT_NE(X11Client::PixelAt(editor_, alongX, top - 1), kSelectionFrame);
    EXPECT_NE(X11Client::PixelAt(editor_, alongX, top + 1), kSelectionFrame);
    EXPECT_NE(X11Client::PixelAt(editor_, right + 1, alongY), kSelectionFrame);

    X11Client::SendDeleteWindow(window_);
    X11Client::Sync();
    EXPECT_EQ(host_->Wait(10s), std::optional<int>(0));
}

}  // namespace
