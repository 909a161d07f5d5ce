// The message queues: posting and sending across threads, taking messages (WM_PAINT and timers
// when nothing else waits), dispatching and pumping them.

#include "platform/win/Window.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/system/LastError.h"
#include "platform/system/TickCount.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/EditBox.h"
#include "platform/win/Timer.h"
#include "platform/win/WindowSystem.h"

namespace Win {

namespace {

// A timer message without a window carries this in its LPARAM: it runs a callback of SetTimer.
constexpr LPARAM kThreadTimerTag = 1;

}  // namespace

LRESULT WindowSystem::Call(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (Window* window = Find(handle))
            proc = window->proc;
    }
    return proc != nullptr ? proc(handle, message, wParam, lParam) : 0;
}

bool WindowSystem::HandleOneSent(std::unique_lock<std::mutex>& lock, Queue& queue)
{
    if (queue.sent.empty())
        return false;
    Sent* sent = queue.sent.front();
    queue.sent.pop_front();
    lock.unlock();
    const LRESULT result = Call(sent->message.hwnd, sent->message.message, sent->message.wParam, sent->message.lParam);
    lock.lock();
    sent->result = result;
    sent->done = true;
    sent->sender->wake.notify_all();
    return true;
}

namespace {

bool Post(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam, bool input, bool followsFocus = false,
          bool lowPriority = false)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    WindowSystem::Queue* queue = nullptr;
    if (handle == nullptr) {
        queue = system.OwnQueue();
    } else {
        const WindowSystem::Window* window = system.FindOrFail(handle);
        if (window == nullptr)
            return false;
        const auto found = system.queues.find(window->thread);
        if (found == system.queues.end() || found->second->ended) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        queue = found->second.get();
    }
    if (lowPriority) {
        queue->lowPriority.push_back(MSG{handle, message, wParam, lParam, GetTickCount()});
        queue->wake.notify_all();
        return true;
    }
    WindowSystem::Posted& posted = queue->posted.emplace_back(MSG{handle, message, wParam, lParam, GetTickCount()});
    posted.followsFocus = followsFocus;
    if (input) {
        posted.input = true;
        for (size_t i = 0; i < WindowSystem::kHeldModifiers.size(); ++i)
            posted.modifiers[i] = system.keys[static_cast<size_t>(WindowSystem::kHeldModifiers[i])];
    }
    queue->wake.notify_all();
    return true;
}

}  // namespace

bool PostMessageW(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return Post(handle, message, wParam, lParam, false);
}

bool PostLowPriorityMessageW(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return Post(handle, message, wParam, lParam, false, false, true);
}

bool PostInputMessageW(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return Post(handle, message, wParam, lParam, true);
}

bool PostFocusInputMessageW(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return Post(handle, message, wParam, lParam, true, true);
}

bool PostThreadMessageW(uint32_t threadId, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    for (auto& [thread, queue] : system.queues) {
        if (queue->threadId == threadId && !queue->ended) {
            queue->posted.push_back(MSG{nullptr, message, wParam, lParam, GetTickCount()});
            queue->wake.notify_all();
            return true;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

void PostQuitMessage(int exitCode)
{
    PostMessageW(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT SendMessageW(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem& system = ProcessWindows();
    std::unique_lock<std::mutex> lock(system.mutex);
    const WindowSystem::Window* window = system.FindOrFail(handle);
    if (window == nullptr)
        return 0;
    if (window->thread == std::this_thread::get_id()) {
        const WNDPROC proc = window->proc;
        lock.unlock();
        return proc(handle, message, wParam, lParam);
    }
    const auto found = system.queues.find(window->thread);
    if (found == system.queues.end() || found->second->ended)
        return 0;
    WindowSystem::Queue* target = found->second.get();
    WindowSystem::Queue* self = system.OwnQueue();
    WindowSystem::Sent sent;
    sent.message = MSG{handle, message, wParam, lParam, GetTickCount()};
    sent.sender = self;
    target->sent.push_back(&sent);
    target->wake.notify_all();
    // Messages sent to this thread meanwhile are handled, so that two threads that send to each
    // other both get their answers.
    while (!sent.done) {
        if (!system.HandleOneSent(lock, *self))
            self->wake.wait(lock);
    }
    return sent.result;
}

namespace {

bool InRange(uint32_t message, uint32_t first, uint32_t last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

}  // namespace

namespace {

bool Peek(MSG* message, HWND handle, uint32_t first, uint32_t last, uint32_t remove, bool timers)
{
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (DisplayBackend* backend = GetDisplayBackend())
        backend->Poll();
    WindowSystem& system = ProcessWindows();
    std::unique_lock<std::mutex> lock(system.mutex);
    WindowSystem::Queue* queue = system.OwnQueue();
    while (system.HandleOneSent(lock, *queue)) {
    }
    for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
        // Keyboard input goes to the window that has the focus when it is taken.
        if (it->hwnd == EditBox::kKeyboardInputTarget)
            it->hwnd = queue->focus;
        const HWND target = it->followsFocus && queue->focus != nullptr ? queue->focus : it->hwnd;
        if ((handle == nullptr || target == handle) && InRange(it->message, first, last)) {
            *message = *it;
            message->hwnd = target;
            if (remove != PM_NOREMOVE) {
                // The keys as they were with the input: read later, its handler would see keys
                // pressed or released since (Shift let go after a Tab that held it).
                if (it->input) {
                    for (size_t i = 0; i < WindowSystem::kHeldModifiers.size(); ++i)
                        system.keys[static_cast<size_t>(WindowSystem::kHeldModifiers[i])] = it->modifiers[i];
                }
                queue->posted.erase(it);
            }
            return true;
        }
    }
    // WM_PAINT only while no posted message waits; it stays due until the window is validated.
    if (queue->posted.empty() && InRange(WM_PAINT, first, last)) {
        const std::thread::id self = std::this_thread::get_id();
        for (const auto& [key, window] : system.windows) {
            if (window->invalid && window->thread == self && !window->destroying &&
                (handle == nullptr || window->handle == handle)) {
                *message = MSG{window->handle, WM_PAINT, 0, 0, GetTickCount()};
                // Taken: not due again unless invalidated anew, though BeginPaint still finds the
                // region; a procedure that never validates cannot keep a pump busy.
                if (remove != PM_NOREMOVE)
                    window->invalid = false;
                return true;
            }
        }
    }
    // Timer messages are made only while nothing else waits, and only for a look at every window.
    if (!timers || !queue->posted.empty())
        return false;
    if (handle == nullptr && InRange(WM_TIMER, first, last)) {
        lock.unlock();
        const uint32_t now = GetTickCount();
        const std::optional<TimerRegistry::Due> due = ProcessTimers().TakeDue(now);
        if (due) {
            if (due->window != nullptr)
                *message =
                    MSG{reinterpret_cast<HWND>(const_cast<void*>(due->window)), WM_TIMER, due->windowTimerId, 0, now};
            else
                *message = MSG{nullptr, WM_TIMER, due->id, kThreadTimerTag, now};
            return true;
        }
        lock.lock();
        // What a timer's look let in meanwhile goes first.
        if (!queue->posted.empty() || !queue->sent.empty())
            return false;
    }
    // Low-priority work last of all.
    for (auto it = queue->lowPriority.begin(); it != queue->lowPriority.end(); ++it) {
        if ((handle == nullptr || it->hwnd == handle) && InRange(it->message, first, last)) {
            *message = *it;
            if (remove != PM_NOREMOVE)
                queue->lowPriority.erase(it);
            return true;
        }
    }
    return false;
}

// Takes the first low-priority message of the calling thread's queue.
bool TakeLowPriority(MSG& message)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    WindowSystem::Queue* queue = system.OwnQueue();
    if (queue->lowPriority.empty())
        return false;
    message = queue->lowPriority.front();
    queue->lowPriority.pop_front();
    return true;
}

size_t LowPriorityWaiting()
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    return system.OwnQueue()->lowPriority.size();
}

}  // namespace

bool PeekMessageW(MSG* message, HWND handle, uint32_t first, uint32_t last, uint32_t remove)
{
    return Peek(message, handle, first, last, remove, true);
}

bool GetMessageW(MSG* message, HWND handle, uint32_t first, uint32_t last)
{
    WindowSystem& system = ProcessWindows();
    while (!PeekMessageW(message, handle, first, last, PM_REMOVE)) {
        std::unique_lock<std::mutex> lock(system.mutex);
        WindowSystem::Queue* queue = system.OwnQueue();
        if (queue->posted.empty() && queue->sent.empty() && queue->lowPriority.empty()) {
            // Timers fall due without a message, and the display's events without a wake-up:
            // look again soon while either may come.
            const DisplayBackend* backend = GetDisplayBackend();
            if (ProcessTimers().Count() != 0 || (backend != nullptr && backend->WantsPolling()))
                queue->wake.wait_for(lock, std::chrono::milliseconds(5));
            else
                queue->wake.wait(lock);
        }
    }
    return message->message != WM_QUIT;
}

LRESULT DispatchMessageW(const MSG& message)
{
    if (message.hwnd == nullptr) {
        if (message.message == WM_TIMER && message.lParam == kThreadTimerTag)
            ProcessTimers().Run(static_cast<uint32_t>(message.wParam));
        return 0;
    }
    return ProcessWindows().Call(message.hwnd, message.message, message.wParam, message.lParam);
}

bool TranslateMessage(const MSG&)
{
    return false;
}

size_t PumpMessages()
{
    size_t dispatched = 0;
    MSG message;
    auto drain = [&] {
        while (Peek(&message, nullptr, 0, 0, PM_REMOVE, false)) {
            if (message.message == WM_QUIT)
                continue;
            DispatchMessageW(message);
            ++dispatched;
        }
    };
    drain();
    const uint32_t now = GetTickCount();
    for (const TimerRegistry::Due& due : ProcessTimers().TakeAllDue(now)) {
        if (due.window != nullptr) {
            HWND handle = reinterpret_cast<HWND>(const_cast<void*>(due.window));
            // Killed by an earlier timer of this round: no message.
            if (!IsWindow(handle))
                continue;
            DispatchMessageW(MSG{handle, WM_TIMER, due.windowTimerId, 0, now});
        } else {
            DispatchMessageW(MSG{nullptr, WM_TIMER, due.id, kThreadTimerTag, now});
        }
        ++dispatched;
    }
    drain();
    // Those that wait now, once each: one that is posted again waits for the next pump, so work
    // that reschedules itself costs a pump one share, after its input, paints and timers.
    for (size_t waiting = LowPriorityWaiting(); waiting > 0 && TakeLowPriority(message); --waiting) {
        DispatchMessageW(message);
        ++dispatched;
        drain();
    }
    return dispatched;
}

void WaitMessageOrTimer(uint32_t maxMs, uint32_t slackMs)
{
    // Asked before the queue's lock: the registry's lock is never taken under it here.
    const std::optional<uint32_t> due = ProcessTimers().UntilDue(GetTickCount());
    const uint32_t wait = due ? std::min(*due + slackMs, maxMs) : maxMs;
    if (wait == 0)
        return;
    WindowSystem& system = ProcessWindows();
    std::unique_lock<std::mutex> lock(system.mutex);
    WindowSystem::Queue* queue = system.OwnQueue();
    queue->wake.wait_for(lock, std::chrono::milliseconds(wait), [queue] {
        return !queue->posted.empty() || !queue->sent.empty() || !queue->lowPriority.empty();
    });
}

size_t CountQueuedMessages(uint32_t threadId)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    for (const auto& [thread, queue] : system.queues) {
        if (queue->threadId == threadId)
            return queue->posted.size() + queue->sent.size() + queue->lowPriority.size();
    }
    return 0;
}

}  // namespace Win
