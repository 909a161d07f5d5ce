#include "QxBase/Atomic/CriticalSection.h"

namespace Atomic {

CriticalSection::CriticalSection(const String& name) : name_(name)
{
}

CriticalSection::~CriticalSection() = default;

void CriticalSection::Enter()
{
    lock_.lock();
}

void CriticalSection::Leave()
{
    lock_.unlock();
}

bool CriticalSection::TryEnter()
{
    return lock_.try_lock();
}

CriticalSection::ScopedLock::ScopedLock(CriticalSection& lock) : lock_(lock)
{
    lock_.Enter();
    entered_ = true;
}

CriticalSection::ScopedLock::ScopedLock(CriticalSection& lock, TryTag) : lock_(lock), entered_(lock.TryEnter())
{
}

CriticalSection::ScopedLock::~ScopedLock()
{
    if (entered_)
        lock_.Leave();
}

}  // namespace Atomic
