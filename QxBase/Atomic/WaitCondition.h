#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/CriticalSection.h"
#include "QxBase/Util/String.h"
#include "platform/system/Event.h"

namespace Tasks {

// What a thread sleeps on while it waits for commands; pipes wake it when commands arrive for its
// side. A wake-up is never lost: one that comes while nobody waits is kept, and the next Wait
// returns at once (several such wake-ups count as one). So a waiter that looks at its queue and
// then waits cannot miss a command pushed in between. Shared through std::shared_ptr.
class WaitCondition {
public:
    // The lock is named "<name> Critical Section".
    explicit WaitCondition(const String& name);
    WaitCondition(const WaitCondition&) = delete;
    WaitCondition& operator=(const WaitCondition&) = delete;

    // [any-thread] Marks a wake-up and sets the wake-up event when a thread waits. Takes no lock
    // and never waits.
    void Wake();

    // [any-thread, its owner's] Sleeps until woken or until the time-out (milliseconds; absent: none) runs
    // out; true when woken, also by a wake-up that came before the call. Waiters are serialised by
    // the condition's lock.
    bool Wait(std::optional<uint32_t> timeoutMs = std::nullopt);

    // [any-thread]
    bool IsWaiting() const { return waiting_.load() != 0; }
    const String& GetName() const { return name_; }

private:
    String name_;
    std::unique_ptr<Atomic::CriticalSection> lock_;
    std::atomic<uint32_t> waiting_{0};
    // A wake-up not yet taken by a Wait.
    std::atomic<bool> pending_{false};
    Win::Event wakeUp_;
};

}  // namespace Tasks
