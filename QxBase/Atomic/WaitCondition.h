#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Atomic/CriticalSection.h"
#include "QxBase/Util/String.h"
#include "platform/win/Event.h"

namespace Tasks {

// What a thread sleeps on while it waits for commands; pipes wake it when commands arrive for its
// side. A wake-up only reaches a thread that is waiting at that moment: one that comes while
// nobody waits is not kept, so a waiter looks at its queue before it waits and again when it wakes
// (or times out). Shared through std::shared_ptr.
class WaitCondition {
public:
    // The lock is named "<name> Critical Section".
    explicit WaitCondition(const String& name);
    WaitCondition(const WaitCondition&) = delete;
    WaitCondition& operator=(const WaitCondition&) = delete;

    // [any-thread] Sets the wake-up event when a thread waits; otherwise does nothing. Takes no
    // lock and never waits.
    void Wake();

    // [owner-thread] Sleeps until woken or until the time-out (milliseconds; absent: none) runs
    // out; true when woken. Waiters are serialised by the condition's lock.
    bool Wait(std::optional<uint32_t> timeoutMs = std::nullopt);

    // [any-thread]
    bool IsWaiting() const { return waiting_.load() != 0; }
    const String& GetName() const { return name_; }

private:
    String name_;
    std::unique_ptr<Atomic::CriticalSection> lock_;
    std::atomic<uint32_t> waiting_{0};
    Win::Event wakeUp_;
};

}  // namespace Tasks
