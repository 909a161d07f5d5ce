#pragma once

#include <cstdint>

#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"

namespace TestSupport {

// Moves the installed clock on in steps, letting the timer queue catch up and pumping this thread's
// queue after each, so that window timers fire as they would in that time.
inline void RunTimersFor(ManualTickCount& clock, uint32_t milliseconds, uint32_t step = 25)
{
    for (uint32_t done = 0; done < milliseconds; done += step) {
        clock.Advance(step);
        Win::FlushTimerQueue();
        Win::PumpMessages();
    }
}

}  // namespace TestSupport
