#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin/X11RunningHost.h"
#include "tests/support/RunHost.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/platform/X11Client.h"

namespace {

using Clock = std::chrono::steady_clock;
using HostTest::FindEditorWindow;
using HostTest::RunningHost;
using HostTest::WaitForChange;
using HostTest::WaitForPixel;

class X11EditorCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server";
        ASSERT_TRUE(X11Client::Open());
    }
    void TearDown() override { X11Client::Close(); }

    TestSupport::ScratchFolder folder_;
};

TEST_F(X11EditorCommand, TheWindowMapsAClickOnBypassFlipsItAndClosingEndsTheProgram)
{
    const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
    const std::string state = folder_.File("after.state").string();
    RunningHost host({"editor", "--save-state", state});
    const X11Client::WindowId window = FindEditorWindow(before);
    ASSERT_NE(window, 0u) << "no editor window was mapped";
    const X11Client::WindowId editor = X11Client::Children(window).back();
    // Files dropped on the host's window reach the embedded editor.
    EXPECT_EQ(X11Client::Property(window, "XdndProxy"), editor);

    // The top-level window says whose it is; the editor's window inside it says none of it.
    EXPECT_EQ(X11Client::Text(window, "WM_CLASS"), std::string("pellux-host\0Pellux-host\0", 24));
    EXPECT_EQ(X11Client::Values(window, "_NET_WM_PID"),
              std::vector<unsigned long>{static_cast<unsigned long>(host.Pid())});
    char machine[256] = {};
    ASSERT_EQ(gethostname(machine, sizeof machine - 1), 0);
    EXPECT_EQ(X11Client::Text(window, "WM_CLIENT_MACHINE"), std::string(machine));
    const std::vector<unsigned long> icon = X11Client::Values(window, "_NET_WM_ICON");
    std::vector<unsigned long> sizes;
    for (size_t at = 0; at + 1 < icon.size(); at += 2 + icon[at] * icon[at + 1]) {
        sizes.push_back(icon[at]);
        EXPECT_EQ(icon[at], icon[at + 1]) << "square";
        if (at + 2 + icon[at] * icon[at + 1] > icon.size())
            break;
        const unsigned long centreRow = at + 2 + icon[at] * (icon[at] / 2);
        EXPECT_EQ(icon[centreRow + 1] >> 24, 0xFFu) << "the badge's face, opaque, at its left edge's middle";
    }
    EXPECT_EQ(sizes, (std::vector<unsigned long>{16, 32, 48}));
    for (const char* name : {"WM_CLASS", "WM_CLIENT_MACHINE"})
        EXPECT_EQ(X11Client::Text(editor, name), std::string()) << name;
    for (const char* name : {"_NET_WM_PID", "_NET_WM_ICON"})
        EXPECT_TRUE(X11Client::Values(editor, name).empty()) << name;

    // The header strip, once the editor has painted.
    const uint32_t header = WaitForPixel(editor, 300, 10, 0x313A42u);
    EXPECT_EQ(header, 0x313A42u) << std::hex << header;

    // The vectorscope's frame (the top of its arc), which the animation service draws after the
    // first paint: then, for a look, what the display shows of the editor.
    const uint32_t arc = WaitForChange(editor, 271, 95, 0x13161Au);
    EXPECT_NE(arc, 0x13161Au) << "the vectorscope's frame is shown";
    X11Client::SaveCapture(X11Client::Capture(editor, 720, 370), 720, 370, "X11PelluxHostEditor.png");

    // Bypass: the header's button 10 from its content's right edge (x 614).
    const int x = 614 - 10 - 40;
    const int y = 25;
    const uint32_t off = X11Client::PixelAt(editor, x - 30, 14);
    X11Client::SendMotion(editor, x, y, x, y);
    X11Client::SendButton(editor, true, 1, x, y, x, y);
    X11Client::SendButton(editor, false, 1, x, y, x, y);
    X11Client::Sync();
    const uint32_t on = WaitForChange(editor, x - 30, 14, off);
    EXPECT_NE(on, off) << "the button shows the change";

    // The resize handle in the bottom-right corner: the editor asks the host for a larger window.
    X11Client::SendMotion(editor, 713, 363, 713, 363);
    X11Client::SendButton(editor, true, 1, 713, 363, 713, 363);
    X11Client::SendMotion(editor, 813, 413, 813, 413);
    X11Client::SendMotion(editor, 913, 463, 913, 463);
    X11Client::SendButton(editor, false, 1, 913, 463, 913, 463);
    X11Client::Sync();
    X11Client::Attributes resized;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end && X11Client::Query(window, resized) && resized.width == 720)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(resized.width, 720) << "the handle resized the host's window";
    EXPECT_GT(resized.height, 370);

    X11Client::SendDeleteWindow(window);
    X11Client::Sync();
    const std::optional<int> code = host.Wait(std::chrono::seconds(5));
    ASSERT_TRUE(code) << "the program did not end after its window closed";
    EXPECT_EQ(*code, 0);

    // The parameter as the host's parameter interface reads it back.
    const HostTest::Outcome params = HostTest::RunHost({"params", "--load-state", state});
    EXPECT_EQ(params.exitCode, 0) << params.err;
    const size_t line = params.out.find("Global Bypass");
    ASSERT_NE(line, std::string::npos) << params.out;
    const std::string text = params.out.substr(line, params.out.find('\n', line) - line);
    EXPECT_NE(text.find("On (1)"), std::string::npos) << text;
}

}  // namespace
