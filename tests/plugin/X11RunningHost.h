#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/XTestInput.h"
#include "tests/ui/platform/X11Client.h"

// pellux-host editor run beside an X11 test, and the host's window found on the display.
namespace HostTest {

// pellux-host running beside the test, its standard output thrown away; killed if still running at
// the end.
class RunningHost {
public:
    explicit RunningHost(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv = {QX_PELLUX_HOST};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> pointers;
        for (std::string& argument : argv)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        child_ = fork();
        if (child_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            execv(pointers[0], pointers.data());
            _exit(127);
        }
    }
    ~RunningHost()
    {
        if (child_ > 0 && !exited_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }
    RunningHost(const RunningHost&) = delete;
    RunningHost& operator=(const RunningHost&) = delete;

    // The exit code once the program ended within the time; none while it runs.
    std::optional<int> Wait(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    pid_t Pid() const { return child_; }

private:
    pid_t child_ = -1;
    bool exited_ = false;
};

// The host's top-level window of the size, once it is mapped with the editor inside; 0 when none
// came. The wait is generous: a sanitized host on a busy machine takes seconds to open its editor.
inline X11Client::WindowId FindEditorWindow(const std::vector<X11Client::WindowId>& before, int width = 720,
                                            int height = 370)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        for (X11Client::WindowId window : X11Client::StackingOrder()) {
            if (std::find(before.begin(), before.end(), window) != before.end())
                continue;
            X11Client::Attributes attributes;
            if (X11Client::Query(window, attributes) && attributes.viewable && attributes.width == width &&
                attributes.height == height && !X11Client::Children(window).empty())
                return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

// Polls until the condition holds or the (generous) time is up; whether it held.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(15))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Waits until the pixel stops being the colour (or the time is up); the last colour seen.
inline uint32_t WaitForChange(X11Client::WindowId window, int x, int y, uint32_t from)
{
    uint32_t now = X11Client::PixelAt(window, x, y);
    // Generous: a host reopened on a busy machine may take seconds before its first picture.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (now == from && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        now = X11Client::PixelAt(window, x, y);
    }
    return now;
}

// The pixel once it shows the colour, or the last one read when it never does: a picture that
// fades in passes through darker colours first, and a busy machine may show one of them.
inline uint32_t WaitForPixel(X11Client::WindowId window, int x, int y, uint32_t colour)
{
    uint32_t now = X11Client::PixelAt(window, x, y);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (now != colour && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        now = X11Client::PixelAt(window, x, y);
    }
    return now;
}

// A test that plays the user of pellux-host editor through the X server: skipped without a
// display or XTest, and the host it started ends before the test's connections close.
class X11HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server";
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

    std::optional<RunningHost> host_;
};

}  // namespace HostTest
