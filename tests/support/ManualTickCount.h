#pragma once

#include <atomic>
#include <cstdint>

#include "QxBase/Util/TickCount.h"

namespace TestSupport {

// A tick count that moves only when the test says so; readable from any thread.
class ManualTickCount final : public Util::TickCount {
public:
    explicit ManualTickCount(uint32_t start = 0) : now_(start) {}

    uint32_t Now() const override { return now_.load(); }
    void Set(uint32_t tick) { now_.store(tick); }
    // Wraps around like the real tick count.
    void Advance(uint32_t milliseconds) { now_.fetch_add(milliseconds); }

private:
    std::atomic<uint32_t> now_;
};

}  // namespace TestSupport
