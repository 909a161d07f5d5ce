#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace Win {

// A manual-reset event: once set it stays set, releasing every waiter, until it is reset. Setting
// it takes no lock and never waits (one futex wake-up call), so a pushing thread may set it.
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // [any-thread]
    void Set();
    // [any-thread]
    void Reset();
    // [any-thread]
    bool IsSet() const { return state_.load(std::memory_order_acquire) != 0; }

    // [any-thread] Waits until the event is set: true when it is, false when the time-out (in
    // milliseconds; absent means no time-out) ran out first. A time-out of 0 only looks.
    bool Wait(std::optional<uint32_t> timeoutMs = std::nullopt) const;

private:
    // The futex word: 0 unsignalled, 1 set.
    mutable std::atomic<uint32_t> state_{0};
};

}  // namespace Win
