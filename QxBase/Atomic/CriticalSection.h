#pragma once

#include <memory>
#include <mutex>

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

    // [any-thread] Blocks until the calling thread owns the lock.
    void Enter();
    // [any-thread, its owner's] Leaves one level of ownership.
    void Leave();
    // [any-thread] Enters without waiting; true when the calling thread owns the lock now.
    bool TryEnter();

    const String& GetName() const { return name_; }

private:
    String name_;
    std::recursive_mutex lock_;
};

// Owns one level of a critical section for a scope: the blocking form enters on construction, the
// trying form only when the lock is free or already the caller's. Leaves on destruction exactly
// when it entered.
class CriticalSection::ScopedLock {
public:
    struct TryTag {};
    static constexpr TryTag Try{};

    // [any-thread] Blocks until entered.
    explicit ScopedLock(CriticalSection& lock);
    // [any-thread] Never waits; IsEntered() tells whether it got the lock.
    ScopedLock(CriticalSection& lock, TryTag);
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    bool IsEntered() const { return entered_; }

private:
    CriticalSection& lock_;
    bool entered_ = false;
};

}  // namespace Atomic
