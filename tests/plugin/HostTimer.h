/*
 * Runs a test's callback from inside message dispatch, so the test can act while other code is
 * pumping messages on the same thread. The constructor starts the timer and the destructor stops
 * it. Ticks arrive only while that thread dispatches messages.
 */
#pragma once

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "platform/win/Window.h"

namespace PluginTest {

// A host's window on the editor's thread with a timer of its own; each tick runs the test's step.
class HostTimer {
public:
    explicit HostTimer(std::function<void()> step) : step_(std::move(step))
    {
        EXPECT_TRUE(Win::EnsureWindowClass("QxModalTestHost", &Proc));
        window_ = Win::CreateWindowExW(0, "QxModalTestHost", u"host", Win::WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                       nullptr);
        EXPECT_NE(window_, nullptr);
        // Set before the timer starts, so that a tick finds its object; messages sent during
        // creation see null and get default handling. The stored address is also why copying is
        // deleted.
        Win::SetWindowLongPtrW(window_, Win::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
        Win::SetTimer(window_, 1, 5);
    }
    ~HostTimer()
    {
        Win::KillTimer(window_, 1);
        Win::DestroyWindow(window_);
    }
    HostTimer(const HostTimer&) = delete;
    HostTimer& operator=(const HostTimer&) = delete;

    int Ticks() const { return ticks_; }

private:
    static Win::LRESULT Proc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
    {
        auto* self = reinterpret_cast<HostTimer*>(Win::GetWindowLongPtrW(window, Win::GWLP_USERDATA));
        if (self != nullptr && message == Win::WM_TIMER) {
            // Counted before the step runs, so the first step already reads Ticks() as 1.
            ++self->ticks_;
            self->step_();
            return 0;
        }
        return Win::DefWindowProcW(window, message, wParam, lParam);
    }

    std::function<void()> step_;
    Win::HWND window_ = nullptr;
    int ticks_ = 0;
};

}  // namespace PluginTest
