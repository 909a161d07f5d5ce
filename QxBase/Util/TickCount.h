#pragma once

#include <chrono>
#include <cstdint>

namespace Util {

// The 32-bit millisecond tick count that times claims, time-outs and waits. It wraps after about
// 49.7 days, so elapsed times are always unsigned differences (`now - stamp`), never comparisons
// of two stamps. Code that times something takes a TickCount so that tests can drive the clock.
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

// [any-thread] TickCount::System().Now().
inline uint32_t GetTickCount()
{
    return TickCount::System().Now();
}

}  // namespace Util
