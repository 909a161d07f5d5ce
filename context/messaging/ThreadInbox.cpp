/*
 * Queues calls from any thread and runs them on the thread that made the window. Enqueue adds a
 * call under the mutex and posts a wake message if none is pending; WindowProc receives it and
 * calls Drain, which takes calls out one at a time. The flag woken_ links the two sides: while it
 * is true a wake-up is pending or being handled, so posting threads send no other. Counted calls
 * also raise load totals, which Drain lowers again.
 */
#include "context/messaging/ThreadInbox.h"

#include <string>

#include "platform/win/WindowMessage.h"

namespace IPC {

namespace {

std::string ClassName()
{
    // Every loaded copy of the code has a class of its own, with its own procedure.
    return "QxThreadInbox_" + std::to_string(reinterpret_cast<uintptr_t>(&ClassName));
}

}  // namespace

uint32_t ThreadInbox::GetWakeMessage()
{
    static const uint32_t message = Win::RegisterWindowMessageA("QxThreadInboxWake");
    return message;
}

ThreadInbox::ThreadInbox() : thread_(std::this_thread::get_id())
{
    const std::string name = ClassName();
    if (!Win::EnsureWindowClass(name.c_str(), &WindowProc))
        return;
    const std::u16string title(name.begin(), name.end());
    window_ = Win::CreateWindowExW(0, name.c_str(), title.c_str(), 0, 0, 0, 0, 0, Win::HWND_MESSAGE,
                                   Win::GetModuleHandleA(nullptr), nullptr);
    // The user data is zero until here, so messages sent during creation go to the default
    // procedure.
    if (window_ != nullptr)
        Win::SetWindowLongPtrW(window_, Win::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
}

ThreadInbox::~ThreadInbox()
{
    *alive_ = false;
    if (window_ == nullptr)
        return;
    // With the pointer cleared, a wake-up still queued does nothing and WM_CLOSE destroys the
    // window. DestroyWindow works only on the thread that made the window, hence the posted
    // message otherwise.
    Win::SetWindowLongPtrW(window_, Win::GWLP_USERDATA, 0);
    if (OnItsThread())
        Win::DestroyWindow(window_);
    else
        Win::PostMessageW(window_, Win::WM_CLOSE, 0, 0);
}

bool ThreadInbox::Post(std::function<void()> call)
{
    return Enqueue(Waiting{std::move(call), 0, 0, false});
}

bool ThreadInbox::Post(std::function<void()> call, uint64_t sender, std::size_t bytes, uint64_t group)
{
    return Enqueue(Waiting{std::move(call), sender, bytes, true, group});
}

bool ThreadInbox::Enqueue(Waiting waiting)
{
    if (window_ == nullptr)
        return false;
    const std::lock_guard lock(mutex_);
    if (waiting.counted) {
        // Sees only keys that already have calls waiting. With 10 MiB waiting, a call of 6 MiB
        // just fits a 16 MiB limit and one of 7 MiB is refused.
        const auto full = [&](const auto& loads, auto key, std::size_t calls, std::size_t bytes) {
            const auto found = loads.find(key);
            return found != loads.end() &&
                   (found->second.calls >= calls || found->second.bytes + waiting.bytes > bytes);
        };
        // The tests of waiting.bytes alone are needed because full answers false for a sender or
        // group with nothing waiting yet, however large the call.
        if (counted_.calls >= kMaxWaitingCounted || counted_.bytes + waiting.bytes > kMaxWaitingBytesCounted ||
            waiting.bytes > kMaxWaitingBytesPerSender ||
            full(loads_, waiting.sender, kMaxWaitingPerSender, kMaxWaitingBytesPerSender) ||
            (waiting.group != 0 && (waiting.bytes > kMaxWaitingBytesPerGroup ||
                                    full(groupLoads_, waiting.group, kMaxWaitingPerGroup, kMaxWaitingBytesPerGroup))))
            return false;
    }
    // One wake-up for any number of calls.
    if (!woken_) {
        // Posted before anything is counted or queued, so a failure leaves no trace. A Drain that
        // starts at once blocks on the mutex until the call is queued.
        if (!Win::PostLowPriorityMessageW(window_, GetWakeMessage(), 0, 0))
            return false;
        woken_ = true;
    }
    if (waiting.counted) {
        ++counted_.calls;
        counted_.bytes += waiting.bytes;
        Load& load = loads_[waiting.sender];
        ++load.calls;
        load.bytes += waiting.bytes;
        if (waiting.group != 0) {
            Load& groupLoad = groupLoads_[waiting.group];
            ++groupLoad.calls;
            groupLoad.bytes += waiting.bytes;
        }
    }
    waiting_.push_back(std::move(waiting));
    return true;
}

void ThreadInbox::Drain()
{
    // A call may end the inbox's owner, and the inbox with it: the calls after it are dropped.
    const std::shared_ptr<bool> alive = alive_;
    const auto start = std::chrono::steady_clock::now();
    // The time is read between calls only, so one slow call can outlast kDrainTime.
    for (std::size_t ran = 0; ran < kDrainCalls && std::chrono::steady_clock::now() - start < kDrainTime; ++ran) {
        Waiting next;
        {
            const std::lock_guard lock(mutex_);
            if (waiting_.empty()) {
                // Cleared under the lock that found the queue empty: a later Post sees false and
                // sends a new wake-up, so no call is stranded.
                woken_ = false;
                return;
            }
            next = std::move(waiting_.front());
            waiting_.pop_front();
            if (next.counted) {
                const auto release = [&](auto& loads, auto key) {
                    const auto load = loads.find(key);
                    if (load == loads.end())
                        return;
                    --load->second.calls;
                    load->second.bytes -= next.bytes;
                    // Entries go at zero, so the maps hold only senders and groups with calls
                    // waiting.
                    if (load->second.calls == 0)
                        loads.erase(load);
                };
                --counted_.calls;
                counted_.bytes -= next.bytes;
                release(loads_, next.sender);
                if (next.group != 0)
                    release(groupLoads_, next.group);
            }
        }
        // Runs unlocked, since the call may itself Post and the mutex is not recursive.
        next.call();
        if (!*alive)
            return;
    }
    const std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
        woken_ = false;
        return;
    }
    // The rest in a later wake-up, behind what else the thread has to do: its input, paints and
    // timers come first, and a pump runs one share, however fast the calls come.
    if (!Win::PostLowPriorityMessageW(window_, GetWakeMessage(), 0, 0))
        woken_ = false;
}

Win::LRESULT ThreadInbox::WindowProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    auto* inbox = reinterpret_cast<ThreadInbox*>(Win::GetWindowLongPtrW(window, Win::GWLP_USERDATA));
    if (message == GetWakeMessage()) {
        if (inbox != nullptr)
            inbox->Drain();
        return 0;
    }
    if (message == Win::WM_CLOSE && inbox == nullptr) {
        Win::DestroyWindow(window);
        return 0;
    }
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace IPC
