#include "dsp/framework/PerformanceClock.h"

#include <chrono>

#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace DSP {

namespace {

class SteadyPerformanceClock final : public PerformanceClock {
public:
    bool ReadCounter(int64_t& out) const override
    {
        out = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
        return true;
    }
    bool ReadFrequency(double& out) const override
    {
        out = 1.0e9;
        return true;
    }
};

#if defined(__x86_64__)
// Reads in a few nanoseconds where the steady clock takes tens: a profiler reads it twice a block.
class CycleCounterClock final : public PerformanceClock {
public:
    explicit CycleCounterClock(double frequency) : frequency_(frequency) {}

    bool ReadCounter(int64_t& out) const override
    {
        out = static_cast<int64_t>(__rdtsc());
        return true;
    }
    bool ReadFrequency(double& out) const override
    {
        out = frequency_;
        return true;
    }

private:
    double frequency_;
};

// The counter runs at one rate whatever the core's clock and sleep state do.
bool HasInvariantCycleCounter()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0x80000000u, &a, &b, &c, &d) == 0 || a < 0x80000007u)
        return false;
    __get_cpuid(0x80000007u, &a, &b, &c, &d);
    return (d & (1u << 8)) != 0;
}

// Cycles per second over about a millisecond of the steady clock.
double MeasureCycleFrequency()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const uint64_t startCycles = __rdtsc();
    Clock::time_point now = start;
    uint64_t cycles = startCycles;
    while (now - start < std::chrono::milliseconds(1)) {
        now = Clock::now();
        cycles = __rdtsc();
    }
    return static_cast<double>(cycles - startCycles) / std::chrono::duration<double>(now - start).count();
}

const PerformanceClock& MakeHighResolutionClock()
{
    if (HasInvariantCycleCounter()) {
        const double frequency = MeasureCycleFrequency();
        // Anything below 10 MHz is no cycle counter to time blocks of microseconds with.
        if (frequency > 1.0e7) {
            static const CycleCounterClock clock(frequency);
            return clock;
        }
    }
    return PerformanceClock::Steady();
}
#endif

}  // namespace

const PerformanceClock& PerformanceClock::Steady()
{
    static const SteadyPerformanceClock clock;
    return clock;
}

const PerformanceClock& PerformanceClock::HighResolution()
{
#if defined(__x86_64__)
    static const PerformanceClock& clock = MakeHighResolutionClock();
    return clock;
#else
    return Steady();
#endif
}

}  // namespace DSP
