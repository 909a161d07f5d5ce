/*
 * Exercises the thread wrapper against real Linux threads: its life cycle, waiting, priorities,
 * names and forced termination. A run goes from Inactive through Running to Finished, and Wait or
 * IsRunning then brings the object back to Inactive, ready for another start. ProbeThread records
 * what its body sees, and the tests read those records after waiting for the thread. Gates hold a
 * body at a known point, so most checks do not depend on timing.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/Util/DynamicLibrary.h"
#include "QxBase/Util/Thread.h"

namespace Util {
namespace {

using Priority = Thread::Priority;
using State = Thread::State;

// A gate the body waits at until the test opens it.
class Gate {
public:
    // Notifies with the lock held, so a waiter cannot leave Pass and destroy the gate while the
    // condition variable is still in use here. An opened gate stays open.
    void Open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void Pass()
    {
        std::unique_lock lock(mutex_);
        // The condition covers a gate opened before anyone waits, as well as spurious wake-ups.
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Records what the thread sees of itself; the body waits at the gate when given one.
class ProbeThread : public Thread {
public:
    explicit ProbeThread(const String& name, Priority priority = Priority::Normal, Gate* gate = nullptr)
        : Thread(name, priority), gate_(gate)
    {
    }
    // Waits here because the body uses the members of this class, which are gone by the time the
    // base destructor runs. A test must therefore open the gate before the thread object goes out
    // of scope.
    ~ProbeThread() override { Wait(); }

    std::atomic<int> runs{0};
    std::atomic<int> finishedCalls{0};
    std::atomic<int> concurrentBodies{0};
    std::atomic<int> mostConcurrentBodies{0};
    std::atomic<State> stateInBody{State::Inactive};
    std::atomic<State> stateInOnFinished{State::Inactive};
    // Lies outside the nice range of -20 to 19, so a body that did not run cannot pass for a real
    // reading.
    std::atomic<int> niceInBody{-100};
    // This and the two thread ids are not atomic, so they may be read only after waiting for the
    // run to end.
    std::string nameInBody;
    std::thread::id bodyThread;
    std::thread::id onFinishedThread;

protected:
    void Run() override
    {
        const int now = ++concurrentBodies;
        int most = mostConcurrentBodies.load();
        // Raises the recorded maximum without a lock. A failed exchange reloads most, and the loop
        // ends once the stored value is at least now.
        while (now > most && !mostConcurrentBodies.compare_exchange_weak(most, now)) {
        }
        stateInBody = GetState();
        // On Linux the nice value belongs to the single thread, so passing the thread id reads
        // this thread's own.
        niceInBody = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        nameInBody = name;
        bodyThread = std::this_thread::get_id();
        if (gate_ != nullptr)
            gate_->Pass();
        // Counted behind the gate, so a body still held there is not yet a run.
        ++runs;
        --concurrentBodies;
    }
    void OnFinished() override
    {
        stateInOnFinished = GetState();
        onFinishedThread = std::this_thread::get_id();
        ++finishedCalls;
    }

private:
    Gate* gate_;
};

TEST(ThreadTest, RunsOnItsOwnThreadThenFinishesAndRestarts)
{
    ProbeThread thread("Probe");
    EXPECT_EQ(thread.GetState(), State::Inactive);
    // A timeout of zero asks without blocking, and a thread that was not started counts as done.
    EXPECT_TRUE(thread.Wait(0));  // inactive: at once

    thread.Start();
    EXPECT_TRUE(thread.Wait());
    EXPECT_EQ(thread.GetState(), State::Inactive);
    EXPECT_EQ(thread.runs, 1);
    EXPECT_EQ(thread.finishedCalls, 1);
    EXPECT_EQ(thread.stateInBody, State::Running);
    EXPECT_EQ(thread.stateInOnFinished, State::Running);  // Finished only after OnFinished
    EXPECT_NE(thread.bodyThread, std::this_thread::get_id());
    EXPECT_EQ(thread.onFinishedThread, thread.bodyThread);

    // Once the body has returned, IsRunning releases the thread, and a new start runs it again.
    thread.Start();
    // Polls the state instead of waiting, because Wait would take the object straight on to
    // Inactive and hide Finished.
    while (thread.GetState() != State::Finished)
        std::this_thread::yield();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetState(), State::Inactive);
    thread.Start();
    EXPECT_TRUE(thread.Wait());
    // One run for each of the three starts.
    EXPECT_EQ(thread.runs, 3);
    EXPECT_EQ(thread.finishedCalls, 3);
}

TEST(ThreadTest, WaitWithTimeOutZeroLeavesARunningThreadRunning)
{
    // Declared before the thread, so it is destroyed after it and outlives a body still waiting
    // there.
    Gate gate;
    ProbeThread thread("Probe", Priority::Normal, &gate);
    thread.Start();
    EXPECT_FALSE(thread.Wait(0));
    EXPECT_FALSE(thread.Wait(10));
    EXPECT_TRUE(thread.IsRunning());
    gate.Open();
    EXPECT_TRUE(thread.Wait());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.runs, 1);
}

TEST(ThreadTest, StartWhileRunningWaitsForThePreviousRun)
{
    Gate gate;
    ProbeThread thread("Probe", Priority::Normal, &gate);
    thread.Start();
    // Started from another thread, since this call blocks until the first body ends and the test
    // still has to open the gate.
    auto secondStart = std::async(std::launch::async, [&thread] { thread.Start(); });
    EXPECT_EQ(secondStart.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    gate.Open();
    // Makes sure the second start has gone through. Otherwise the Wait below could return after
    // the first run alone.
    secondStart.get();
    EXPECT_TRUE(thread.Wait());
    EXPECT_EQ(thread.runs, 2);
    EXPECT_EQ(thread.mostConcurrentBodies, 1);
}

TEST(ThreadTest, StateIsReadableFromOtherThreadsWhileTheThreadWritesIt)
{
    // The thread writes its state without the lock; readers polling it must see every step.
    Gate gate;
    ProbeThread thread("Probe", Priority::Normal, &gate);
    std::atomic<bool> sawRunning{false};
    std::atomic<bool> sawFinished{false};
    std::thread reader([&] {
        while (!sawFinished) {
            const State state = thread.GetState();
            // Keeps true once seen. Loading and storing separately is enough, as the reader is the
            // sole writer.
            sawRunning = sawRunning || state == State::Running;
            sawFinished = state == State::Finished;
        }
    });
    thread.Start();
    // The body is held at the gate until the reader has seen Running, so that state cannot pass
    // unnoticed.
    while (!sawRunning)
        std::this_thread::yield();
    gate.Open();
    // Joined before Wait, which would turn Finished into Inactive. A reader that missed Finished
    // would loop without end.
    reader.join();
    EXPECT_TRUE(thread.Wait());
}

TEST(ThreadTest, PriorityKindsMapToLevels)
{
    // Kinds outside the known range, such as 12 and -1, must fall back to the normal level.
    struct Case {
        int32_t kind;
        int32_t level;
    };
    const Case cases[] = {
        {0, Thread::kLevelIdle},
        {1, Thread::kLevelLowest},
        {2, Thread::kLevelBelowNormal},
        {3, Thread::kLevelNormal},
        {4, Thread::kLevelAboveNormal},
        {5, Thread::kLevelHighest},
        {6, Thread::kLevelTimeCritical},
        {7, Thread::kLevelTimeCritical},  // no multimedia class to be had here
        {8, Thread::kLevelNormal},
        {12, Thread::kLevelNormal},
        {-1, Thread::kLevelNormal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Thread::LevelFor(static_cast<Priority>(c.kind)), c.level);
    }
    EXPECT_EQ(LoadAvrt(), nullptr);
}

// What the scheduler gives a thread of that kind, seen from inside its body.
int NiceOfThreadWith(Priority priority)
{
    ProbeThread thread("Probe", priority);
    thread.Start();
    EXPECT_TRUE(thread.Wait());
    return thread.niceInBody;
}

TEST(ThreadTest, ThreadsGetTheirKindsPriorityOrKeepTheInheritedOne)
{
    // A higher nice value means a lower priority, so Idle expects 19, the bottom, and a raised
    // thread expects at most the inherited value.
    const int inherited = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    // Lowering one's own priority is always allowed.
    EXPECT_EQ(NiceOfThreadWith(Priority::Idle), 19);
    // Raising it may be refused without privileges; the thread then starts all the same.
    EXPECT_LE(NiceOfThreadWith(Priority::TimeCritical), inherited);
    // Compared with each other instead of with fixed numbers, because the result depends on the
    // privileges of the test process.
    EXPECT_EQ(NiceOfThreadWith(Priority::MultimediaClass), NiceOfThreadWith(Priority::TimeCritical));
    EXPECT_EQ(NiceOfThreadWith(static_cast<Priority>(12)), NiceOfThreadWith(Priority::Normal));
    EXPECT_GE(NiceOfThreadWith(Priority::Lowest), NiceOfThreadWith(Priority::BelowNormal));
}

TEST(ThreadTest, NamesTheThreadForDebuggers)
{
    // A new Linux thread takes over the name of its creator, so this is what the unnamed case
    // should see.
    char own[16] = {};
    pthread_getname_np(pthread_self(), own, sizeof own);
    struct Case {
        const char* name;
        std::string seen;
    };
    // In the umlaut row, "Renders " takes 8 bytes and three umlauts 6 more, which makes 14. The
    // fourth would need bytes 15 and 16, so it is left out whole.
    const Case cases[] = {
        {"HTTP Helper", "HTTP Helper"},
        {"SmoothAnimation Render Thread", "SmoothAnimation"},  // the system keeps 15 bytes
        // Byte 15 would fall inside the fourth umlaut: the cut goes before it.
        {"Renders \xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6", "Renders \xC3\xA4\xC3\xB6\xC3\xBC"},
        {"", own},  // not named: keeps what it inherited
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeThread thread(c.name);
        thread.Start();
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ(thread.nameInBody, c.seen);
    }
}

TEST(ThreadTest, NamesAnotherThreadById)
{
    // Holds the other thread until it has been renamed, which also keeps it alive while its id is
    // in use.
    Gate named;
    Gate done;
    std::promise<uint32_t> id;
    std::thread other([&] {
        id.set_value(static_cast<uint32_t>(gettid()));
        named.Pass();
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        EXPECT_STREQ(name, "Renamed Thread");
        done.Open();
    });
    Thread::SetOSThreadName("Renamed Thread", id.get_future().get());
    named.Open();
    done.Pass();
    other.join();
}

TEST(ThreadTest, ExceptionFromTheBodyEndsTheRunNormally)
{
    // An exception that left a thread's function would end the whole process, so the wrapper has
    // to stop it. The run then closes like any other.
    FunctionThread thread("Thrower", Priority::Normal, [] { throw std::runtime_error("body failed"); });
    thread.Start();
    EXPECT_TRUE(thread.Wait());
    EXPECT_EQ(thread.GetState(), State::Inactive);
}

TEST(ThreadTest, TerminateKillsABodyThatDoesNotEnd)
{
    std::atomic<int> loops{0};
    std::atomic<int> finished{0};
    class Endless : public Thread {
    public:
        Endless(std::atomic<int>& loops, std::atomic<int>& finished)
            : Thread("Endless", Priority::Normal), loops_(loops), finished_(finished)
        {
        }

    protected:
        void Run() override
        {
            for (;;) {
                ++loops_;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // Must stay uncalled in this test, since a killed body has not finished.
        void OnFinished() override { ++finished_; }

    private:
        std::atomic<int>& loops_;
        std::atomic<int>& finished_;
    } thread(loops, finished);

    thread.Terminate();  // inactive: nothing to do
    thread.Start();
    // Three rounds prove that the body is well under way before it is killed.
    while (loops < 3)
        std::this_thread::yield();
    thread.Terminate();
    EXPECT_EQ(thread.GetState(), State::Inactive);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(finished, 0);
    const int after = loops;
    // A living body would add several rounds in this time, at about one per millisecond.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(loops, after);

    // A killed thread can be started again.
    thread.Start();
    while (loops < after + 3)
        std::this_thread::yield();
    // Ends the second run while the object is still whole, as its body works through members of
    // the derived class.
    thread.Terminate();
}

TEST(ThreadTest, DestroyingARunningThreadKillsIt)
{
    // Lives outside the inner scope, so it can still be read after the thread object is gone.
    std::atomic<int> loops{0};
    {
        FunctionThread thread("Endless", Priority::Normal, [&loops] {
            for (;;) {
                ++loops;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        thread.Start();
        // The body must be running when the scope closes, or the destructor would have nothing to
        // kill.
        while (loops < 3)
            std::this_thread::yield();
    }
    const int after = loops;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(loops, after);
}

}  // namespace
}  // namespace Util
