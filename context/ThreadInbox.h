#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win/Window.h"

namespace IPC {

// Hands calls from any thread to the thread that made the inbox, through a message-only window of
// that thread: they run, in the order they came, when the thread pumps its messages. What waits
// when the inbox goes is dropped.
class ThreadInbox {
public:
    // [any-thread] The calling thread becomes the inbox's thread.
    ThreadInbox();
    // [its thread] Also from another thread: the window then closes when its thread next pumps.
    ~ThreadInbox();
    ThreadInbox(const ThreadInbox&) = delete;
    ThreadInbox& operator=(const ThreadInbox&) = delete;

    // [any-thread]
    bool OnItsThread() const { return std::this_thread::get_id() == thread_; }
    // [any-thread] False when the window could not be made or its thread ended: nothing runs.
    bool Post(std::function<void()> call);
    // [its thread] Runs the calls that wait (the window's message does this).
    void Drain();

    // [any-thread] The registered message that wakes the window.
    static uint32_t GetWakeMessage();

private:
    static Win::LRESULT WindowProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);

    std::thread::id thread_;
    Win::HWND window_ = nullptr;
    std::mutex mutex_;
    std::deque<std::function<void()>> waiting_;
    bool woken_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace IPC
