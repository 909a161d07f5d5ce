#include "QxBase/Atomic/WaitCondition.h"

#include <chrono>

namespace Tasks {

WaitCondition::WaitCondition(const String& name)
    : name_(name), lock_(std::make_unique<Atomic::CriticalSection>(String("%1 Critical Section").Arg(name)))
{
}

// The mark is stored before the waiting flag is read, and the waiter stores its flag before it
// reads the mark (both sequentially consistent): either the waker sees the waiter and sets the
// event, or the waiter sees the mark. The event only ends a sleep; the mark is what counts, so a
// reset of the event can never swallow a wake-up.
void WaitCondition::Wake()
{
    pending_.store(true);
    if (waiting_.load() != 0)
        wakeUp_.Set();
}

bool WaitCondition::Wait(std::optional<uint32_t> timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs.value_or(0));
    waiting_.store(1);
    bool woken = false;
    for (;;) {
        if (pending_.exchange(false)) {
            woken = true;
            break;
        }
        std::optional<uint32_t> left;
        if (timeoutMs) {
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (remaining <= 0)
                break;
            left = static_cast<uint32_t>(remaining);
        }
        if (!wakeUp_.Wait(left)) {
            woken = pending_.exchange(false);
            break;
        }
        // Set by this wake-up or by an earlier one that is already taken: the mark decides.
        wakeUp_.Reset();
    }
    waiting_.store(0);
    return woken;
}

}  // namespace Tasks
