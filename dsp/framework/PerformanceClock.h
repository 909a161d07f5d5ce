#pragma once

#include <cstdint>

namespace DSP {

// The high-resolution counter the profilers time blocks with. Behind an interface so that tests
// can hand a profiler a counter they move themselves; timing tests never depend on the machine.
class PerformanceClock {
public:
    virtual ~PerformanceClock() = default;

    // [any-thread] The current counter value; false when the counter cannot be read.
    virtual bool ReadCounter(int64_t& out) const = 0;
    // [any-thread] Counts per second; false when it cannot be read.
    virtual bool ReadFrequency(double& out) const = 0;

    // [any-thread] The process's steady clock in nanoseconds; never fails, never allocates.
    static const PerformanceClock& Steady();
    // [any-thread] The cheapest counter that runs at one rate on every core: the processor's cycle
    // counter where it is invariant (its rate measured against the steady clock once, for about a
    // millisecond, on the first call), else the steady clock. Never fails, never allocates.
    static const PerformanceClock& HighResolution();
};

}  // namespace DSP
