/*
 * Slow paths of a recursive lock made of a plain mutex, an owner mark and a depth count. LeaveAll
 * and EnterAgain work as a pair: the count that one returns is handed to the other.
 */
#include "QxBase/Util/CriticalSection.h"

namespace Atomic {

CriticalSection::CriticalSection(const String& name) : name_(name)
{
}

CriticalSection::~CriticalSection() = default;

void CriticalSection::EnterFirst(std::thread::id self)
{
    lock_.lock();
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
}

void CriticalSection::LeaveLast()
{
    // Cleared while the mutex is still held; after the unlock this store could wipe the next
    // owner's mark.
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    lock_.unlock();
}

bool CriticalSection::TryEnter()
{
    const std::thread::id self = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == self) {
        ++depth_;
        return true;
    }
    if (!lock_.try_lock())
        return false;
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    return true;
}

unsigned CriticalSection::LeaveAll()
{
    if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id())
        return 0;
    const unsigned levels = depth_;
    depth_ = 0;
    LeaveLast();
    return levels;
}

void CriticalSection::EnterAgain(unsigned levels)
{
    if (levels == 0)
        return;
    Enter();
    // Enter already counted one level, so 3 levels come back as 1 + 2.
    depth_ += levels - 1;
}

}  // namespace Atomic
