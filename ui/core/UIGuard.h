#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace Atomic {
class CriticalSection;
}

namespace UI {

// The shared object that serialises editor code run outside host calls (timer ticks) with the
// plug-in's own calls into the editor: its lock is held around each such run, and its use count
// tells whether editor code runs right now. The plug-in keeps one; the canvas holds a shared
// reference to it for its tick timer.
class UIGuard {
public:
    virtual ~UIGuard() = default;

    // [any-thread] The lock to hold around a run; null when there is none.
    virtual Atomic::CriticalSection* GetLock() = 0;

    // [any-thread]
    int32_t GetUseCount() const { return useCount_.load(std::memory_order_acquire); }

protected:
    // [the thread of the use] The count left 0 / came back to 0.
    virtual void OnFirstUse() {}
    virtual void OnLastUse() {}

private:
    friend void BeginGuardUse(const std::shared_ptr<UIGuard>& guard);
    friend void EndGuardUse(const std::shared_ptr<UIGuard>& guard);

    std::atomic<int32_t> useCount_{0};
};

// [any-thread] The scope of one use of a guard, which the caller holds across the pair: Begin
// raises the use count (calling the first-use notification when it was 0); End lowers it (calling
// the last-use notification when it reaches 0). An empty guard does nothing.
void BeginGuardUse(const std::shared_ptr<UIGuard>& guard);
void EndGuardUse(const std::shared_ptr<UIGuard>& guard);

// One use for a scope; it keeps the guard alive until the use ends.
class GuardUse {
public:
    explicit GuardUse(std::shared_ptr<UIGuard> guard) : guard_(std::move(guard)) { BeginGuardUse(guard_); }
    ~GuardUse() { EndGuardUse(guard_); }
    GuardUse(const GuardUse&) = delete;
    GuardUse& operator=(const GuardUse&) = delete;

private:
    std::shared_ptr<UIGuard> guard_;
};

}  // namespace UI
