#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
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
    void Open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void Pass()
    {
        std::unique_lock lock(mutex_);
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
    ~ProbeThread() override { Wait(); }

    std::atomic<int> runs{0};
    std::atomic<int> finishedCalls{0};
    std::atomic<int> concurrentBodies{0};
    std::atomic<int> mostConcurrentBodies{0};
    std::atomic<State> stateInBody{State::Inactive};
    std::atomic<State> stateInOnFinished{State::Inactive};
    std::atomic<int> niceInBody{-100};
    std::string nameInBody;
    std::thread::id bodyThread;
    std::thread::id onFinishedThread;

protected:
    void Run() override
    {
        const int now = ++concurrentBodies;
        int most = mostConcurrentBodies.load();
        while (now > most && !mostConcurrentBodies.compare_exchange_weak(most, now)) {
        }
        stateInBody = GetState();
        niceInBody = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        nameInBody = name;
        bodyThread = std::this_thread::get_id();
        if (gate_ != nullptr)
            gate_->Pass();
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
    while (thread.GetState() != State::Finished)
        std::this_thread::yield();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetState(), State::Inactive);
    thread.Start();
    EXPECT_TRUE(thread.Wait());
    EXPECT_EQ(thread.runs, 3);
    EXPECT_EQ(thread.finishedCalls, 3);
}

TEST(ThreadTest, WaitWithTimeOutZeroLeavesARunningThreadRunning)
{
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
    auto secondStart = std::async(std::launch::async, [&thread] { thread.Start(); });
    EXPECT_EQ(secondStart.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    gate.Open();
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
            sawRunning = sawRunning || state == State::Running;
            sawFinished = state == State::Finished;
        }
    });
    thread.Start();
    while (!sawRunning)
        std::this_thread::yield();
    gate.Open();
    reader.join();
    EXPECT_TRUE(thread.Wait());
}

TEST(ThreadTest, PriorityKindsMapToLevels)
{
    struct Case {
        int32_t kind;
        int32_t level;
    };
    const Case cases[] = {
        {0, Thread::kLevelIdle},         {1, Thread::kLevelLowest},       {2, Thread::kLevelBelowNormal},
        {3, Thread::kLevelNormal},       {4, Thread::kLevelAboveNormal},  {5, Thread::kLevelHighest},
        {6, Thread::kLevelTimeCritical}, {7, Thread::kLevelTimeCritical},  // no multimedia class to be had here
        {8, Thread::kLevelNormal},       {12, Thread::kLevelNormal},      {-1, Thread::kLevelNormal},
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
    const int inherited = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    // Lowering one's own priority is always allowed.
    EXPECT_EQ(NiceOfThreadWith(Priority::Idle), 19);
    // Raising it may be refused without privileges; the thread then starts all the same.
    EXPECT_LE(NiceOfThreadWith(Priority::TimeCritical), inherited);
    EXPECT_EQ(NiceOfThreadWith(Priority::MultimediaClass), NiceOfThreadWith(Priority::TimeCritical));
    EXPECT_EQ(NiceOfThreadWith(static_cast<Priority>(12)), NiceOfThreadWith(Priority::Normal));
    EXPECT_GE(NiceOfThreadWith(Priority::Lowest), NiceOfThreadWith(Priority::BelowNormal));
}

TEST(ThreadTest, NamesTheThreadForDebuggers)
{
    char own[16] = {};
    pthread_getname_np(pthread_self(), own, sizeof own);
    struct Case {
        const char* name;
        std::string seen;
    };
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
    FunctionThread thread("Thrower", Priority::Normal, [] { throw std::runtime_error("body failed"); });
    thread.Start();
    EXPECT_TRUE(thread.Wait());
    EXPECT_EQ(thread.GetState(), State::Inactive);
}

// Bodies that a kill could not end or would take the process down with: one that never blocks,
// one that catches everything around its sleeps, one that ignores the stop request while it
// sleeps. Each keeps what it uses in shared state, so it may outlive its object.
struct Stubborn {
    std::atomic<bool> release{false};
    std::atomic<uint64_t> loops{0};
    std::atomic<bool> ended{false};
};

std::function<void()> BusyBody(std::shared_ptr<Stubborn> state)
{
    return [state] {
        while (!state->release.load())
            ++state->loops;
        state->ended = true;
    };
}

std::function<void()> CatchAllBody(std::shared_ptr<Stubborn> state)
{
    return [state] {
        while (!state->release.load()) {
            try {
                ++state->loops;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                throw std::runtime_error("each step fails");
            } catch (...) {
            }
        }
        state->ended = true;
    };
}

TEST(ThreadTest, TerminateLetsGoOfABodyThatDoesNotStopWithinTheBound)
{
    struct Case {
        const char* name;
        std::function<void()> (*body)(std::shared_ptr<Stubborn>);
    };
    const Case cases[] = {{"busy", &BusyBody}, {"catch-all", &CatchAllBody}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = std::make_shared<Stubborn>();
        FunctionThread thread(c.name, Priority::Normal, c.body(state));
        thread.Terminate();  // inactive: nothing to do
        thread.Start();
        while (state->loops.load() < 3)
            std::this_thread::yield();

        ::testing::internal::CaptureStderr();
        const auto before = std::chrono::steady_clock::now();
        thread.Terminate(50);
        const auto took = std::chrono::steady_clock::now() - before;
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_LT(took, std::chrono::seconds(5));
        EXPECT_NE(report.find(c.name), std::string::npos) << report;
        EXPECT_EQ(thread.GetState(), State::Inactive);
        EXPECT_FALSE(thread.IsRunning());
        // Not killed: it goes on, and ends once it is let.
        const uint64_t loops = state->loops.load();
        while (state->loops.load() == loops)
            std::this_thread::yield();
        EXPECT_EQ(Thread::CountThreadsLetGo(), 1u);
        state->release = true;
        EXPECT_TRUE(Thread::WaitForThreadsLetGo(10000));
        EXPECT_TRUE(state->ended);
        EXPECT_EQ(Thread::CountThreadsLetGo(), 0u);
    }
}

TEST(ThreadTest, TerminateAsksTheBodyToStopAndAStoppedThreadStartsAgain)
{
    std::atomic<int> runs{0};
    std::atomic<bool> sawStop{false};
    FunctionThread thread("Polite", Priority::Normal, [&runs, &sawStop] {
        ++runs;
        while (!Thread::StopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawStop = true;
    });
    EXPECT_FALSE(Thread::StopRequested());  // not on a thread of ours
    for (int round = 1; round <= 2; ++round) {
        thread.Start();
        while (runs.load() < round)
            std::this_thread::yield();
        sawStop = false;
        thread.Terminate();
        EXPECT_TRUE(sawStop);
        EXPECT_EQ(thread.GetState(), State::Inactive);
    }
    EXPECT_EQ(Thread::CountThreadsLetGo(), 0u);
}

TEST(ThreadTest, DestroyingARunningThreadLetsItsBodyFinishOnItsOwn)
{
    auto state = std::make_shared<Stubborn>();
    ::testing::internal::CaptureStderr();
    {
        FunctionThread thread("Endless", Priority::Normal, CatchAllBody(state));
        thread.Start();
        while (state->loops.load() < 3)
            std::this_thread::yield();
    }
    ::testing::internal::GetCapturedStderr();
    // The object is gone; the body still runs on its own copy of what it uses.
    const uint64_t loops = state->loops.load();
    while (state->loops.load() == loops)
        std::this_thread::yield();
    state->release = true;
    EXPECT_TRUE(Thread::WaitForThreadsLetGo(10000));
    EXPECT_TRUE(state->ended);
}

// A thread object handed over with LetGo lives until its run has ended, however long its body,
// which runs in the object, takes.
TEST(ThreadTest, AThreadLetGoLivesUntilItsRunEnds)
{
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto destroyed = std::make_shared<std::atomic<bool>>(false);
    class Holder : public Thread {
    public:
        Holder(std::shared_ptr<std::atomic<bool>> release, std::shared_ptr<std::atomic<bool>> destroyed)
            : Thread("Holder", Priority::Normal), release_(std::move(release)), destroyed_(std::move(destroyed))
        {
        }
        ~Holder() override
        {
            Wait();
            *destroyed_ = true;
        }
        std::atomic<int> steps{0};

    protected:
        void Run() override
        {
            while (!release_->load()) {
                ++steps;  // a member: the object must still be there
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }

    private:
        std::shared_ptr<std::atomic<bool>> release_;
        std::shared_ptr<std::atomic<bool>> destroyed_;
    };

    auto holder = std::make_unique<Holder>(release, destroyed);
    holder->Start();
    while (holder->steps.load() < 3)
        std::this_thread::yield();
    Thread::LetGo(std::move(holder));
    EXPECT_EQ(Thread::CountThreadsLetGo(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(*destroyed);
    *release = true;
    EXPECT_TRUE(Thread::WaitForThreadsLetGo(10000));
    EXPECT_TRUE(*destroyed);

    // One whose run has ended already goes at once.
    auto finished = std::make_unique<Holder>(release, destroyed);
    *destroyed = false;
    finished->Start();
    while (finished->GetState() != State::Finished)
        std::this_thread::yield();
    Thread::LetGo(std::move(finished));
    EXPECT_TRUE(*destroyed);
}

}  // namespace
}  // namespace Util
