#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "QxBase/Atomic/CriticalSection.h"
#include "QxBase/Util/String.h"

namespace Util {

// One thread of the system's own: named for debuggers, with a priority kind, optionally with COM
// initialised around its body, and a small state machine that lets its owner start it (again,
// once it has finished), wait for it, ask whether it runs and, as a last resort, kill it.
//
// Every public operation takes the object's own lock, so several threads may start, wait, query
// and terminate; the thread itself never takes that lock. Owners that want an orderly end make the
// body return and Wait before destroying the object: destroying it while it runs kills the thread.
class Thread {
public:
    // What the thread's start asks of the scheduler; any other value counts as Normal.
    enum class Priority : int32_t {
        Idle = 0,
        Lowest = 1,
        BelowNormal = 2,
        Normal = 3,
        AboveNormal = 4,
        Highest = 5,
        TimeCritical = 6,
        // The multimedia class "Pro Audio" at high priority, time-critical where there is none.
        MultimediaClass = 7,
    };

    enum class State : uint32_t { Inactive = 0, Starting = 1, Running = 2, Finished = 3 };

    // The target platform's thread priority levels, which the kinds map to.
    static constexpr int32_t kLevelIdle = -15;
    static constexpr int32_t kLevelLowest = -2;
    static constexpr int32_t kLevelBelowNormal = -1;
    static constexpr int32_t kLevelNormal = 0;
    static constexpr int32_t kLevelAboveNormal = 1;
    static constexpr int32_t kLevelHighest = 2;
    static constexpr int32_t kLevelTimeCritical = 15;

    // The lock is named "<name> critical section". COM initialisation is off unless asked for.
    Thread(const String& name, Priority priority, bool initialiseCom = false);
    // Kills a thread that still runs (see Terminate), then releases it.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // [any-thread] Runs the body on a new thread. A previous run that is still going is waited
    // for first. When no thread can be made the object stays Inactive; nobody is told.
    void Start();
    // [any-thread] True while Starting or Running; a Finished thread is released and made
    // Inactive, and gives false.
    bool IsRunning();
    // [any-thread] Waits for the body to end, up to the time-out in milliseconds (absent: no
    // limit). False only when the time-out ran out; the thread then runs on. Otherwise the thread
    // is released and Inactive. An Inactive thread gives true at once.
    bool Wait(std::optional<uint32_t> timeoutMs = std::nullopt);
    // [any-thread] Kills a thread that has not finished and releases it; does nothing on an
    // Inactive one. On this platform a thread is killed at its next cancellation point (any
    // blocking system call: sleeping, waiting, reading); a body that spins without one is waited
    // for. Whatever the body held (locks, memory) stays as it was; OnFinished is not called.
    void Terminate();

    // [any-thread] Names a thread for debuggers: the calling one, or the one with that system
    // thread id. The system keeps 15 bytes of a name; longer ones are cut at a character boundary.
    static void SetOSThreadName(const String& name, std::optional<uint32_t> threadId = std::nullopt);

    // The level a priority kind asks for; MultimediaClass stands for time-critical here, which is
    // what it falls back to when no multimedia class can be had.
    static int32_t LevelFor(Priority priority);

    const String& GetName() const { return name_; }
    Priority GetPriority() const { return priority_; }
    bool InitialisesCom() const { return initialiseCom_; }
    // [any-thread] The state as last written; the thread writes it without the lock.
    State GetState() const { return state_.load(); }

protected:
    // [own-thread] The body.
    virtual void Run() = 0;
    // [own-thread] Called after the body has returned, before the thread counts as Finished.
    virtual void OnFinished() {}

private:
    static void* StartRoutine(void* argument);
    void ApplyPriority();
    // Joins the thread (it has ended or is about to) and forgets it. Under lock_.
    void ReleaseHandle();

    String name_;
    Priority priority_;
    std::unique_ptr<Atomic::CriticalSection> lock_;
    // Written by the thread itself without the lock, read by every operation: hence atomic.
    std::atomic<State> state_{State::Inactive};
    bool initialiseCom_;
    std::optional<pthread_t> handle_;
    // Set by Terminate before it cancels the thread, so that the body's unwinding is let through.
    std::atomic<bool> terminating_{false};

    // Lets Wait sleep until the body has ended; the thread notifies under doneMutex_.
    std::mutex doneMutex_;
    std::condition_variable done_;
};

// A Thread whose body is a callable, which must not be empty.
class FunctionThread : public Thread {
public:
    FunctionThread(const String& name, Priority priority, std::function<void()> body);
    ~FunctionThread() override;

protected:
    void Run() override;

private:
    std::function<void()> body_;
};

}  // namespace Util
