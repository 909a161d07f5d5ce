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
    if (window_ != nullptr)
        Win::SetWindowLongPtrW(window_, Win::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
}

ThreadInbox::~ThreadInbox()
{
    *alive_ = false;
    if (window_ == nullptr)
        return;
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

bool ThreadInbox::Post(std::function<void()> call, uint32_t sender, std::size_t bytes)
{
    return Enqueue(Waiting{std::move(call), sender, bytes, true});
}

bool ThreadInbox::Enqueue(Waiting waiting)
{
    if (window_ == nullptr)
        return false;
    const std::lock_guard lock(mutex_);
    Load* load = nullptr;
    if (waiting.counted) {
        load = &loads_[waiting.sender];
        if (load->calls >= kMaxWaitingPerSender || load->bytes + waiting.bytes > kMaxWaitingBytesPerSender) {
            if (load->calls == 0)
                loads_.erase(waiting.sender);
            return false;
        }
    }
    // One wake-up for any number of calls.
    if (!woken_) {
        if (!Win::PostMessageW(window_, GetWakeMessage(), 0, 0)) {
            if (load != nullptr && load->calls == 0)
                loads_.erase(waiting.sender);
            return false;
        }
        woken_ = true;
    }
    if (load != nullptr) {
        ++load->calls;
        load->bytes += waiting.bytes;
    }
    waiting_.push_back(std::move(waiting));
    return true;
}

void ThreadInbox::Drain()
{
    // A call may end the inbox's owner, and the inbox with it: the calls after it are dropped.
    const std::shared_ptr<bool> alive = alive_;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t ran = 0; ran < kDrainCalls && std::chrono::steady_clock::now() - start < kDrainTime; ++ran) {
        Waiting next;
        {
            const std::lock_guard lock(mutex_);
            if (waiting_.empty()) {
                woken_ = false;
                return;
            }
            next = std::move(waiting_.front());
            waiting_.pop_front();
            if (next.counted) {
                const auto load = loads_.find(next.sender);
                if (load != loads_.end()) {
                    --load->second.calls;
                    load->second.bytes -= next.bytes;
                    if (load->second.calls == 0)
                        loads_.erase(load);
                }
            }
        }
        next.call();
        if (!*alive)
            return;
    }
    const std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
        woken_ = false;
        return;
    }
    // The rest in a later wake-up, behind what else the thread has to do.
    if (!Win::PostMessageW(window_, GetWakeMessage(), 0, 0))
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
