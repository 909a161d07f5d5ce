#include "dsp/framework/PerformanceClock.h"

#include <chrono>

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

}  // namespace

const PerformanceClock& PerformanceClock::Steady()
{
    static const SteadyPerformanceClock clock;
    return clock;
}

}  // namespace DSP
