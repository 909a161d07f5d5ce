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
#include "tests/support/RunHost.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/platform/X11Client.h"

// The undo history of pellux-host editor, played through the X server: H opens the history window,
// the page's controls add its rows, Control+Z steps back, "Set" under A keeps a row and A brings
// it back. What the editor ended with is read back from the state saved after the window
// manager's close. Keyboard support is "Full" (a machine-wide setting, kept in a home of the
// test's own), so that the editor takes H and the undo chord.
namespace {

using HostTest::WaitUntil;

using namespace std::chrono_literals;

constexpr uint32_t kHeaderColour = 0x313A42u;

struct Point {
    int x;
    int y;
};
// The editor's page at scale 1.
constexpr Point kWidthHandle{611, 210};
constexpr Point kAway{300, 200};
// The history window's (370 x 460): the list's rows, the selected one filled; "Set" and the
// recall button of slot A; the indicator column, which shows a slot's letter on its row.
constexpr int kListX = 28;
constexpr int kListY = 13;
constexpr int kRowHeight = 20;
constexpr uint32_t kSelectedFill = 0x566068u;
constexpr Point kSetA{27, 450};
constexpr Point kRecallA{27, 430};
constexpr int kIndicatorX = 8;
constexpr int kIndicatorWidth = 20;
constexpr int kHistoryWidth = 370;
constexpr int kHistoryHeight = 460;
// A drag of the Width handle up by this much lands near +40 %.
constexpr int kUp = 46;

struct ScratchHome {
    explicit ScratchHome(const char* name) : folder(name) {}
    TestSupport::ScratchFolder folder;
    TestSupport::ScopedEnvironment home{"HOME", folder.Path().string()};
    TestSupport::ScopedEnvironment config{"XDG_CONFIG_HOME", (folder.Path() / ".config").string()};
};

class X11EditorHistory : public HostTest::X11HostTest {
protected:
    void Start()
    {
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        host_.emplace(
            std::vector<std::string>{"editor", "--save-state", State(), "--set", "Global Keyboard Support=Full"});
        window_ = HostTest::FindEditorWindow(before);
        ASSERT_NE(window_, 0u) << "no editor window was mapped";
        editor_ = X11Client::Children(window_).back();
        ASSERT_EQ(HostTest::WaitForPixel(editor_, 300, 10, kHeaderColour), kHeaderColour) << "not painted";
    }
    std::string State() const { return home_.folder.File("editor.state").string(); }

    // H in the editor: the history's tool window, once it shows its list.
    void OpenHistory()
    {
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        // The click gives the editor the keyboard once the editor has read it.
        XTestInput::ClickAt(editor_, kAway.x, kAway.y);
        ASSERT_TRUE(WaitUntil([this] { return XTestInput::FocusWindow() == editor_; })) << "the click gave no focus";
        XTestInput::Key(XK_h);
        ASSERT_TRUE(WaitUntil([&] {
            for (X11Client::WindowId window : X11Client::StackingOrder()) {
                X11Client::Attributes shown;
                if (std::find(before.begin(), before.end(), window) == before.end() &&
                    X11Client::Query(window, shown) && shown.viewable && shown.width == kHistoryWidth &&
                    shown.height == kHistoryHeight && !shown.overrideRedirect) {
                    history_ = window;
                    return true;
                }
            }
            return false;
        })) << "H opened no history window";
        ASSERT_TRUE(WaitUntil([this] { return SelectedRow() == 0; })) << "the list shows no \"<Initial State>\"";
    }

    // The row of the list filled as selected; -1 for none.
    int SelectedRow() const
    {
        const std::vector<uint32_t> pixels = X11Client::Capture(history_, kHistoryWidth, kHistoryHeight);
        if (pixels.empty())
            return -1;
        for (int row = 0; row < 18; ++row) {
            const int y = kListY + row * kRowHeight + kRowHeight / 2;
            if (pixels[static_cast<size_t>(y * kHistoryWidth + kListX + 280)] == kSelectedFill)
                return row;
        }
        return -1;
    }
    // Rows of the list that carry a text: light pixels in the row's left part.
    int RowsWithText() const
    {
        const std::vector<uint32_t> pixels = X11Client::Capture(history_, kHistoryWidth, kHistoryHeight);
        int rows = 0;
        for (int row = 0; row < 18 && !pixels.empty(); ++row) {
            bool inked = false;
            for (int y = kListY + row * kRowHeight + 3; y < kListY + (row + 1) * kRowHeight - 3 && !inked; ++y)
                for (int x = kListX + 4; x < kListX + 160 && !inked; ++x)
                    inked = Light(pixels[static_cast<size_t>(y * kHistoryWidth + x)]);
            rows += inked ? 1 : 0;
        }
        return rows;
    }
    // Whether the indicator column shows a letter on the row.
    bool LetterOnRow(int row) const
    {
        const std::vector<uint32_t> pixels = X11Client::Capture(history_, kHistoryWidth, kHistoryHeight);
        for (int y = kListY + row * kRowHeight + 3; y < kListY + (row + 1) * kRowHeight - 3 && !pixels.empty(); ++y)
            for (int x = kIndicatorX + 2; x < kIndicatorX + kIndicatorWidth - 2; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y * kHistoryWidth + x)];
                if (Light(p) || p == 0x1BAED8u)
                    return true;
            }
        return false;
    }
    static bool Light(uint32_t pixel)
    {
        return ((pixel >> 16) & 0xFF) > 0x90 && ((pixel >> 8) & 0xFF) > 0x90 && (pixel & 0xFF) > 0x90;
    }

    // The Width handle pressed where it is and moved by dy, as a hand drags it.
    void DragWidth(int fromY, int dy) const
    {
        XTestInput::MoveTo(editor_, kWidthHandle.x, fromY);
        XTestInput::Press(1);
        XTestInput::MoveBy(0, dy, 12);
        XTestInput::Release(1);
        XTestInput::Sync();
    }
    void ClickHistory(Point at) const { XTestInput::ClickAt(history_, at.x, at.y); }

    std::optional<int> Close()
    {
        X11Client::SendDeleteWindow(window_);
        X11Client::Sync();
        return host_->Wait(10s);
    }
    std::string Width() const
    {
        const HostTest::Outcome params = HostTest::RunHost({"params", "--all", "--load-state", State()});
        EXPECT_EQ(params.exitCode, 0) << params.err;
        const std::string key = " Band 1 Width Percent  ";
        const size_t at = params.out.find(key);
        if (at == std::string::npos)
            return "(no row Band 1 Width Percent)";
        const size_t end = params.out.find('\n', at);
        std::string row = params.out.substr(at + key.size(), end - at - key.size());
        row.erase(0, row.find_first_not_of(' '));
        return row.substr(0, row.find("  "));
    }
    void SaveHistoryPicture(const std::string& name) const
    {
        X11Client::SaveCapture(X11Client::Capture(history_, kHistoryWidth, kHistoryHeight), kHistoryWidth,
                               kHistoryHeight, name);
    }

    ScratchHome home_{"qx-x11-history"};
    TestSupport::ScopedEnvironment overlay_{"QX_GL_OVERLAY", std::string("on")};
    X11Client::WindowId window_ = 0;
    X11Client::WindowId editor_ = 0;
    X11Client::WindowId history_ = 0;
};

TEST_F(X11EditorHistory, ARowPerChangeControlZStepsBackAndAHoldsTheFirstDrag)
{
    // The first drag alone, for the value it leaves.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenHistory());
    DragWidth(kWidthHandle.y, -kUp);
    ASSERT_TRUE(WaitUntil([this] { return SelectedRow() == 1; })) << "the drag added no row";
    ASSERT_EQ(Close(), std::optional<int>(0));
    const std::string first = Width();
    EXPECT_NE(first, "0 %");

    // The same drag, "Set" under A, a drag below 0 %, then A.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenHistory());
    DragWidth(kWidthHandle.y, -kUp);
    ASSERT_TRUE(WaitUntil([this] { return SelectedRow() == 1; })) << "the drag added no row";
    ClickHistory(kSetA);
    EXPECT_TRUE(WaitUntil([this] { return LetterOnRow(1); })) << "A's letter is not on the drag's row";
    DragWidth(kWidthHandle.y - kUp, 2 * kUp);
    ASSERT_TRUE(WaitUntil([this] { return SelectedRow() == 2; })) << "the second drag added no row";
    EXPECT_EQ(RowsWithText(), 3) << "\"<Initial State>\" and a row per drag";
    SaveHistoryPicture("X11EditorHistoryRows.png");

    // Control+Z in the editor, then Control+Y, step one row each way.
    XTestInput::MoveTo(editor_, kAway.x, kAway.y);
    XTestInput::KeyWith(XK_z, {XK_Control_L});
    EXPECT_TRUE(WaitUntil([this] { return SelectedRow() == 1; })) << "Control+Z did not step back";
    XTestInput::KeyWith(XK_y, {XK_Control_L});
    EXPECT_TRUE(WaitUntil([this] { return SelectedRow() == 2; })) << "Control+Y did not step forward";
    EXPECT_EQ(RowsWithText(), 3) << "stepping adds no row";

    ClickHistory(kRecallA);
    EXPECT_TRUE(WaitUntil([this] { return SelectedRow() == 1; })) << "A did not recall its row";
    ASSERT_EQ(Close(), std::optional<int>(0));
    EXPECT_EQ(Width(), first) << "A holds the first drag's value";

    // Control+Z alone after the two drags leaves the first drag's value.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenHistory());
    DragWidth(kWidthHandle.y, -kUp);
    ASSERT_TRUE(WaitUntil([this] { return SelectedRow() == 1; }));
    DragWidth(kWidthHandle.y - kUp, 2 * kUp);
    ASSERT_TRUE(WaitUntil([this] { return SelectedRow() == 2; }));
    XTestInput::KeyWith(XK_z, {XK_Control_L});
    ASSERT_TRUE(WaitUntil([this] { return SelectedRow() == 1; })) << "Control+Z did not step back";
    ASSERT_EQ(Close(), std::optional<int>(0));
    EXPECT_EQ(Width(), first);
}

}  // namespace
