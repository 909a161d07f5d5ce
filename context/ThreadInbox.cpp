#include "context/ThreadInbox.h"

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
    if (window_ == nullptr)
        return false;
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(call));
    // One wake-up for any number of calls: the drain takes them all.
    if (!woken_) {
        if (!Win::PostMessageW(window_, GetWakeMessage(), 0, 0)) {
            waiting_.pop_back();
            return false;
        }
        woken_ = true;
    }
    return true;
}

void ThreadInbox::Drain()
{
    std::deque<std::function<void()>> calls;
    {
        const std::lock_guard lock(mutex_);
        calls.swap(waiting_);
        woken_ = false;
    }
    // A call may end the inbox's owner, and the inbox with it: the calls after it are dropped.
    const std::shared_ptr<bool> alive = alive_;
    for (auto& call : calls) {
        call();
        if (!*alive)
            return;
    }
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
