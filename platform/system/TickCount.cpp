#include "platform/system/TickCount.h"

#include <atomic>
#include <thread>

namespace Win {

namespace {

std::atomic<const TickCount*> installed{nullptr};
// Reads of an installed clock under way: a clock that is replaced is waited for until none reads
// it any more, so that its owner may destroy it as soon as it is uninstalled.
std::atomic<uint32_t> readers{0};

}  // namespace

const TickCount& TickClock()
{
    const TickCount* clock = installed.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : TickCount::System();
}

uint32_t GetTickCount()
{
    // Sequentially consistent, as SetTickClock's exchange and wait are: a read that counts itself
    // after the wait saw none under way loads the new clock.
    readers.fetch_add(1);
    const TickCount* clock = installed.load();
    const uint32_t now = clock != nullptr ? clock->Now() : TickCount::System().Now();
    readers.fetch_sub(1);
    return now;
}

const TickCount* SetTickClock(const TickCount* clock)
{
    const TickCount* previous = installed.exchange(clock);
    while (readers.load() != 0)
        std::this_thread::yield();
    return previous;
}

}  // namespace Win
