#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/win/Window.h"
#include "ui/core/UIGuard.h"

namespace UI {

// Calls a function periodically on the thread that created it, through a hidden message-only
// window of that thread. Mode 0 is a plain window timer: one call per window-timer message, which
// the thread's queue gives only while nothing else waits. Mode 1 ticks at normal message priority:
// the timer-queue thread posts a tick message at the interval, and the window timer only proves
// that the thread still handles messages; while it has not seen one for longer than the stall
// time-out, nothing is posted, so that ticks do not pile up behind a busy thread.
class SimpleTimer {
public:
    using Callback = std::function<void()>;

    static constexpr uintptr_t kWindowTimerId = 123722;
    static constexpr uint32_t kDefaultStallTimeout = 750;
    // How long a destruction from another thread waits for the creating thread to let go.
    static constexpr uint32_t kCrossThreadWaitMs = 1000;
    static constexpr int32_t kNormalPriorityMode = 1;

    // [ui-thread] Runs from here on, until destroyed. Each call runs inside the guard's lock when
    // it has one (tried without waiting when tryLock is set: a tick that cannot have it is
    // skipped). A failure to start leaves the timer stopped, without a report.
    SimpleTimer(Callback callback, uint32_t intervalMs, bool tryLock, std::shared_ptr<UIGuard> guard, int32_t mode,
                std::optional<uint32_t> stallTimeoutMs = std::nullopt);
    // [any-thread] Stops the timer: no callback starts after this returns. On the creating thread
    // at once; from another thread the stop is handed to the creating thread, which frees the
    // state when it next pumps, and when a callback is running the destructor waits for it (up
    // to kCrossThreadWaitMs, outside the guard's lock).
    virtual ~SimpleTimer();
    SimpleTimer(const SimpleTimer&) = delete;
    SimpleTimer& operator=(const SimpleTimer&) = delete;

    // [any-thread]
    bool IsRunning() const { return running_; }

    // [any-thread] The registered tick message of mode 1.
    static uint32_t GetTickMessage();
    // [any-thread] "QxSimpleTimer_%1" with the address of this copy's window procedure, so that
    // every loaded copy of the library has a class of its own.
    static std::string GetWindowClassName();

    struct TickState;

private:
    std::shared_ptr<TickState> state_;
    std::thread::id creatingThread_;
    Win::HWND window_ = nullptr;
    bool running_ = false;
};

}  // namespace UI
