#include "QxBase/Atomic/WaitCondition.h"

namespace Tasks {

WaitCondition::WaitCondition(const String& name)
    : name_(name), lock_(std::make_unique<Atomic::CriticalSection>(String("%1 Critical Section").Arg(name)))
{
}

void WaitCondition::Wake()
{
    if (waiting_.load() != 0)
        wakeUp_.Set();
}

bool WaitCondition::Wait(std::optional<uint32_t> timeoutMs)
{
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    wakeUp_.Reset();
    waiting_.store(1);
    const bool woken = wakeUp_.Wait(timeoutMs);
    waiting_.store(0);
    wakeUp_.Reset();
    return woken;
}

}  // namespace Tasks
