#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The editor's tool windows (the options and the history) as pellux-host editor opens them, on a
// display without a window manager and under twm, which frames every top-level window with a
// title bar of its own: where they open, where they open again, and who gets the keys typed
// right after they open. The keys and the pointer come from the X server (XTest).
namespace {

using namespace std::chrono_literals;
using HostTest::RunningHost;

constexpr uint32_t kHeaderColour = 0x313A42u;

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Overlaps(const ScreenRect& other) const
    {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
    }
};

std::ostream& operator<<(std::ostream& out, const ScreenRect& r)
{
    return out << r.width << " x " << r.height << " at (" << r.x << ", " << r.y << ")";
}

// The window's own area on the screen.
std::optional<ScreenRect> AreaOf(X11Client::WindowId window)
{
    X11Client::Attributes shown;
    ScreenRect rect;
    if (!X11Client::Query(window, shown) || !X11Client::ScreenPosition(window, rect.x, rect.y))
        return std::nullopt;
    rect.width = shown.width;
    rect.height = shown.height;
    return rect;
}

// What the user sees of a top-level window: the window manager's frame around it, or the window
// itself without one, with its border.
std::optional<ScreenRect> FrameOf(X11Client::WindowId window)
{
    const X11Client::WindowId root = X11Client::Root();
    X11Client::Attributes shown;
    for (X11Client::WindowId at = window; X11Client::Query(at, shown); at = shown.parent) {
        if (shown.parent != root)
            continue;
        std::optional<ScreenRect> frame = AreaOf(at);
        if (frame)
            *frame = ScreenRect{frame->x - shown.border, frame->y - shown.border, frame->width + 2 * shown.border,
                                frame->height + 2 * shown.border};
        return frame;
    }
    return std::nullopt;
}

// Every window below the root, down through window managers' frames.
std::vector<X11Client::WindowId> AllWindows()
{
    std::vector<X11Client::WindowId> all;
    std::function<void(X11Client::WindowId, int)> walk = [&](X11Client::WindowId window, int depth) {
        for (X11Client::WindowId child : X11Client::Children(window)) {
            all.push_back(child);
            if (depth < 3)
                walk(child, depth + 1);
        }
    };
    walk(X11Client::Root(), 0);
    return all;
}

// Whether the condition holds within the time.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds time = 10s)
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

ScreenRect Screen()
{
    return AreaOf(X11Client::Root()).value_or(ScreenRect{});
}

bool Inside(const ScreenRect& rect, const ScreenRect& screen)
{
    return rect.x >= screen.x && rect.y >= screen.y && rect.x + rect.width <= screen.x + screen.width &&
           rect.y + rect.height <= screen.y + screen.height;
}

// The viewable window of the title; 0 for none.
X11Client::WindowId ShownWindowTitled(const std::string& title)
{
    for (X11Client::WindowId window : AllWindows()) {
        X11Client::Attributes shown;
        if (X11Client::Query(window, shown) && shown.viewable && X11Client::Text(window, "_NET_WM_NAME") == title)
            return window;
    }
    return 0;
}

// The same, waited for up to ten seconds.
X11Client::WindowId WaitForWindowTitled(const std::string& title)
{
    X11Client::WindowId window = 0;
    WaitFor([&] { return (window = ShownWindowTitled(title)) != 0; });
    return window;
}

// Whether the window is gone from the display (or at least from its screen) within five seconds.
bool GoneFromTheScreen(X11Client::WindowId window)
{
    return WaitFor(
        [window] {
            X11Client::Attributes attributes;
            return !X11Client::Query(window, attributes) || !attributes.viewable;
        },
        5s);
}

// For a look, once the tool window shows its page: the screen down to the lower of the two
// windows and across to the one further right, saved as NAME.png, or NAME-twm.png under twm.
void SaveLook(X11Client::WindowId window, const ScreenRect& frame, const ScreenRect& editor, const std::string& name)
{
    X11Client::Attributes shown;
    ASSERT_TRUE(X11Client::Query(window, shown));
    EXPECT_NE(HostTest::WaitForChange(window, shown.width / 2, shown.height / 2, 0x000000u), 0x000000u)
        << "not painted";
    const ScreenRect screen = Screen();
    const int width = std::min(screen.width, std::max(frame.x + frame.width, editor.x + editor.width));
    const int height = std::min(screen.height, std::max(frame.y + frame.height, editor.y + editor.height));
    const bool managed = X11Client::RootRedirected();
    X11Client::SaveCapture(X11Client::Capture(X11Client::Root(), width, height), width, height,
                           name + (managed ? "-twm.png" : ".png"));
}

// twm on the test's display, with settings of the test's own: title bars on every top-level
// window, owned ones too (as Debian's own settings have it). A window that does not say where it
// goes, twm asks the user to place: none of the product's may. Ended with the object.
class Twm {
public:
    explicit Twm(const std::filesystem::path& folder)
    {
        const std::string settings = (folder / "twmrc").string();
        std::ofstream(settings) << "NoGrabServer\n"
                                   "DecorateTransients\n"
                                   // The server's own font: the test needs no font package.
                                   "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                                   "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n";
        child_ = fork();
        if (child_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("twm", "twm", "-f", settings.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!X11Client::RootRedirected() && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                return;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    ~Twm()
    {
        if (child_ > 0) {
            kill(child_, SIGTERM);
            waitpid(child_, nullptr, 0);
        }
        // Gone, it leaves the root to the next test.
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (X11Client::RootRedirected() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
    }
    Twm(const Twm&) = delete;
    Twm& operator=(const Twm&) = delete;

    bool Running()
    {
        int status = 0;
        if (child_ > 0 && waitpid(child_, &status, WNOHANG) == child_)
            child_ = -1;
        return child_ > 0 && X11Client::RootRedirected();
    }

private:
    pid_t child_ = -1;
};

// The editor's two tool windows, the keys that open them and their titles.
struct ToolWindow {
    const char* what;
    unsigned long key;
    const char* title;
    // In the pictures' names.
    const char* picture;
};
constexpr ToolWindow kToolWindows[] = {
    {"the options", XK_o, "Pellux Imager 2 Options", "Options"},
    {"the history", XK_h, "Pellux Imager 2 History", "History"},
};

enum class Manager { None, Twm };

std::string ManagerName(const ::testing::TestParamInfo<Manager>& info)
{
    return info.param == Manager::Twm ? "UnderTwm" : "WithoutWindowManager";
}

class X11EditorToolWindows : public ::testing::TestWithParam<Manager> {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server";
        ASSERT_TRUE(X11Client::Open());
        // Windows come and go while the test walks the display's tree.
        errorsIgnored_.emplace();
        if (!XTestInput::Open())
            GTEST_SKIP() << "the X server has no XTest extension";
        // The display is the test's own (xvfb-run): one with a window manager of its own is not.
        if (X11Client::RootRedirected())
            GTEST_SKIP() << "a window manager runs on the display already";
        if (GetParam() == Manager::Twm) {
            twm_.emplace(folder_.Path());
            ASSERT_TRUE(twm_->Running()) << "twm did not start (scripts/setup installs it)";
        }
    }
    void TearDown() override
    {
        host_.reset();
        twm_.reset();
        errorsIgnored_.reset();
        XTestInput::Close();
        X11Client::Close();
    }

    // pellux-host editor with keyboard support Full, its state kept in the scratch folder, its
    // window mapped and painted.
    void Start()
    {
        window_ = 0;
        host_.emplace(std::vector<std::string>{"editor", "--save-state", folder_.File("editor.state").string(), "--set",
                                               "Global Keyboard Support=Full"});
        // Generous: a sanitized host on a busy machine takes seconds to open its editor.
        const bool mapped = WaitFor(
            [this] {
                for (X11Client::WindowId window : AllWindows()) {
                    X11Client::Attributes shown;
                    if (X11Client::Text(window, "_NET_WM_NAME") == "Pellux Imager" && X11Client::Query(window, shown) &&
                        shown.viewable && shown.width == 720 && shown.height == 370 &&
                        !X11Client::Children(window).empty())
                        window_ = window;
                }
                return window_ != 0;
            },
            30s);
        ASSERT_TRUE(mapped) << "no editor window was mapped";
        editor_ = X11Client::Children(window_).back();
        ASSERT_EQ(HostTest::WaitForPixel(editor_, 300, 10, kHeaderColour), kHeaderColour) << "not painted";
    }
    // A click on the page gives the editor the keyboard (which a window that closed may have
    // left nowhere); then the tool window's key. The window once it is on the display; 0 for none.
    X11Client::WindowId Open(const ToolWindow& tool)
    {
        XTestInput::ClickAt(editor_, 300, 200);
        if (!WaitFor([this] { return XTestInput::FocusWindow() == editor_; }))
            ADD_FAILURE() << "the click did not give the editor the keyboard";
        XTestInput::Key(tool.key);
        return WaitForWindowTitled(tool.title);
    }
    // The editor's window moved as a window manager moves it: under twm by twm, which tells the
    // host where it went; without one by the test, which tells it too (the host takes its
    // window's place from a manager alone, and would put it back at its next resize).
    void MoveEditor(int x, int y)
    {
        X11Client::MoveWindow(window_, x, y);
        if (GetParam() == Manager::None)
            X11Client::SendMovedNotify(window_);
    }
    // The window manager's close of the editor; the program's exit code.
    std::optional<int> Close()
    {
        X11Client::SendDeleteWindow(window_);
        X11Client::Sync();
        return host_->Wait(10s);
    }

    TestSupport::ScopedEnvironment overlay_{"QX_GL_OVERLAY", std::string("on")};
    TestSupport::ScratchFolder folder_{"qx-x11-tools"};
    // A home of the test's own: the keyboard support and the tool windows' places go with it.
    TestSupport::ScopedEnvironment home_{"HOME", folder_.Path().string()};
    TestSupport::ScopedEnvironment config_{"XDG_CONFIG_HOME", (folder_.Path() / ".config").string()};
    TestSupport::ScopedEnvironment registry_{"QX_REGISTRY_FOLDER", (folder_.Path() / "registry").string()};
    std::optional<X11Client::ErrorsIgnored> errorsIgnored_;
    std::optional<Twm> twm_;
    std::optional<RunningHost> host_;
    X11Client::WindowId window_ = 0;
    X11Client::WindowId editor_ = 0;
};

TEST_P(X11EditorToolWindows, EachToolWindowOpensBesideTheEditorAndAgainWhereItWasLeft)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const ScreenRect screen = Screen();
    const ScreenRect editor = *FrameOf(window_);
    for (const ToolWindow& tool : kToolWindows) {
        SCOPED_TRACE(tool.what);
        std::optional<ScreenRect> first;
        for (int opening = 1; opening <= 3; ++opening) {
            SCOPED_TRACE(opening);
            const X11Client::WindowId window = Open(tool);
            ASSERT_NE(window, 0u) << "not on the display";
            const ScreenRect area = *AreaOf(window);
            const ScreenRect frame = *FrameOf(window);
            if (!first) {
                first = area;
                EXPECT_FALSE(frame.Overlaps(editor)) << frame << " over the editor's " << editor;
                EXPECT_LT(frame.x - (editor.x + editor.width), 40) << "beside it";
                EXPECT_TRUE(Inside(frame, screen)) << frame;
                SaveLook(window, frame, editor, std::string("X11ToolWindowBesideTheEditor-") + tool.picture);
            }
            EXPECT_NEAR(area.x, first->x, 3) << area;
            EXPECT_NEAR(area.y, first->y, 3) << area;
            EXPECT_TRUE(WaitFor([window] { return XTestInput::FocusWindow() == window; })) << "without the keyboard";
            // Closed by its window manager's close, as a user closes it.
            X11Client::SendDeleteWindow(window);
            ASSERT_TRUE(GoneFromTheScreen(window)) << "the close was refused";
        }
    }
    // The editor closes with a tool window still open (and the keyboard in it).
    ASSERT_NE(Open(kToolWindows[1]), 0u);
    ASSERT_EQ(Close(), std::optional<int>(0));
}

// Where the screen has no room on the editor's right, a tool window opens on a side that has:
// left of an editor at the screen's right edge; at its bottom, with no room on either side for
// the options, above it, and the narrower history on its left. Each in a home of its own, where
// the windows have no place yet.
TEST_P(X11EditorToolWindows, AToolWindowOpensOnASideWithRoomWhenTheRightHasNone)
{
    enum class Side { Left, Above };
    struct Placed {
        ToolWindow tool;
        Side side;
    };
    struct Case {
        const char* what;
        const char* picture;
        int x;
        int y;
        std::vector<Placed> tools;
    };
    const ScreenRect screen = Screen();
    const Case cases[] = {
        {"at the screen's right edge",
         "AtTheRightEdge",
         screen.width - 740,
         200,
         {{kToolWindows[0], Side::Left}, {kToolWindows[1], Side::Left}}},
        {"at the bottom, in the middle",
         "AtTheBottom",
         600,
         screen.height - 390,
         {{kToolWindows[0], Side::Above}, {kToolWindows[1], Side::Left}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder_.Path() / "registry");
        ASSERT_NO_FATAL_FAILURE(Start());
        MoveEditor(c.x, c.y);
        ASSERT_TRUE(WaitFor([this, &c] {
            return AreaOf(window_) && AreaOf(window_)->x == c.x && AreaOf(window_)->y == c.y;
        })) << *AreaOf(window_);
        const ScreenRect editor = *FrameOf(window_);
        for (const auto& [tool, side] : c.tools) {
            SCOPED_TRACE(tool.what);
            const X11Client::WindowId window = Open(tool);
            ASSERT_NE(window, 0u) << "not on the display";
            const ScreenRect frame = *FrameOf(window);
            EXPECT_FALSE(frame.Overlaps(editor)) << frame << " over the editor's " << editor;
            if (side == Side::Left)
                EXPECT_LE(frame.x + frame.width, editor.x) << "left of it";
            else
                EXPECT_LE(frame.y + frame.height, editor.y) << "above it";
            EXPECT_TRUE(Inside(frame, screen)) << frame;
            SaveLook(window, frame, editor, std::string("X11ToolWindow") + c.picture + "-" + tool.picture);
            X11Client::SendDeleteWindow(window);
            ASSERT_TRUE(GoneFromTheScreen(window));
        }
        ASSERT_EQ(Close(), std::optional<int>(0));
    }
}

// The keys typed the moment a tool window shows are its own, however long its window manager
// takes to give it the keyboard: Escape cancels the options; Shift+Tab goes to the history's
// last control, Close, which the keypad's Enter presses.
TEST_P(X11EditorToolWindows, KeysTypedRightAfterAToolWindowOpensAreItsOwn)
{
    struct Case {
        ToolWindow tool;
        std::vector<std::pair<unsigned long, bool>> keys;
    };
    const Case cases[] = {
        {kToolWindows[0], {{XK_Escape, false}}},
        {kToolWindows[1], {{XK_Tab, true}, {XK_KP_Enter, false}}},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.what);
        const X11Client::WindowId window = Open(c.tool);
        ASSERT_NE(window, 0u) << "not on the display";
        for (const auto& [key, shift] : c.keys)
            XTestInput::Key(key, shift);
        EXPECT_TRUE(GoneFromTheScreen(window)) << "the keys went elsewhere";
        // And closed, it gives the keyboard back to the editor (a window manager would leave it on
        // no window).
        EXPECT_TRUE(WaitFor([this] { return XTestInput::FocusWindow() == editor_; }))
            << "the keyboard is not the editor's again";
    }
    ASSERT_EQ(Close(), std::optional<int>(0));
}

// Keys typed right after the key that opens a tool window, in one go with it, before the window
// can be on the display: they are the window's too, as type-ahead follows the focus. The other
// tool window's key comes last, a mark: once that window shows, every key before it was taken,
// and the first window, closed by its keys, must go.
TEST_P(X11EditorToolWindows, KeysTypedInOneGoWithTheKeyThatOpensAToolWindowAreItsOwn)
{
    struct Case {
        ToolWindow tool;
        std::vector<std::pair<unsigned long, bool>> keys;
        ToolWindow mark;
    };
    const Case cases[] = {
        {kToolWindows[0], {{XK_Escape, false}}, kToolWindows[1]},
        {kToolWindows[1], {{XK_Tab, true}, {XK_KP_Enter, false}}, kToolWindows[0]},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.what);
        XTestInput::ClickAt(editor_, 300, 200);
        ASSERT_TRUE(WaitFor([this] { return XTestInput::FocusWindow() == editor_; }));
        XTestInput::Key(c.tool.key);
        for (const auto& [key, shift] : c.keys)
            XTestInput::Key(key, shift);
        XTestInput::Key(c.mark.key);
        const X11Client::WindowId mark = WaitForWindowTitled(c.mark.title);
        ASSERT_NE(mark, 0u) << "the mark's window is not on the display";
        EXPECT_TRUE(WaitFor([&c] { return ShownWindowTitled(c.tool.title) == 0; }))
            << "the keys went elsewhere: the window stayed";
        X11Client::SendDeleteWindow(mark);
        ASSERT_TRUE(GoneFromTheScreen(mark));
    }
    ASSERT_EQ(Close(), std::optional<int>(0));
}

// Without a window manager nobody but the program moves a top-level window.
using X11EditorToolWindowsManaged = X11EditorToolWindows;

// Moved by the window manager (asked as a pager or a user's tool asks it; a drag of twm's title
// bar through XTest would race twm's own pointer grab), a tool window opens again where it was
// left.
TEST_P(X11EditorToolWindowsManaged, AToolWindowMovedByTheWindowManagerOpensAgainThere)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const ToolWindow& tool : kToolWindows) {
        SCOPED_TRACE(tool.what);
        const X11Client::WindowId window = Open(tool);
        ASSERT_NE(window, 0u) << "not on the display";
        const ScreenRect area = *AreaOf(window);
        const ScreenRect moved{area.x + 150, area.y + 120, area.width, area.height};
        X11Client::MoveWindow(window, moved.x, moved.y);
        const auto there = [&] {
            const std::optional<ScreenRect> now = AreaOf(window);
            return now && now->x == moved.x && now->y == moved.y;
        };
        ASSERT_TRUE(WaitFor(there)) << "not moved: " << *AreaOf(window);
        X11Client::SendDeleteWindow(window);
        ASSERT_TRUE(GoneFromTheScreen(window));

        const X11Client::WindowId again = Open(tool);
        ASSERT_NE(again, 0u) << "not on the display again";
        const ScreenRect reopened = *AreaOf(again);
        EXPECT_NEAR(reopened.x, moved.x, 3) << reopened;
        EXPECT_NEAR(reopened.y, moved.y, 3) << reopened;
        X11Client::SendDeleteWindow(again);
        ASSERT_TRUE(GoneFromTheScreen(again));
    }
    ASSERT_EQ(Close(), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(X11, X11EditorToolWindows, ::testing::Values(Manager::None, Manager::Twm), ManagerName);
INSTANTIATE_TEST_SUITE_P(X11, X11EditorToolWindowsManaged, ::testing::Values(Manager::Twm), ManagerName);

}  // namespace
