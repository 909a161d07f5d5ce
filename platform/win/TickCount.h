#pragma once

#include <cstdint>

#include "QxBase/Util/TickCount.h"

// The platform's millisecond tick count, as the code that times claims, busy windows and timers
// reads it. It is Util::TickCount::System() unless a clock has been installed, so that a test can
// move time by hand for everything that asks the platform instead of taking a clock of its own.
namespace Win {

// [any-thread] The installed clock's tick, or the system's.
uint32_t GetTickCount();

// [any-thread] The clock GetTickCount reads.
const Util::TickCount& TickClock();

// [any-thread] Makes `clock` the one GetTickCount reads (null: the system clock again) and answers
// the one it replaces. The clock must outlive its installation.
const Util::TickCount* SetTickClock(const Util::TickCount* clock);

// [any-thread] True while `now` lies less than `window` milliseconds after `stamp`, across a
// wrap-around of the count. `now < stamp + window` would be wrong within `window` of the wrap.
constexpr bool TickWithin(uint32_t stamp, uint32_t now, uint32_t window)
{
    return now - stamp < window;
}

// Installs a clock for a scope and puts back the previous one.
class ScopedTickClock {
public:
    explicit ScopedTickClock(const Util::TickCount& clock) : previous_(SetTickClock(&clock)) {}
    ~ScopedTickClock() { SetTickClock(previous_); }
    ScopedTickClock(const ScopedTickClock&) = delete;
    ScopedTickClock& operator=(const ScopedTickClock&) = delete;

private:
    const Util::TickCount* previous_;
};

}  // namespace Win
