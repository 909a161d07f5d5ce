#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Window timers: a timer belongs to the thread that set it and its callback runs only on that
// thread, when the thread pumps its timers (on the target platform, when its message loop
// dispatches the timer message). The host side pumps: the command-line host's UI thread and the
// tests call PumpTimers. A thread kills its timers before it ends: the identity of an ended thread
// may be given to a new one, which would inherit them.
namespace Win {

using TimerProc = std::function<void()>;

class TimerRegistry {
public:
    // The layout a library checks before it takes the program's registry (QxWinShareTimers): raise
    // it with every change to the members below or to what they hold.
    static constexpr uint32_t kLayoutVersion = 1;

    // [any-thread] A timer of the calling thread, first due `intervalMs` after `now`; its id, never
    // 0. An interval of 0 makes it due at every pump.
    uint32_t Set(uint32_t intervalMs, TimerProc proc, uint32_t now);

    // [any-thread] Stops the timer; false when there is none of that id. A callback that is running
    // finishes, and the timer is not run again, even within the pump that is running it.
    bool Kill(uint32_t id);

    // [any-thread, the timers' own] Runs each due timer of the calling thread once, in the order they were set;
    // the number run. A timer that fell behind runs once and is next due a full interval after
    // `now`, as the platform coalesces missed ticks. Callbacks may set and kill timers.
    size_t Pump(uint32_t now);

    // [any-thread] Timers set and not killed, of every thread.
    size_t Count() const;

    // Window timers: keyed by their window and the caller's id, owned by the window's thread and
    // handed out by its message pump as timer messages; Pump leaves them alone.

    // [any-thread] Sets or restarts the timer (window, windowTimerId) of thread `owner`, first due
    // `intervalMs` after `now`.
    void SetWindowTimer(const void* window, uintptr_t windowTimerId, uint32_t intervalMs, std::thread::id owner,
                        uint32_t now);
    // [any-thread] False when the window has no timer of that id.
    bool KillWindowTimer(const void* window, uintptr_t windowTimerId);
    // [any-thread] Every timer of the window, as it is destroyed.
    void KillWindowTimers(const void* window);

    // One timer that is due: a window timer (window set) or a timer of Set (window null).
    struct Due {
        uint32_t id = 0;
        const void* window = nullptr;
        uintptr_t windowTimerId = 0;
    };
    // [any-thread, the timers' own] The first due timer of the calling thread, of either kind,
    // marked as run at `now`: what a message pump hands out as one timer message.
    std::optional<Due> TakeDue(uint32_t now);
    // [any-thread, the timers' own] Every due timer of the calling thread, each marked as run.
    std::vector<Due> TakeAllDue(uint32_t now);
    // [any-thread, the timers' own] How long after `now` the calling thread's first timer of
    // either kind falls due, in milliseconds (0: one is due); nullopt while the thread has none.
    std::optional<uint32_t> UntilDue(uint32_t now) const;
    // [any-thread, the timers' own] Runs the callback of a timer of Set that TakeDue handed out;
    // false when it was killed meanwhile.
    bool Run(uint32_t id);

private:
    struct Timer {
        std::thread::id owner;
        uint32_t interval;
        uint32_t stamp;
        TimerProc proc;
        bool killed = false;
        const void* window = nullptr;
        uintptr_t windowTimerId = 0;
    };

    uint32_t NewId();

    mutable std::mutex mutex_;
    std::map<uint32_t, std::shared_ptr<Timer>> timers_;
    uint32_t lastId_ = 0;
};

// [any-thread] The registry of the process. Every module that carries this code shares the one of
// the program when the program offers one of the same layout (see QxWinShareTimers), as timers
// are the process's on the target platform; without that each module has its own.
TimerRegistry& ProcessTimers();

// [any-thread] ProcessTimers() at the current tick (Win::GetTickCount).
uint32_t SetTimer(uint32_t intervalMs, TimerProc proc);
// [any-thread]
bool KillTimer(uint32_t id);
// [any-thread, the timers' own]
size_t PumpTimers();

struct SharedObjectOffer;

}  // namespace Win

// The program's registry offered to the modules it loads, with its layout version and size. A
// program that pumps timers for a loaded library exports it
// ("LINKER:--export-dynamic-symbol=QxWinShareTimers").
extern "C" __attribute__((visibility("default"))) const Win::SharedObjectOffer* QxWinShareTimers();
