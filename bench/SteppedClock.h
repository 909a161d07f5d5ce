#pragma once

#include <cstdint>

#include "platform/system/TickCount.h"

namespace Bench {

// A tick count the benchmark moves by hand, so that timers and animations see time pass at the
// rate each loop chooses instead of the wall clock's.
class SteppedClock final : public Win::TickCount {
public:
    explicit SteppedClock(uint32_t start) : now_(start) {}

    uint32_t Now() const override { return now_; }
    void Advance(uint32_t milliseconds) { now_ += milliseconds; }

private:
    uint32_t now_;
};

}  // namespace Bench
