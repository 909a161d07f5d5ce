#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/win/Window.h"

namespace IPC {

// Hands calls from any thread to the thread that made the inbox, through a message-only window of
// that thread: they run, in the order they came, when the thread pumps its messages. What waits
// when the inbox goes is dropped. One wake-up runs a bounded share of what waits; the rest waits
// for the next, after the thread's other messages, so a flood never holds the thread for long.
class ThreadInbox {
public:
    // What may wait for one sender: past it, its further calls are dropped until the thread has
    // caught up, and the other senders' calls still come through.
    static constexpr std::size_t kMaxWaitingPerSender = 4096;
    static constexpr std::size_t kMaxWaitingBytesPerSender = std::size_t{16} << 20;
    // What one wake-up runs at most.
    static constexpr std::size_t kDrainCalls = 256;
    static constexpr std::chrono::milliseconds kDrainTime{4};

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
    // [any-thread] As Post, counted against the sender with the bytes the call holds; false, the
    // call dropped, while the sender has as much waiting as it may.
    bool Post(std::function<void()> call, uint32_t sender, std::size_t bytes);
    // [its thread] Runs the calls that wait (the window's message does this).
    void Drain();

    // [any-thread] The registered message that wakes the window.
    static uint32_t GetWakeMessage();

private:
    static Win::LRESULT WindowProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);

    std::thread::id thread_;
    Win::HWND window_ = nullptr;
    struct Waiting {
        std::function<void()> call;
        uint32_t sender = 0;
        std::size_t bytes = 0;
        bool counted = false;
    };
    struct Load {
        std::size_t calls = 0;
        std::size_t bytes = 0;
    };
    bool Enqueue(Waiting waiting);

    std::mutex mutex_;
    std::deque<Waiting> waiting_;
    std::unordered_map<uint32_t, Load> loads_;
    bool woken_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace IPC
