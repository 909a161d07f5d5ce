/*
 * Drives TaskMaster, and at the end TaskScheduler alone, with scripted tasks whose state changes
 * the test makes itself. A test adds tasks, connects slots to the signals the master offers for an
 * id, and calls Update(), which starts ready tasks and delivers what tasks reported since the last
 * call. Inline tasks let a test check the outcome right after an update. Pooled ones run on
 * another thread, so those tests use promises or polling to know how far the body has come.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "QxBase/Atomic/WaitCondition.h"
#include "tasks/TaskMaster.h"
#include "tasks/TaskScheduler.h"
#include "controller/Trackable.h"

namespace Tasks {
namespace {

// A task that does what the test scripts. By default its body says it runs and returns, leaving
// the test to report the rest (from one thread at a time, as a task must).
class FakeTask : public Task {
public:
    explicit FakeTask(uint32_t id, float priority = 1.0f, State state = State::New)
        : id_(id), priority_(priority), state_(state), block_(std::make_shared<TaskSignalBlock>())
    {
    }

    uint32_t GetId() const override { return id_; }
    State GetState() const override { return state_.load(); }
    float GetPriority() const override { return priority_; }
    String GetName() const override { return "Fake"; }
    TaskSet GetDependencies() const override { return dependencies; }
    bool RunsInline() const override { return runsInline; }
    void Cancel() override { cancelled = true; }
    bool IsCancelled() const override { return cancelled; }
    void SetQueuedWithPriority(bool withPriority) override { queuedWithPriority = withPriority; }
    // Records the thread and the count before the body runs, so they are set by the time the body
    // signals the test. A scripted body replaces the default entirely and has to report Running
    // itself.
    void Run() override
    {
        runThread = std::this_thread::get_id();
        ++runs;
        if (body)
            body(*this);
        else
            Become(State::Running);
    }
    void SetWaitCondition(std::shared_ptr<WaitCondition> condition) override { waitCondition = std::move(condition); }
    // Reports Running at once, from inside the master's own call.
    void Resume() override
    {
        ++resumes;
        Become(State::Running);
    }
    void SetSignalBlock(std::shared_ptr<TaskSignalBlock> block) override { block_ = std::move(block); }
    // Just raises a flag: a body that should end on it has to poll it.
    void Stop() override { stopRequested = true; }
    std::shared_ptr<TaskSignalBlock> GetSignalBlock() const override { return block_; }

    // Moves to the state and says so on the block the task emits on now.
    void Become(State state)
    {
        // The new state is stored before the signal goes out, so a slot that calls GetState() sees
        // it. The exchange yields the old state in the same step.
        const State old = state_.exchange(state);
        block_->stateChanged.Emit(old, state);
    }
    void Progress(float value) { block_->progressChanged.Emit(value); }
    TaskSignalBlock& Block() { return *block_; }

    TaskSet dependencies;
    // With true the body has run by the time Update() returns; with false it runs on a pool
    // thread.
    bool runsInline = true;
    // Atomic, like the flags and counters below, because the test's thread and a pool thread both
    // touch them.
    std::atomic<bool> cancelled{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<int> runs{0};
    std::atomic<int> resumes{0};
    bool queuedWithPriority = false;
    // Not atomic: a test may read it only after something the body did later, such as fulfilling a
    // promise, has been waited for.
    std::thread::id runThread;
    std::shared_ptr<WaitCondition> waitCondition;
    std::function<void(FakeTask&)> body;

private:
    uint32_t id_;
    float priority_;
    std::atomic<State> state_;
    std::shared_ptr<TaskSignalBlock> block_;
};

using FakePtr = std::shared_ptr<FakeTask>;

FakePtr Fake(uint32_t id, float priority = 1.0f, State state = State::New)
{
    return std::make_shared<FakeTask>(id, priority, state);
}

// Shares ownership, so the test can still inspect a task that the master has dropped.
shared_ptr_nonnull<Task> AsTask(const FakePtr& task)
{
    return shared_ptr_nonnull<Task>(task);
}

class TaskMasterTest : public ::testing::Test {
protected:
    // The test's slots capture its locals, which are gone by now.
    ~TaskMasterTest() override
    {
        // StopAll() emits tasksCleared and may deliver late reports, so the slots must be
        // disconnected before it.
        observer.ResetTracking();
        master.StopAll();
    }

    // Updates until the condition holds; false after a few seconds.
    template <class Condition>
    bool UpdateUntil(Condition condition)
    {
        // 5000 rounds with a sleep of at least 1 ms make at least five seconds. The condition is
        // checked after each update, so it sees what that update delivered.
        for (int i = 0; i < 5000; ++i) {
            master.Update();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Declared before the master and so destroyed after it.
    Trackable observer;
    TaskMaster master;
};

// The low task is added first, so arrival order alone would start the wrong one.
TEST_F(TaskMasterTest, WithALimitOfOneTheHigherPriorityStartsFirst)
{
    const FakePtr low = Fake(1, 1.0f);
    const FakePtr high = Fake(2, 2.0f);
    master.SetMaxRunningTasks(1u);
    EXPECT_EQ(master.GetMaxRunningTasks(), std::optional<uint32_t>(1u));
    master.AddTask(AsTask(low));
    master.AddTask(AsTask(high));
    EXPECT_EQ(high->runs, 0);  // only queued until an update

    master.Update();
    EXPECT_EQ(high->runs, 1);
    EXPECT_EQ(low->runs, 0);
    master.Update();  // the running one now counts against the limit
    EXPECT_EQ(master.GetRunningCount(), 1u);
    EXPECT_EQ(low->runs, 0);

    // The end is only reported here. The next update takes it in, frees the one place and fills it
    // in the same call.
    high->Become(State::Finished);
    master.Update();
    EXPECT_EQ(low->runs, 1);
    EXPECT_EQ(master.GetTasks().count(AsTask(high)), 0u);
}

// No limit is set, so one update starts all six and the order of their bodies is the order of the
// queue.
TEST_F(TaskMasterTest, WaitingTasksStartByPriorityThenArrival)
{
    std::vector<uint32_t> started;
    std::vector<FakePtr> tasks;
    const float priorities[] = {1.0f, 3.0f, 2.0f, 3.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f};
    uint32_t id = 0;
    for (float priority : priorities) {
        tasks.push_back(Fake(++id, priority));
        // The tasks run inline one after another, so the shared vector needs no lock.
        tasks.back()->body = [&started](FakeTask& task) {
            started.push_back(task.GetId());
            task.Become(State::Running);
        };
    }
    // Being added as a priority task sets the mark checked below but does not move the task ahead:
    // with priority 1.0 it still starts fifth, after 3.0, 3.0, 2.0 and 2.0.
    master.AddPriorityTask(AsTask(tasks[0]));
    for (std::size_t i = 1; i < tasks.size(); ++i)
        master.AddTask(AsTask(tasks[i]));
    master.Update();
    // A priority that is not a number orders last instead of upsetting the order of the others.
    EXPECT_EQ(started, (std::vector<uint32_t>{2, 4, 3, 6, 1, 5}));
    EXPECT_TRUE(tasks[0]->queuedWithPriority);
    EXPECT_FALSE(tasks[1]->queuedWithPriority);
}

// Each row changes one thing from the ready task of the first row, so a failure points to the rule
// that broke.
TEST_F(TaskMasterTest, OnlyReadyTasksStart)
{
    enum class Dependency { None, Running, Finished, Cancelled };
    struct Case {
        const char* what;
        State state;
        bool cancelled;
        Dependency dependency;
        bool starts;
    };
    const Case cases[] = {
        {"new", State::New, false, Dependency::None, true},
        {"waiting is no new submission", State::Waiting, false, Dependency::None, false},
        {"held", State::Held, false, Dependency::None, false},
        {"cancelled", State::New, true, Dependency::None, false},
        {"dependency running", State::New, false, Dependency::Running, false},
        {"dependency finished", State::New, false, Dependency::Finished, true},
        {"dependency cancelled", State::New, false, Dependency::Cancelled, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A master of its own for each row, so ids 1 and 2 can be used again.
        TaskMaster local;
        const FakePtr task = Fake(1, 1.0f, c.state);
        task->cancelled = c.cancelled;
        if (c.dependency != Dependency::None) {
            // A cancelled dependency is still in state Running and differs by its flag alone. The
            // dependency is never added to the master, which therefore has to judge it by the task
            // object.
            const FakePtr dependency =
                Fake(2, 1.0f, c.dependency == Dependency::Finished ? State::Finished : State::Running);
            dependency->cancelled = c.dependency == Dependency::Cancelled;
            task->dependencies.insert(AsTask(dependency));
        }
        local.AddTask(AsTask(task));
        local.Update();
        // The second update shows that a started task is not run again and that a held back one
        // does not start late.
        local.Update();
        EXPECT_EQ(task->runs, c.starts ? 1 : 0);
        EXPECT_EQ(local.GetTasks().count(AsTask(task)), 1u);  // known, started or not
        // Cancelling spreads: a task whose dependency was cancelled becomes cancelled itself.
        EXPECT_EQ(task->cancelled, c.cancelled || c.dependency == Dependency::Cancelled);
        local.StopAll();
    }
}

// The dependant has the higher priority, 5 against 1, so only the dependency can hold it back.
TEST_F(TaskMasterTest, DependantStartsOnceItsDependencyFinished)
{
    const FakePtr first = Fake(1);
    const FakePtr second = Fake(2, 5.0f);
    second->dependencies.insert(AsTask(first));
    master.AddTask(AsTask(first));
    master.AddTask(AsTask(second));
    master.Update();
    EXPECT_EQ(first->runs, 1);
    EXPECT_EQ(second->runs, 0);
    // By now the dependency has reported Running, which is not enough to release the dependant.
    master.Update();
    EXPECT_EQ(second->runs, 0);
    first->Become(State::Finished);
    master.Update();
    EXPECT_EQ(second->runs, 1);
}

TEST_F(TaskMasterTest, PooledTaskReportsOnTheOwnersThreadAtUpdates)
{
    const FakePtr task = Fake(7);
    task->runsInline = false;
    // Two promises put the threads in step: reported tells the test that the first batch is out,
    // and goOn holds the body until the test has checked it.
    std::promise<void> reported;
    std::promise<void> goOn;
    // The body is kept in a std::function, which needs a copyable callable. A shared_future can be
    // copied, a plain future cannot.
    std::shared_future<void> goOnSignal = goOn.get_future().share();
    task->body = [&reported, goOnSignal](FakeTask& self) {
        self.Become(State::Running);
        self.Progress(0.1f);
        self.Progress(0.2f);
        self.Progress(0.3f);
        self.Block().signalB.Emit();
        reported.set_value();
        goOnSignal.wait();
        self.Progress(0.9f);
        self.Become(State::Finished);
    };
    master.AddTask(AsTask(task));

    const std::thread::id owner = std::this_thread::get_id();
    std::vector<float> progress;
    std::vector<std::pair<State, State>> states;
    int signalB = 0;
    int onOtherThreads = 0;
    // Connected after AddTask, because an id the master does not know yet leads to the default
    // block.
    master.GetProgressSignal(7).Connect(observer, [&](float value) {
        progress.push_back(value);
        onOtherThreads += std::this_thread::get_id() != owner;
    });
    master.GetStateChangedSignal(7).Connect(observer, [&](State from, State to) {
        states.emplace_back(from, to);
        onOtherThreads += std::this_thread::get_id() != owner;
    });
    master.GetSignalB(7).Connect(observer, [&] { ++signalB; });

    master.Update();  // starts it on the pool
    // Without this wait the next update could come before the body has emitted anything.
    reported.get_future().wait();
    EXPECT_TRUE(progress.empty());  // nothing arrives between updates
    master.Update();
    EXPECT_NE(task->runThread, owner);
    // 0.2 and 0.3 are dropped, not put off: the final list below is 0.1 and 0.9.
    EXPECT_EQ(progress, std::vector<float>{0.1f});  // one value per update: the first
    EXPECT_EQ(states, (std::vector<std::pair<State, State>>{{State::New, State::Running}}));
    EXPECT_EQ(signalB, 1);
    EXPECT_EQ(master.GetRunningCount(), 1u);
    ASSERT_NE(task->waitCondition, nullptr);
    EXPECT_EQ(task->waitCondition->GetName(), "TaskHandler for Fake Wait Condition");

    goOn.set_value();
    // The task ends on the pool at a moment the test cannot know, so it updates until the master
    // has let the task go.
    EXPECT_TRUE(UpdateUntil([&] { return master.GetTasks().empty(); }));
    EXPECT_EQ(progress, (std::vector<float>{0.1f, 0.9f}));
    EXPECT_EQ(states.back(), std::make_pair(State::Running, State::Finished));
    // The slots ran on the thread that calls Update(), though each signal was emitted on a pool
    // thread.
    EXPECT_EQ(onOtherThreads, 0);
    EXPECT_EQ(master.GetRunningCount(), 0u);
}

// Emits C, A, C between two updates. Unlike progress values, repeated notifications are not
// merged, so C arrives twice.
TEST_F(TaskMasterTest, PlainNotificationsAreForwardedByWhich)
{
    const FakePtr task = Fake(3);
    master.AddTask(AsTask(task));
    int counts[3] = {0, 0, 0};
    master.GetSignalA(3).Connect(observer, [&] { ++counts[0]; });
    master.GetSignalB(3).Connect(observer, [&] { ++counts[1]; });
    master.GetSignalC(3).Connect(observer, [&] { ++counts[2]; });
    master.Update();

    task->Block().signalC.Emit();
    task->Block().signalA.Emit();
    task->Block().signalC.Emit();
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 0);
    master.Update();
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 2);

    master.OnTaskSignal(3, 3);  // no such notification
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 3);
}

TEST_F(TaskMasterTest, UnknownIdsReachOnlyTheDefaultBlock)
{
    // The addresses are compared: two unknown ids get the very same signal object.
    EXPECT_EQ(&master.GetSignalA(41), &master.GetSignalA(42));
    EXPECT_EQ(&master.GetStateChangedSignal(41), &master.GetStateChangedSignal(42));
    int defaultStates = 0;
    int defaultProgress = 0;
    master.GetStateChangedSignal(41).Connect(observer, [&] { ++defaultStates; });
    master.GetProgressSignal(41).Connect(observer, [&] { ++defaultProgress; });

    // A task that has come and gone: late news about it goes nowhere.
    const FakePtr task = Fake(5);
    master.AddTask(AsTask(task));
    EXPECT_NE(&master.GetStateChangedSignal(5), &master.GetStateChangedSignal(41));
    int taskStates = 0;
    master.GetStateChangedSignal(5).Connect(observer, [&] { ++taskStates; });
    master.Update();
    task->Become(State::Finished);
    master.Update();
    // New to Running from the first update, then Running to Finished.
    EXPECT_EQ(taskStates, 2);
    EXPECT_TRUE(master.GetTasks().empty());

    // Calls the master's handlers directly, as a report that arrives after the task was dropped
    // would. Neither the old slot nor the default block may hear of it.
    master.OnStateChanged(5, State::Running, State::Finished);
    master.OnProgress(5, 0.5f);
    master.OnStateChanged(41, State::New, State::Running);
    EXPECT_EQ(taskStates, 2);
    EXPECT_EQ(defaultStates, 0);
    EXPECT_EQ(defaultProgress, 0);
}

TEST_F(TaskMasterTest, SuspendedTaskIsResumedBeforeWaitingOnesStart)
{
    const FakePtr first = Fake(1, 2.0f);
    const FakePtr second = Fake(2, 1.0f);
    master.SetMaxRunningTasks(1u);
    master.AddTask(AsTask(first));
    master.AddTask(AsTask(second));
    master.Update();
    master.Update();
    // Suspending would free the only place, and the second task is waiting for it. The resume has
    // to claim the place first.
    first->Become(State::Suspended);
    master.Update();  // sees it suspended: resumes it, which takes the one place
    EXPECT_EQ(first->resumes, 1);
    EXPECT_EQ(second->runs, 0);
    master.Update();  // sees it running again
    EXPECT_EQ(first->resumes, 1);
    EXPECT_EQ(second->runs, 0);
    first->Become(State::Finished);
    master.Update();
    EXPECT_EQ(second->runs, 1);
}

// The later calls are ignored as a whole: there is no second announcement, no priority mark and no
// second run.
TEST_F(TaskMasterTest, AddingIsOncePerTask)
{
    std::vector<uint32_t> added;
    master.taskAdded.Connect(observer, [&](const shared_ptr_nonnull<Task>& task) { added.push_back(task->GetId()); });
    const FakePtr task = Fake(1);
    master.AddTask(AsTask(task));
    master.AddTask(AsTask(task));
    master.AddPriorityTask(AsTask(task));
    EXPECT_EQ(added, std::vector<uint32_t>{1});
    EXPECT_FALSE(task->queuedWithPriority);
    master.Update();
    master.Update();
    EXPECT_EQ(task->runs, 1);
}

// The task's own signals must exist before taskAdded goes out. Otherwise this slot would land on
// the default block and miss the 0.5.
TEST_F(TaskMasterTest, ObserversMayConnectWhenATaskIsAnnounced)
{
    std::vector<float> progress;
    master.taskAdded.Connect(observer, [&](const shared_ptr_nonnull<Task>& task) {
        master.GetProgressSignal(task->GetId()).Connect(observer, [&](float value) { progress.push_back(value); });
    });
    const FakePtr task = Fake(9);
    master.AddTask(AsTask(task));
    master.Update();
    task->Progress(0.5f);
    master.Update();
    EXPECT_EQ(progress, std::vector<float>{0.5f});
}

TEST_F(TaskMasterTest, StopAllWithoutTasksOnlySaysSo)
{
    int cleared = 0;
    master.tasksCleared.Connect(observer, [&] { ++cleared; });
    master.StopAll();
    EXPECT_EQ(cleared, 1);
}

// The limit of one keeps the second task in the queue while the first runs on the pool.
TEST_F(TaskMasterTest, StopAllEndsPooledTasksAndStartsNoWaitingOne)
{
    const FakePtr running = Fake(1, 2.0f);
    running->runsInline = false;
    std::promise<void> started;
    running->body = [&started](FakeTask& self) {
        self.Become(State::Running);
        started.set_value();
        // The body ends only after Stop() was called, so the Finished state expected below shows
        // that StopAll() both asked for the end and waited for it.
        while (!self.stopRequested)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        self.Become(State::Finished);
    };
    const FakePtr waiting = Fake(2, 1.0f);
    waiting->runsInline = false;
    master.SetMaxRunningTasks(1u);
    master.AddTask(AsTask(running));
    master.AddTask(AsTask(waiting));
    std::vector<std::pair<State, State>> states;
    master.GetStateChangedSignal(1).Connect(observer, [&](State from, State to) { states.emplace_back(from, to); });
    int cleared = 0;
    master.tasksCleared.Connect(observer, [&] { ++cleared; });
    master.Update();
    // Makes sure the body is running before it is stopped.
    started.get_future().wait();

    master.StopAll();
    EXPECT_TRUE(running->stopRequested);
    // What the task reported on its way out is still delivered.
    EXPECT_EQ(states,
              (std::vector<std::pair<State, State>>{{State::New, State::Running}, {State::Running, State::Finished}}));
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(master.GetTasks().empty());
    EXPECT_EQ(master.GetRunningCount(), 0u);
    // Updates after the stop show that the waiting task left the queue and was not just held until
    // a place came free.
    master.Update();
    master.Update();
    EXPECT_EQ(waiting->runs, 0);
}

TEST_F(TaskMasterTest, StopAllReturnsWhenATaskNeverReportsItsEnd)
{
    const FakePtr stuck = Fake(1);  // says Running and returns without ever finishing
    master.AddTask(AsTask(stuck));
    master.Update();
    // The first update starts the task, the second takes in its Running report, so StopAll() meets
    // a task that counts as running and will never end.
    master.Update();
    ASSERT_EQ(master.GetRunningCount(), 1u);
    master.StopAll();
    EXPECT_TRUE(master.GetTasks().empty());
}

TEST(TaskSchedulerTest, TakesReadyTasksInOrderAndDropsCancelledOnes)
{
    TaskScheduler scheduler;
    const FakePtr first = Fake(1, 1.0f);
    const FakePtr cancelled = Fake(2, 9.0f);
    const FakePtr blocked = Fake(3, 5.0f);
    // The dependency lives on through the set alone. It stays Running, so the blocked task never
    // becomes ready.
    blocked->dependencies.insert(AsTask(Fake(4, 1.0f, State::Running)));
    for (const FakePtr& task : {first, cancelled, blocked})
        EXPECT_TRUE(scheduler.Add(AsTask(task)));
    EXPECT_FALSE(scheduler.Add(AsTask(first)));  // already waiting
    EXPECT_FALSE(scheduler.Add(AsTask(Fake(5, 1.0f, State::Finished))));
    // Cancelled after it was accepted, so it has to be dropped when tasks are taken, not when they
    // are added.
    cancelled->cancelled = true;

    // By priority the order is 9, 5, 1: the cancelled task is discarded, the blocked one passed
    // over, and the one with the lowest priority is taken.
    const auto next = scheduler.TakeNext();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->get(), first.get());
    EXPECT_EQ(scheduler.GetWaitingCount(), 1u);  // the cancelled one went, the blocked one waits
    EXPECT_FALSE(scheduler.TakeNext().has_value());
}

}  // namespace
}  // namespace Tasks
