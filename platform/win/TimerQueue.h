#pragma once

#include <cstddef>
#include <cstdint>

// The system timer queue: one worker thread of the process runs every timer-queue timer's callback
// when it falls due by the platform's tick count (Win::GetTickCount, which tests drive by hand).
// The worker only calls; what a callback does with other threads is its own affair.
namespace Win {

struct TimerQueueTimerEntry;
using TimerQueueTimer = TimerQueueTimerEntry*;

// [timer-queue-thread] The parameter given at creation; the flag is always true (a timer fired).
using TimerQueueCallback = void (*)(void* parameter, bool timerFired);

// [any-thread] A timer first due `dueMs` after now and then every `periodMs` (0: once) on the
// worker; null when the queue is full (ERROR_NOT_ENOUGH_MEMORY) or the callback is missing.
TimerQueueTimer CreateTimerQueueTimer(TimerQueueCallback callback, void* parameter, uint32_t dueMs, uint32_t periodMs);

enum class DeleteWait {
    // Returns at once; a callback that is running finishes on the worker.
    None,
    // Returns once no callback of the timer runs any more (at once from the timer's own callback).
    ForCallbacks,
};

// [any-thread] The timer runs no further callback after this returns; false for an unknown handle.
bool DeleteTimerQueueTimer(TimerQueueTimer timer, DeleteWait wait);

// [any-thread] Wakes the worker and returns once it has run every callback due at the current
// tick: how a test that moved the clock lets the queue catch up, without waiting on wall time.
void FlushTimerQueue();

// [any-thread] Timers that exist.
size_t CountTimerQueueTimers();

// [any-thread] At most this many timers may exist at once (the platform's resources); the
// previous limit. A test lowers it to see a creation fail.
size_t SetTimerQueueCapacity(size_t capacity);

}  // namespace Win
