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
// when the inbox goes is dropped. A wake-up is a low-priority message (taken after the thread's
// input, paints and due timers) that runs a bounded share of what waits; the rest waits for the
// next one, which a pump takes only once per round, so a flood costs the thread one share a turn.
class ThreadInbox {
public:
    // What may wait for one sender, and for all the senders of one group (the sources of one
    // neighbouring process): past either, Post refuses the sender's further calls until the
    // thread has caught up, and the other senders' and groups' calls still come through.
    static constexpr std::size_t kMaxWaitingPerSender = 4096;
    static constexpr std::size_t kMaxWaitingBytesPerSender = std::size_t{16} << 20;
    static constexpr std::size_t kMaxWaitingPerGroup = 4096;
    static constexpr std::size_t kMaxWaitingBytesPerGroup = std::size_t{16} << 20;
    // What may wait of every counted call together, so that many senders or groups at once (a
    // neighbour that comes back as ever new processes) still cost a bounded amount.
    static constexpr std::size_t kMaxWaitingCounted = 32768;
    static constexpr std::size_t kMaxWaitingBytesCounted = std::size_t{32} << 20;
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
    // [any-thread] As Post, counted against the sender and its group (0: none) with the bytes the
    // call holds; false, the call dropped, while either has as much waiting as it may.
    bool Post(std::function<void()> call, uint64_t sender, std::size_t bytes, uint64_t group = 0);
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
        uint64_t sender = 0;
        std::size_t bytes = 0;
        bool counted = false;
        uint64_t group = 0;
    };
    struct Load {
        std::size_t calls = 0;
        std::size_t bytes = 0;
    };
    bool Enqueue(Waiting waiting);

    std::mutex mutex_;
    std::deque<Waiting> waiting_;
    std::unordered_map<uint64_t, Load> loads_;
    std::unordered_map<uint64_t, Load> groupLoads_;
    Load counted_;
    bool woken_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace IPC
