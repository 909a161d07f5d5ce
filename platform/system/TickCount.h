#pragma once

#include <chrono>
#include <cstdint>

// The platform's millisecond tick count, as the code that times claims, busy windows and timers
// reads it. It is TickCount::System() unless a clock has been installed, so that a test can move
// time by hand for everything that asks the platform instead of taking a clock of its own.
namespace Win {

// The 32-bit millisecond tick count that times claims, time-outs and waits. It wraps after about
// 49.7 days, so elapsed times are always unsigned differences (`now - stamp`), never comparisons
// of two stamps. Code that times something takes a TickCount so that tests can drive the clock.
// It lives here, below the base library, because the installed clock is the platform's; the base
// library and everything above it know it as Util::TickCount.
class TickCount {
public:
    virtual ~TickCount() = default;

    // [any-thread] The current tick, in milliseconds from an arbitrary origin.
    virtual uint32_t Now() const = 0;

    // [any-thread] The process-wide clock, over the monotonic steady clock.
    static const TickCount& System();

    // [any-thread] Milliseconds from `since` to `now`, right across a wrap-around.
    static constexpr uint32_t Elapsed(uint32_t since, uint32_t now) { return now - since; }
};

inline const TickCount& TickCount::System()
{
    class SteadyTickCount final : public TickCount {
    public:
        uint32_t Now() const override
        {
            const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
            // Truncation to 32 bits is the wrap-around every user expects.
            return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
        }
    };
    static const SteadyTickCount clock;
    return clock;
}

// [any-thread] The installed clock's tick, or the system's.
uint32_t GetTickCount();

// [any-thread] The clock GetTickCount reads.
const TickCount& TickClock();

// [any-thread] Makes `clock` the one GetTickCount reads (null: the system clock again) and answers
// the one it replaces. The clock must outlive its installation; once this returns, no read of
// GetTickCount on another thread still uses the replaced clock, so its owner may destroy it.
const TickCount* SetTickClock(const TickCount* clock);

// [any-thread] True while `now` lies less than `window` milliseconds after `stamp`, across a
// wrap-around of the count. `now < stamp + window` would be wrong within `window` of the wrap.
constexpr bool TickWithin(uint32_t stamp, uint32_t now, uint32_t window)
{
    return now - stamp < window;
}

// Installs a clock for a scope and puts back the previous one.
class ScopedTickClock {
public:
    explicit ScopedTickClock(const TickCount& clock) : previous_(SetTickClock(&clock)) {}
    ~ScopedTickClock() { SetTickClock(previous_); }
    ScopedTickClock(const ScopedTickClock&) = delete;
    ScopedTickClock& operator=(const ScopedTickClock&) = delete;

private:
    const TickCount* previous_;
};

}  // namespace Win
