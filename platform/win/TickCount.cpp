/*
 * Keeps the installed clock in an atomic pointer that tick reads load without a lock; null means
 * the system clock, and installing swaps the pointer.
 */
#include "platform/win/TickCount.h"

#include <atomic>

namespace Win {

namespace {

std::atomic<const TickCount*> installed{nullptr};

}  // namespace

const TickCount& TickClock()
{
    const TickCount* clock = installed.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : TickCount::System();
}

uint32_t GetTickCount()
{
    return TickClock().Now();
}

const TickCount* SetTickClock(const TickCount* clock)
{
    return installed.exchange(clock, std::memory_order_acq_rel);
}

}  // namespace Win
