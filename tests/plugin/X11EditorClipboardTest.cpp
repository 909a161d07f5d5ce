#include <X11/keysym.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/Util/SystemName.h"
#include "tests/plugin/X11RunningHost.h"
#include "tests/support/RunHost.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/platform/X11Client.h"

// pellux-host editor in its X11 window shares the desktop's clipboard with another program, xclip:
// what the editor copies, xclip prints; what xclip holds, a paste in the editor reads. The input
// comes from the X server (XTest).
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using HostTest::RunningHost;

constexpr const char* kXclip = "/usr/bin/xclip";
constexpr uint32_t kHeaderColour = 0x313A42u;

// The page's points, in the editor's own units at scale 1.
struct PagePoint {
    int x;
    int y;
};
// The corner where Ctrl+Shift+Alt and a double-click open the developer console's line.
constexpr PagePoint kConsoleCorner{5, 5};
constexpr PagePoint kStereoizePower{644, 73};
constexpr PagePoint kDelayReadout{681, 302};

// xclip run to its end (killed past the limit, which is for a hang only): its exit code and
// standard output.
struct Printed {
    std::optional<int> exitCode;
    std::string out;
};
Printed RunXclip(const std::vector<std::string>& arguments, const std::string& folder)
{
    const std::string outPath = folder + "/xclip.out";
    std::vector<std::string> argv = {kXclip};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_RDWR);
        dup2(out, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        dup2(null, STDIN_FILENO);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    Printed printed;
    const auto end = Clock::now() + 20s;
    int status = 0;
    while (Clock::now() < end) {
        if (waitpid(child, &status, WNOHANG) == child) {
            printed.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    if (!printed.exitCode) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    std::ifstream in(outPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    printed.out = text.str();
    return printed;
}

// xclip holding the clipboard with a text, in the foreground, as a child of the test: it holds it
// until another program takes it, and is killed at the end.
class XclipHolding {
public:
    explicit XclipHolding(const std::string& text)
    {
        int input[2];
        if (pipe(input) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(input[0], STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            close(input[1]);
            execl(kXclip, kXclip, "-quiet", "-selection", "clipboard", "-i", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        const ssize_t written = write(input[1], text.data(), text.size());
        (void)written;
        close(input[1]);
    }
    ~XclipHolding()
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }
    XclipHolding(const XclipHolding&) = delete;
    XclipHolding& operator=(const XclipHolding&) = delete;

private:
    pid_t child_ = -1;
};

class X11EditorClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server";
        if (access(kXclip, X_OK) != 0)
            GTEST_SKIP() << "xclip is not installed (scripts/setup installs it)";
        // A server whose last client left resets before it takes the next one.
        const auto end = Clock::now() + 10s;
        while (!X11Client::Open() && Clock::now() < end)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(X11Client::Open());
        if (!XTestInput::Open())
            GTEST_SKIP() << "the X server has no XTest extension";
    }
    void TearDown() override
    {
        host_.reset();
        XTestInput::Close();
        X11Client::Close();
    }

    void Start()
    {
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        host_.emplace(std::vector<std::string>{"editor", "--save-state", State()});
        window_ = HostTest::FindEditorWindow(before);
        ASSERT_NE(window_, 0u) << "no editor window was mapped";
        editor_ = X11Client::Children(window_).back();
        ASSERT_EQ(HostTest::WaitForPixel(editor_, 300, 10, kHeaderColour), kHeaderColour) << "not painted";
    }
    std::string State() const { return folder_.File("editor.state").string(); }
    std::optional<int> Close()
    {
        X11Client::SendDeleteWindow(window_);
        X11Client::Sync();
        return host_->Wait(10s);
    }
    std::string Param(const std::string& name) const
    {
        const HostTest::Outcome params = HostTest::RunHost({"params", "--all", "--load-state", State()});
        EXPECT_EQ(params.exitCode, 0) << params.err;
        const std::string key = " " + name + "  ";
        const size_t at = params.out.find(key);
        if (at == std::string::npos)
            return "(no row " + name + ")";
        std::string row = params.out.substr(at + key.size(), params.out.find('\n', at) - at - key.size());
        row.erase(0, row.find_first_not_of(' '));
        return row.substr(0, row.find("  "));
    }

    // What `xclip -o` prints once it prints what is wanted (or the last it printed when the time
    // is up): a program takes a moment to take the clipboard.
    std::string ClipboardOnce(const std::function<bool(const std::string&)>& wanted) const
    {
        std::string printed;
        const auto end = Clock::now() + 20s;
        do {
            printed = RunXclip({"-selection", "clipboard", "-o"}, folder_.Path().string()).out;
        } while (!wanted(printed) && Clock::now() < end);
        return printed;
    }
    std::string ClipboardOnceItIs(const std::string& text) const
    {
        return ClipboardOnce([&text](const std::string& printed) { return printed == text; });
    }
    // The first popup (the inline entry) mapped since `before`, once it has the keyboard.
    X11Client::WindowId EntryShown(const std::vector<X11Client::WindowId>& before) const
    {
        const auto end = Clock::now() + 20s;
        while (Clock::now() < end) {
            for (X11Client::WindowId window : X11Client::StackingOrder()) {
                X11Client::Attributes attributes;
                if (std::find(before.begin(), before.end(), window) == before.end() &&
                    X11Client::Query(window, attributes) && attributes.viewable && attributes.overrideRedirect &&
                    attributes.width > 1 && XTestInput::FocusWindow() == window)
                    return window;
            }
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }
    // Waits until the popup is gone from the screen (destroyed, or unmapped).
    static bool Gone(X11Client::WindowId popup)
    {
        const auto end = Clock::now() + 20s;
        while (Clock::now() < end) {
            const std::vector<X11Client::WindowId> shown = X11Client::StackingOrder();
            X11Client::Attributes attributes;
            if (std::find(shown.begin(), shown.end(), popup) == shown.end() || !X11Client::Query(popup, attributes) ||
                !attributes.viewable)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // The pixels around the delay's readout, which shows while the pointer rests on the slider.
    std::vector<uint32_t> ReadoutArea() const
    {
        const std::vector<uint32_t> whole = X11Client::Capture(editor_, 720, 370);
        std::vector<uint32_t> area;
        for (int y = kDelayReadout.y - 8; y < kDelayReadout.y + 8 && !whole.empty(); ++y)
            for (int x = kDelayReadout.x - 20; x < kDelayReadout.x + 20; ++x)
                area.push_back(whole[static_cast<size_t>(y) * 720 + static_cast<size_t>(x)]);
        return area;
    }
    void MoveTo(PagePoint p) const { XTestInput::MoveTo(editor_, p.x, p.y); }
    // Ctrl+V, as a person pastes.
    static void Paste()
    {
        XTestInput::KeyDown(XK_Control_L);
        XTestInput::Key(XK_v);
        XTestInput::KeyUp(XK_Control_L);
    }
    // The console's line, opened from the editor's corner; its popup.
    X11Client::WindowId OpenConsole() const
    {
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        MoveTo(kConsoleCorner);
        for (const unsigned long modifier : {XK_Control_L, XK_Shift_L, XK_Alt_L})
            XTestInput::KeyDown(modifier);
        XTestInput::DoubleClick();
        for (const unsigned long modifier : {XK_Alt_L, XK_Shift_L, XK_Control_L})
            XTestInput::KeyUp(modifier);
        return EntryShown(before);
    }

    TestSupport::ScopedEnvironment overlay_{"QX_GL_OVERLAY", std::string("on")};
    TestSupport::ScratchFolder folder_;
    std::optional<RunningHost> host_;
    X11Client::WindowId window_ = 0;
    X11Client::WindowId editor_ = 0;
};

// The console's `cv`, typed and then pasted from xclip: xclip prints the version text it copied.
TEST_F(X11EditorClipboard, TheConsolesCvReachesAnotherProgramAndItsPastedLineRuns)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    X11Client::WindowId console = OpenConsole();
    ASSERT_NE(console, 0u) << "no console line opened";
    XTestInput::Type("cv");
    XTestInput::Key(XK_Return);
    ASSERT_TRUE(Gone(console));

    // The product's, host's and system's versions, each on a line of its own, as the target
    // platform's texts end their lines.
    const std::string copied = ClipboardOnce([](const std::string& printed) { return !printed.empty(); });
    std::vector<std::string> lines;
    for (size_t at = 0; at < copied.size();) {
        const size_t end = copied.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF: " << copied;
        lines.push_back(copied.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 3u) << copied;
    EXPECT_EQ(lines[0].rfind("PELLUXZYQK", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find("pellux-host"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], Util::WindowsVersionName(false).Bytes());

    // Another program copies a line; pasted into the console's line, it runs there.
    const XclipHolding holding("cv\n");
    ASSERT_EQ(ClipboardOnceItIs("cv\n"), "cv\n");
    console = OpenConsole();
    ASSERT_NE(console, 0u) << "no console line opened";
    Paste();
    XTestInput::Key(XK_Return);
    ASSERT_TRUE(Gone(console));
    EXPECT_EQ(ClipboardOnceItIs(copied), copied) << "the pasted line copied the versions again";
    ASSERT_EQ(Close(), std::optional<int>(0));
}

// A value another program copied, pasted into the delay's inline entry, becomes the delay.
TEST_F(X11EditorClipboard, AValueAnotherProgramCopiedIsPastedIntoAnInlineEntry)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const XclipHolding holding("12\n");
    ASSERT_EQ(ClipboardOnceItIs("12\n"), "12\n");

    // The delay takes input while the stereoizer is on; its readout shows under the pointer.
    MoveTo(kStereoizePower);
    XTestInput::Click();
    const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
    const std::vector<uint32_t> unhovered = ReadoutArea();
    MoveTo(kDelayReadout);
    XTestInput::MoveBy(1, 0);
    const auto end = Clock::now() + 20s;
    while (ReadoutArea() == unhovered && Clock::now() < end)
        std::this_thread::sleep_for(20ms);
    ASSERT_NE(ReadoutArea(), unhovered) << "the delay's readout did not show";
    XTestInput::DoubleClick();
    const X11Client::WindowId entry = EntryShown(before);
    ASSERT_NE(entry, 0u) << "no inline entry opened";
    // The entry opens with its text selected: the paste replaces it.
    Paste();
    XTestInput::Key(XK_Return);
    ASSERT_TRUE(Gone(entry));
    ASSERT_EQ(Close(), std::optional<int>(0));
    EXPECT_EQ(Param("Stereoizer Delay"), "12 ms");
}

}  // namespace
