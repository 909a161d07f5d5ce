#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "QxBase/Util/CriticalSection.h"
#include "QxBase/Util/String.h"

namespace Util {

// One thread of the system's own: named for debuggers, with a priority kind, optionally with COM
// initialised around its body, and a small state machine that lets its owner start it (again,
// once it has finished), wait for it, ask whether it runs and, as a last resort, kill it.
//
// Every public operation takes the object's own lock, so several threads may start, wait, query
// and terminate; the thread itself never takes that lock. Owners that want an orderly end make the
// body return and Wait before destroying the object.
//
// A thread is never killed: that would leave its locks and memory half-changed, and on this
// platform a killed thread unwinds through the body, which a catch-all handler cannot survive.
// Terminate asks the body to stop (StopRequested), waits a bounded time, and when the body goes on
// it reports that and lets the thread finish on its own. What such a thread still uses stays
// alive: a FunctionThread's body is owned by the run, and LetGo hands a whole thread object over
// until its run has ended. The library's unload waits for every thread let go this way.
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

    // How long Terminate waits for a body that was asked to stop.
    static constexpr uint32_t kTerminateGraceMs = 1000;

    // The lock is named "<name> critical section". COM initialisation is off unless asked for.
    Thread(const String& name, Priority priority, bool initialiseCom = false);
    // Terminates a thread that still runs. A body that runs on in the object (an overridden Run)
    // is waited for, however long it takes, since the object's memory is still in use.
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
    // [any-thread] Asks the body to stop and waits up to graceMs for it; the object is Inactive
    // afterwards and may be started again. A body that has not ended by then is reported (on
    // standard error) and left to finish on its own; OnFinished is then not called. Does nothing
    // on an Inactive thread.
    void Terminate(uint32_t graceMs = kTerminateGraceMs);

    // [any-thread] Sets the stop request that the body reads through StopRequested.
    void RequestStop();

    // [any-thread, the thread's own] True when the Util::Thread this is called on has been asked to stop; false on
    // any other thread. Bodies that run long look at it between their steps.
    static bool StopRequested();

    // [any-thread] Takes over a thread object whose run may not have ended: it is destroyed once
    // the run has ended (at the latest when the library unloads), so that what the body uses
    // stays alive until then. The caller must not use the object any more.
    static void LetGo(std::unique_ptr<Thread> thread);

    // [any-thread] Waits until every thread let go (by Terminate or LetGo) has ended, up to the
    // time-out in milliseconds (absent: no limit); true when none runs any more.
    static bool WaitForThreadsLetGo(std::optional<uint32_t> timeoutMs = std::nullopt);
    // [any-thread] Threads let go whose run has not ended yet.
    static uint32_t CountThreadsLetGo();

    // [any-thread] Names a thread for debuggers: the calling one, or the one with that system
    // thread id. The system keeps 15 bytes of a name; longer ones are cut at a character boundary.
    static void SetOSThreadName(const String& name, std::optional<uint32_t> threadId = std::nullopt);

    // The level a priority kind asks for; MultimediaClass stands for time-critical here, which is
    // what it falls back to when no multimedia class can be had.
    static int32_t LevelFor(Priority priority);

    const String& GetName() const { return name_; }
    Priority GetPriority() const { return priority_; }
    bool InitialisesCom() const { return initialiseCom_; }
    // [any-thread] The state as last written; the thread writes it without the object's lock.
    State GetState() const { return state_.load(); }

protected:
    // [any-thread, the thread's own] The body.
    virtual void Run() = 0;
    // [any-thread, the thread's own] Called after the body has returned, before the thread counts as Finished.
    virtual void OnFinished() {}

    // [any-thread, the caller's, in Start] A body that owns everything it uses, run instead of Run; the
    // object may then be destroyed while the body goes on. Empty: the body is Run.
    virtual std::function<void()> SelfContainedBody() { return nullptr; }

public:
    // What one run shares with its thread (defined where the thread is run).
    struct Run_;

private:
    friend class ThreadsLetGo;

    static void* StartRoutine(void* argument);
    // Waits for the current run to end, up to the time-out; on success joins it and makes the
    // object Inactive. Under lock_.
    bool WaitLocked(std::optional<uint32_t> timeoutMs);
    // Forgets the current run, which goes on by itself. Under lock_.
    void AbandonLocked();

    String name_;
    Priority priority_;
    std::unique_ptr<Atomic::CriticalSection> lock_;
    // Written by the thread itself without the object's lock, read by every operation.
    std::atomic<State> state_{State::Inactive};
    bool initialiseCom_;
    std::optional<pthread_t> handle_;
    // What the current run shares with its thread; null while Inactive.
    std::shared_ptr<Run_> run_;
    // Runs of Run that were let go by Terminate and still use this object.
    std::vector<std::shared_ptr<Run_>> runsLetGo_;
};

// A Thread whose body is a callable, which must not be empty.
class FunctionThread : public Thread {
public:
    FunctionThread(const String& name, Priority priority, std::function<void()> body);
    ~FunctionThread() override;

protected:
    void Run() override;
    std::function<void()> SelfContainedBody() override { return body_; }

private:
    std::function<void()> body_;
};

}  // namespace Util
