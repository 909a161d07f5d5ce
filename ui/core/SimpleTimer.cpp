#include "ui/core/SimpleTimer.h"

#include <atomic>

#include "QxBase/Util/CriticalSection.h"
#include "platform/system/Event.h"
#include "platform/system/LastError.h"
#include "platform/system/TickCount.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/WindowMessage.h"

namespace UI {

// Shared by the timer and its hidden window (whose user data points at it): the window keeps a
// reference until it goes, so that a stop handed over from another thread frees it on the
// creating thread, and a late tick finds it still there. The timer-queue timer is deleted,
// waiting for a running callback, before the window's reference goes.
struct SimpleTimer::TickState : std::enable_shared_from_this<TickState> {
    Callback callback;
    std::shared_ptr<UIGuard> guard;
    bool tryLock = false;
    int32_t mode = 0;
    uint32_t stallTimeout = kDefaultStallTimeout;

    // Shared with the timer-queue thread and the destroying thread.
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> posted{false};
    std::atomic<uint32_t> lastTick{0};
    // No tick is posted before the first window-timer message has proved that the thread pumps.
    std::atomic<bool> pumped{false};
    // Set around the callback. Sequentially consistent with stopRequested: a destroying thread
    // that sets that flag and then finds no callback running knows that none will start.
    std::atomic<bool> inCallback{false};

    // The creating thread's alone.
    Win::HWND window = nullptr;
    Win::TimerQueueTimer queueTimer = nullptr;
    bool released = false;
    std::shared_ptr<TickState> windowReference;

    // Set once the creating thread has let go (released is true).
    Win::Event gone;
};

namespace {

using TickState = SimpleTimer::TickState;

const uint32_t tickMessage = Win::RegisterWindowMessageA("Tavrion_WM_QX_SIMPLETIMER_NORMAL_PRIORITY_TICK");

// [ui-thread] Stops every system timer and lets go of the state: the window (destroyed unless it
// is being destroyed already) no longer points at it, and the window's reference is dropped.
void Release(TickState& state, bool destroyWindow)
{
    if (state.released)
        return;
    state.released = true;
    if (state.queueTimer != nullptr) {
        Win::DeleteTimerQueueTimer(state.queueTimer, Win::DeleteWait::ForCallbacks);
        state.queueTimer = nullptr;
    }
    const Win::HWND window = state.window;
    state.window = nullptr;
    if (window != nullptr) {
        Win::KillTimer(window, SimpleTimer::kWindowTimerId);
        Win::SetWindowLongPtrW(window, Win::GWLP_USERDATA, 0);
        if (destroyWindow)
            Win::DestroyWindow(window);
    }
    // The caller holds a reference of its own.
    const std::shared_ptr<TickState> keep = std::move(state.windowReference);
    state.gone.Set();
}

// The guard's lock (null without one), entered or, with the try-lock flag, tried; `entered` tells
// whether it is held now.
Atomic::CriticalSection* EnterGuardLock(const TickState& state, bool& entered)
{
    Atomic::CriticalSection* lock = state.guard ? state.guard->GetLock() : nullptr;
    entered = false;
    if (lock == nullptr)
        return nullptr;
    if (state.tryLock) {
        entered = lock->TryEnter();
    } else {
        lock->Enter();
        entered = true;
    }
    return lock;
}

// [ui-thread] One tick; true when the timer stopped (it was destroyed meanwhile or before).
bool Fire(const std::shared_ptr<TickState>& state)
{
    bool entered = false;
    Atomic::CriticalSection* lock = EnterGuardLock(*state, entered);
    if (lock == nullptr || entered) {
        const std::shared_ptr<UIGuard> guard = state->guard;
        BeginGuardUse(guard);
        state->inCallback.store(true);
        if (!state->stopRequested.load()) {
            // A copy: the timer may be destroyed inside its own callback.
            const SimpleTimer::Callback callback = state->callback;
            if (callback)
                callback();
            if (!state->released)
                state->posted.store(false);
        }
        state->inCallback.store(false);
        EndGuardUse(guard);
    } else {
        // The next tick may be posted again; this one does not run.
        state->posted.store(false);
    }
    if (entered)
        lock->Leave();
    return state->stopRequested.load() || state->released;
}

Win::LRESULT TimerWindowProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    const bool timer = message == Win::WM_TIMER && wParam == SimpleTimer::kWindowTimerId;
    if (!timer && message != tickMessage && message != Win::WM_NCDESTROY)
        return Win::DefWindowProcW(window, message, wParam, lParam);
    auto* raw = reinterpret_cast<TickState*>(Win::GetWindowLongPtrW(window, Win::GWLP_USERDATA));
    if (raw == nullptr)
        return 0;
    const std::shared_ptr<TickState> state = raw->shared_from_this();
    if (message == Win::WM_NCDESTROY) {
        // Closed after a stop handed over from another thread, or its thread ended.
        Release(*state, false);
        return 0;
    }
    if (timer && state->mode == SimpleTimer::kNormalPriorityMode) {
        state->lastTick.store(Win::GetTickCount());
        state->pumped.store(true);
        return 0;
    }
    if (Fire(state))
        Release(*state, true);
    return 0;
}

// [timer-queue-thread]
void PostTick(void* parameter, bool)
{
    auto* state = static_cast<TickState*>(parameter);
    if (state == nullptr || state->stopRequested.load() || !state->pumped.load())
        return;
    // An unsigned difference: right across the wrap of the tick count.
    if (Win::GetTickCount() - state->lastTick.load() > state->stallTimeout)
        return;
    if (state->posted.exchange(true))
        return;
    if (!Win::PostMessageW(state->window, tickMessage, 0, 0))
        state->posted.store(false);
}

}  // namespace

uint32_t SimpleTimer::GetTickMessage()
{
    return tickMessage;
}

std::string SimpleTimer::GetWindowClassName()
{
    return "QxSimpleTimer_" + std::to_string(reinterpret_cast<uintptr_t>(&TimerWindowProc));
}

SimpleTimer::SimpleTimer(Callback callback, uint32_t intervalMs, bool tryLock, std::shared_ptr<UIGuard> guard,
                         int32_t mode, std::optional<uint32_t> stallTimeoutMs)
    : state_(std::make_shared<TickState>()), creatingThread_(std::this_thread::get_id())
{
    TickState& state = *state_;
    state.callback = std::move(callback);
    state.guard = std::move(guard);
    state.tryLock = tryLock;
    state.mode = mode;
    state.stallTimeout = stallTimeoutMs.value_or(kDefaultStallTimeout);

    const std::string name = GetWindowClassName();
    if (!Win::EnsureWindowClass(name.c_str(), &TimerWindowProc))
        return;
    const std::u16string title(name.begin(), name.end());
    window_ = Win::CreateWindowExW(0, name.c_str(), title.c_str(), 0, 0, 0, 0, 0, Win::HWND_MESSAGE,
                                   Win::GetModuleHandleA(nullptr), nullptr);
    if (window_ == nullptr)
        return;
    state.window = window_;
    state.windowReference = state_;
    Win::SetLastError(0);
    const bool stored = Win::SetWindowLongPtrW(window_, Win::GWLP_USERDATA, reinterpret_cast<intptr_t>(&state)) != 0 ||
                        Win::GetLastError() == 0;
    if (stored && Win::SetTimer(window_, kWindowTimerId, intervalMs) != 0) {
        if (mode != kNormalPriorityMode) {
            running_ = true;
            return;
        }
        state.queueTimer = Win::CreateTimerQueueTimer(&PostTick, &state, intervalMs, intervalMs);
        if (state.queueTimer != nullptr) {
            running_ = true;
            return;
        }
    }
    // Nothing may reach the state through a timer or the window once this timer counts as stopped.
    Release(state, true);
}

SimpleTimer::~SimpleTimer()
{
    if (running_ && std::this_thread::get_id() != creatingThread_) {
        bool entered = false;
        Atomic::CriticalSection* lock = EnterGuardLock(*state_, entered);
        if (lock == nullptr || entered) {
            const GuardUse use(state_->guard);
            state_->stopRequested.store(true);
        } else {
            state_->stopRequested.store(true);
        }
        // No callback starts from here on; one that runs now is waited for below.
        const bool running = state_->inCallback.load();
        // The creating thread closes the window when it next pumps, and lets go of the state then,
        // or at its next tick; a thread that ended took the window with it.
        const bool handed = Win::PostMessageW(window_, Win::WM_CLOSE, 0, 0);
        if (entered)
            lock->Leave();
        if (handed && running)
            state_->gone.Wait(kCrossThreadWaitMs);
    } else if (running_) {
        Release(*state_, true);
    }
    state_.reset();
}

}  // namespace UI
