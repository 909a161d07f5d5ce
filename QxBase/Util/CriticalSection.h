#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "QxBase/Util/String.h"

namespace Atomic {

// The named, recursive lock of the whole system. The owning thread may enter it again and must
// leave it as often; there is no fairness or order among waiting threads. The name is for
// diagnosis only; owners name their locks "<owner> CritSec", "%1 critical section" and the like.
// Held by its owner through a unique or shared pointer, never copied.
class CriticalSection {
public:
    class ScopedLock;

    explicit CriticalSection(const String& name);
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // [any-thread] Blocks until the calling thread owns the lock. The owner's own entries touch
    // no shared memory but the owner's mark, which only the owner writes while it owns the lock.
    void Enter()
    {
        const std::thread::id self = std::this_thread::get_id();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        EnterFirst(self);
    }
    // [any-thread, its owner's] Leaves one level of ownership.
    void Leave()
    {
        if (--depth_ == 0)
            LeaveLast();
    }
    // [any-thread] Enters without waiting; true when the calling thread owns the lock now.
    bool TryEnter();
    // [any-thread] Leaves every level the calling thread holds, for a stretch in which other
    // threads may enter (a modal loop); the levels left, 0 when it held none.
    unsigned LeaveAll();
    // [any-thread] Blocks until the calling thread holds the levels that LeaveAll returned again
    // (nothing for 0).
    void EnterAgain(unsigned levels);

    const String& GetName() const { return name_; }

private:
    void EnterFirst(std::thread::id self);
    void LeaveLast();

    String name_;
    std::mutex lock_;
    // The thread that owns the lock, or no thread. A thread reads its own id here only after it
    // wrote it itself, and clears it before it lets go, so a stale value never names the reader.
    std::atomic<std::thread::id> owner_{};
    // Levels entered; read and written by the owner only.
    unsigned depth_ = 0;
};

// Owns one level of a critical section for a scope: the blocking form enters on construction, the
// trying form only when the lock is free or already the caller's. Leaves on destruction exactly
// when it entered.
class CriticalSection::ScopedLock {
public:
    struct TryTag {};
    static constexpr TryTag Try{};

    // [any-thread] Blocks until entered.
    explicit ScopedLock(CriticalSection& lock) : lock_(lock), entered_(true) { lock_.Enter(); }
    // [any-thread] Never waits; IsEntered() tells whether it got the lock.
    ScopedLock(CriticalSection& lock, TryTag) : lock_(lock), entered_(lock.TryEnter()) {}
    ~ScopedLock()
    {
        if (entered_)
            lock_.Leave();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    bool IsEntered() const { return entered_; }

private:
    CriticalSection& lock_;
    bool entered_ = false;
};

}  // namespace Atomic
