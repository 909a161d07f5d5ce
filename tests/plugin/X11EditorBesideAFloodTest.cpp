#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin/X11RunningHost.h"
#include "tests/support/DataMuxWire.h"
#include "tests/support/RunHost.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/platform/X11Client.h"

// pellux-host editor playing a sound while a neighbouring process floods it with requests over
// the shared-data library, connecting again each time it is refused: the editor goes on showing
// the sound and taking clicks, its memory stays bounded, and the neighbour is refused.
namespace {

using HostTest::FindEditorWindow;
using HostTest::RunningHost;
using HostTest::WaitForChange;
using HostTest::WaitForPixel;
using HostTest::WaitUntil;

// The vectorscope's area and the header's Bypass, in the editor's units at scale 1.
constexpr int kScopeLeft = 40;
constexpr int kScopeTop = 130;
constexpr int kScopeWidth = 480;
constexpr int kScopeHeight = 220;
constexpr int kBypassX = 564;
constexpr int kBypassY = 25;

// A field of the process's status file, in kilobytes; 0 when it cannot be read.
uint64_t StatusKilobytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return 0;
}

// The process's socket in the folder where the instances of this test's scratch home meet.
std::optional<std::filesystem::path> SocketOf(pid_t pid)
{
    const std::string name = std::to_string(pid) + ".sock";
    for (const char* variable : {"QX_DATAMUX_FOLDER", "XDG_RUNTIME_DIR"}) {
        const char* folder = std::getenv(variable);
        std::error_code error;
        if (folder == nullptr || !std::filesystem::is_directory(folder, error))
            continue;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().filename() == name)
                return it->path();
        }
    }
    return std::nullopt;
}

class X11EditorBesideAFlood : public HostTest::X11HostTest {
protected:
    TestSupport::ScratchFolder folder_;
};

TEST_F(X11EditorBesideAFlood, TheEditorKeepsShowingAndTakingClicksWhileANeighbourFloodsIt)
{
    // The demo's signal, a tone each side and a third panned between them, keeps the scope moving.
    const std::filesystem::path input = folder_.File("signal.wav");
    const HostTest::Outcome written = HostTest::RunProgram(QX_TEST_SIGNAL, {input.string(), "4"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const std::string state = folder_.File("after.state").string();
    const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
    host_.emplace(std::vector<std::string>{"editor", "--save-state", state, input.string()});
    const X11Client::WindowId window = FindEditorWindow(before);
    ASSERT_NE(window, 0u) << "no editor window was mapped";
    const X11Client::WindowId editor = X11Client::Children(window).back();
    ASSERT_EQ(WaitForPixel(editor, 300, 10, 0x313A42u), 0x313A42u) << "the header is shown";
    std::optional<std::filesystem::path> socket;
    ASSERT_TRUE(WaitUntil([&] { return (socket = SocketOf(host_->Pid())).has_value(); }))
        << "the editor's process never met its neighbours";
    const auto scope = [&] {
        const std::vector<uint32_t> pixels = X11Client::Capture(editor, 720, 370);
        std::vector<uint32_t> area;
        for (int y = kScopeTop; y < kScopeTop + kScopeHeight; ++y)
            area.insert(area.end(), pixels.begin() + y * 720 + kScopeLeft,
                        pixels.begin() + y * 720 + kScopeLeft + kScopeWidth);
        return area;
    };
    // The sound is shown before the flood starts.
    std::vector<uint32_t> shown = scope();
    ASSERT_TRUE(WaitUntil([&] { return scope() != shown; })) << "the vectorscope never moved";
    // What the process holds once it shows the sound, and the most it held before.
    [[maybe_unused]] const uint64_t settled =
        std::max(StatusKilobytes(host_->Pid(), "VmRSS"), StatusKilobytes(host_->Pid(), "VmHWM") - 20 * 1024);

    int closings[2];
    ASSERT_EQ(::pipe2(closings, O_CLOEXEC | O_NONBLOCK), 0);
    const pid_t flood = TestSupport::DataMuxWire::StartReconnectingFlood(*socket, 0x50000000, 512, 1000000, "rkvc.get",
                                                                         closings[1]);
    ASSERT_GT(flood, 0);
    ::close(closings[1]);
    int refused = 0;
    const auto countRefusals = [&] {
        char bytes[4096];
        for (ssize_t got; (got = ::read(closings[0], bytes, sizeof bytes)) > 0;)
            refused += static_cast<int>(got);
        return refused;
    };
    ASSERT_TRUE(WaitUntil([&] { return countRefusals() >= 20; })) << "the flood was never refused";

    // While it goes on: the picture moves on, again and again, and a click on Bypass shows.
    for (int change = 0; change < 5; ++change) {
        shown = scope();
        EXPECT_TRUE(WaitUntil([&] { return scope() != shown; })) << "the picture stood still at change " << change;
    }
    const uint32_t off = X11Client::PixelAt(editor, kBypassX - 30, 14);
    X11Client::SendMotion(editor, kBypassX, kBypassY, kBypassX, kBypassY);
    X11Client::SendButton(editor, true, 1, kBypassX, kBypassY, kBypassX, kBypassY);
    X11Client::SendButton(editor, false, 1, kBypassX, kBypassY, kBypassX, kBypassY);
    X11Client::Sync();
    EXPECT_NE(WaitForChange(editor, kBypassX - 30, 14, off), off) << "the click on Bypass never showed";
    const int refusedBefore = countRefusals();
    EXPECT_TRUE(WaitUntil([&] { return countRefusals() > refusedBefore; })) << "the flood had stopped meanwhile";
    EXPECT_EQ(::waitpid(flood, nullptr, WNOHANG), 0) << "the flooding process ended on its own";
    // Under the address sanitizer freed memory waits in its quarantine, so the peak says nothing
    // there.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(StatusKilobytes(host_->Pid(), "VmHWM"), settled + 20 * 1024) << "after " << countRefusals()
                                                                           << " refused connections";
#endif
    ::kill(flood, SIGKILL);
    ::waitpid(flood, nullptr, 0);
    ::close(closings[0]);

    X11Client::SendDeleteWindow(window);
    X11Client::Sync();
    const std::optional<int> code = host_->Wait(std::chrono::seconds(15));
    ASSERT_TRUE(code) << "the program did not end after its window closed";
    EXPECT_EQ(*code, 0);
    const HostTest::Outcome params = HostTest::RunHost({"params", "--load-state", state});
    EXPECT_EQ(params.exitCode, 0) << params.err;
    const std::size_t line = params.out.find("Global Bypass");
    ASSERT_NE(line, std::string::npos) << params.out;
    EXPECT_NE(params.out.substr(line, params.out.find('\n', line) - line).find("On (1)"), std::string::npos);
}

}  // namespace
