#include "platform/win/TickCount.h"

#include <atomic>

namespace Win {

namespace {

std::atomic<const Util::TickCount*> installed{nullptr};

}  // namespace

const Util::TickCount& TickClock()
{
    const Util::TickCount* clock = installed.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : Util::TickCount::System();
}

uint32_t GetTickCount()
{
    return TickClock().Now();
}

const Util::TickCount* SetTickClock(const Util::TickCount* clock)
{
    return installed.exchange(clock, std::memory_order_acq_rel);
}

}  // namespace Win
