#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QxBase/Atomic/CommandPipe.h"
#include "QxBase/Atomic/WaitCondition.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ManualTickCount.h"

namespace Atomic {
namespace {

// The High side: a thread of its own that runs the calls it is given one at a time. The test's
// own thread is the Low side.
class HighSide {
public:
    HighSide() : thread_([this] { Loop(); }) {}
    ~HighSide()
    {
        Post(nullptr);
        thread_.join();
    }

    // Runs the call on the High thread and returns when it is done.
    void Do(std::function<void()> call)
    {
        std::packaged_task<void()> task(std::move(call));
        auto done = task.get_future();
        Post(std::move(task));
        done.get();
    }
    // Starts the call on the High thread and returns at once.
    std::future<void> Begin(std::function<void()> call)
    {
        std::packaged_task<void()> task(std::move(call));
        auto done = task.get_future();
        Post(std::move(task));
        return done;
    }
    std::thread::id Id() const { return thread_.get_id(); }

private:
    void Post(std::packaged_task<void()> task)
    {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(task));
        arrived_.notify_one();
    }
    void Post(std::nullptr_t)
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        arrived_.notify_one();
    }
    void Loop()
    {
        for (;;) {
            std::packaged_task<void()> call;
            {
                std::unique_lock lock(mutex_);
                arrived_.wait(lock, [this] { return stop_ || !calls_.empty(); });
                if (calls_.empty())
                    return;
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            call();
        }
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::packaged_task<void()>> calls_;
    bool stop_ = false;
    std::thread thread_;
};

// What happened to the commands, in order, as "<name> <event>".
class Log {
public:
    void Add(std::string entry)
    {
        const std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> Take()
    {
        const std::lock_guard lock(mutex_);
        return std::exchange(entries_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

using Entries = std::vector<std::string>;

// Answers each side's work from its list of results, the last one repeating.
class ProbeCommand : public Command {
public:
    ProbeCommand(Log& log, std::string name, std::vector<bool> lowResults, std::vector<bool> highResults)
        : log_(log), name_(std::move(name)), lowResults_(std::move(lowResults)), highResults_(std::move(highResults))
    {
    }
    ~ProbeCommand() override { log_.Add(name_ + " destroyed"); }

    void OnPushLow() override { log_.Add(name_ + " pushed low"); }
    void OnPushHigh() override { log_.Add(name_ + " pushed high"); }
    bool ExecuteLow() override
    {
        log_.Add(name_ + " low");
        return Next(lowResults_, lowCalls_++);
    }
    bool ExecuteHigh() override
    {
        highThread = std::this_thread::get_id();
        log_.Add(name_ + " high");
        return Next(highResults_, highCalls_++);
    }

    std::thread::id highThread;

private:
    static bool Next(const std::vector<bool>& results, std::size_t call)
    {
        return results.empty() ? false : results[std::min(call, results.size() - 1)];
    }

    Log& log_;
    std::string name_;
    std::vector<bool> lowResults_;
    std::vector<bool> highResults_;
    std::size_t lowCalls_ = 0;
    std::size_t highCalls_ = 0;
};

class CommandPipeTest : public ::testing::Test {
protected:
    std::unique_ptr<ProbeCommand> Probe(const std::string& name, std::vector<bool> lowAnswers,
                                        std::vector<bool> highAnswers)
    {
        return std::make_unique<ProbeCommand>(log, name, std::move(lowAnswers), std::move(highAnswers));
    }
    // Pushes at the High end, on the High thread.
    void PushHigh(std::unique_ptr<Command> command)
    {
        high.Do([&] { pipe->Push(std::move(command)); });
    }

    Log log;
    CriticalSection lock{"Test Pipe CritSec"};
    TestSupport::ManualTickCount clock{5000};
    int ownerTag = 0;
    std::optional<CommandPipe> pipe{std::in_place, "Test Pipe", &ownerTag, lock, clock};
    HighSide high;
};

TEST_F(CommandPipeTest, CommandsTravelUntilOneSideDeclines)
{
    struct Case {
        const char* what;
        std::vector<bool> low;
        std::vector<bool> high;
        std::vector<Entries> drains;  // what each drain in turn does
    };
    const Case cases[] = {
        {"low work declines", {false}, {true}, {{"c low", "c destroyed"}, {}}},
        {"high work declines", {true}, {false}, {{"c low", "c high"}, {"c destroyed"}, {}}},
        {"two rounds", {true, true}, {true, false}, {{"c low", "c high"}, {"c low", "c high"}, {"c destroyed"}}},
        {"low work stops a second round", {true, false}, {true}, {{"c low", "c high"}, {"c low", "c destroyed"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PushHigh(Probe("c", c.low, c.high));
        EXPECT_EQ(log.Take(), Entries{"c pushed high"});
        for (const Entries& expected : c.drains) {
            pipe->Drain();
            EXPECT_EQ(log.Take(), expected);
        }
    }
}

TEST_F(CommandPipeTest, PushesStampTheOwnerTag)
{
    auto fromHigh = Probe("h", {false}, {});
    auto fromLow = Probe("l", {}, {false});
    const Command* highCommand = fromHigh.get();
    const Command* lowCommand = fromLow.get();
    PushHigh(std::move(fromHigh));
    pipe->PushFromLow(std::move(fromLow));
    EXPECT_EQ(highCommand->GetSender(), &ownerTag);
    EXPECT_EQ(lowCommand->GetSender(), &ownerTag);
    EXPECT_EQ(log.Take(), (Entries{"h pushed high", "l pushed low"}));
    pipe->Drain();
    EXPECT_EQ(log.Take(), (Entries{"h low", "h destroyed", "l high"}));
}

TEST_F(CommandPipeTest, PausedHighSideIsSkippedUntilTheClaimLapses)
{
    struct Case {
        uint32_t pauseStart;
        uint32_t elapsed;
        bool highWorkRuns;
    };
    const Case cases[] = {
        {5000, 0, false},
        {5000, 1000, false},
        {5000, 1023, false},
        {5000, 1024, true},
        {5000, 60000, true},
        // Claims made just before the tick count wraps lapse on time too.
        {0xFFFFFF00u, 0, false},
        {0xFFFFFF00u, 16, false},
        {0xFFFFFF00u, 1023, false},
        {0xFFFFFF00u, 1024, true},
        {0xFFFFFFFFu, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pauseStart << " + " << c.elapsed);
        pipe.emplace("Test Pipe", &ownerTag, lock, clock);
        clock.Set(c.pauseStart);
        high.Do([&] { pipe->Pause(); });
        pipe->PushFromLow(Probe("c", {}, {false}));
        clock.Set(c.pauseStart + c.elapsed);
        log.Take();
        pipe->Drain();
        EXPECT_EQ(log.Take(), c.highWorkRuns ? Entries{"c high"} : Entries{});
        EXPECT_EQ(pipe->IsPaused(), !c.highWorkRuns);
    }
}

TEST_F(CommandPipeTest, HighSideWorkRunsWhereTheQueueIsProcessed)
{
    auto first = Probe("a", {}, {false});
    ProbeCommand* a = first.get();
    pipe->PushFromLow(std::move(first));
    // Not claimed: the drain takes the High side's work over, on the Low thread.
    pipe->Drain();
    EXPECT_EQ(a->highThread, std::this_thread::get_id());
    pipe->Drain();  // destroys a

    high.Do([&] { pipe->Pause(); });
    auto second = Probe("b", {}, {false});
    ProbeCommand* b = second.get();
    pipe->PushFromLow(std::move(second));
    pipe->Drain();
    log.Take();
    // Resume ends the claim at once and processes the queue on the High thread.
    high.Do([&] { pipe->Resume(); });
    EXPECT_EQ(log.Take(), Entries{"b high"});
    EXPECT_EQ(b->highThread, high.Id());
    EXPECT_FALSE(pipe->IsPaused());
    pipe->Drain();
    EXPECT_EQ(log.Take(), Entries{"b destroyed"});

    // Pause processes what is queued for the High side on the pausing thread.
    auto third = Probe("c", {}, {false});
    ProbeCommand* c = third.get();
    pipe->PushFromLow(std::move(third));
    high.Do([&] { pipe->Pause(); });
    EXPECT_EQ(c->highThread, high.Id());
    pipe->Drain();
    EXPECT_EQ(log.Take(), (Entries{"c pushed low", "c high", "c destroyed"}));
}

TEST_F(CommandPipeTest, DrainDoesNotWaitForTheLock)
{
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        const CriticalSection::ScopedLock owner(lock);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();

    PushHigh(Probe("a", {true}, {false}));
    pipe->PushFromLow(Probe("b", {}, {false}));
    log.Take();
    pipe->Drain();  // returns although another thread holds the lock
    EXPECT_EQ(log.Take(), Entries{"a low"});

    release.set_value();
    holder.join();
    pipe->Drain();
    EXPECT_EQ(log.Take(), (Entries{"b high", "a high"}));
}

TEST_F(CommandPipeTest, DestroyingThePipeDestroysEveryQueuedCommandOnce)
{
    // One command a takeover processed and kept for the next drain ...
    pipe->PushFromLow(Probe("kept", {}, {false}));
    pipe->Drain();
    // ... one queued toward the High side while it is claimed, one queued toward the Low side.
    high.Do([&] { pipe->Pause(); });
    pipe->PushFromLow(Probe("toward high", {}, {false}));
    PushHigh(Probe("toward low", {false}, {}));
    log.Take();

    pipe.reset();
    Entries destroyed = log.Take();
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (Entries{"kept destroyed", "toward high destroyed", "toward low destroyed"}));
}

TEST_F(CommandPipeTest, PushWakesTheOtherSideWhileItWaits)
{
    Tasks::WaitCondition lowSide("Low Wait Condition");
    Tasks::WaitCondition highSide("High Wait Condition");
    pipe->SetLowWaitCondition(&lowSide);
    high.Do([&] { pipe->SetHighWaitCondition(&highSide); });

    // The High thread sleeps until the Low side sends it something, then works it off.
    std::future<void> highWoken = high.Begin([&] {
        EXPECT_TRUE(highSide.Wait(10'000));
        pipe->Resume();
    });
    while (!highSide.IsWaiting())
        std::this_thread::yield();
    pipe->PushFromLow(Probe("down", {}, {false}));
    highWoken.get();
    EXPECT_EQ(log.Take(), (Entries{"down pushed low", "down high"}));

    // And the other way round. The High side's processing above has woken the Low side, which was
    // not waiting then: that wake-up is kept for the next wait, once.
    EXPECT_TRUE(lowSide.Wait(0));
    EXPECT_FALSE(lowSide.Wait(0));
    std::thread lowWaiter([&] { EXPECT_TRUE(lowSide.Wait(10'000)); });
    while (!lowSide.IsWaiting())
        std::this_thread::yield();
    PushHigh(Probe("up", {false}, {}));
    lowWaiter.join();
    pipe->Drain();
    EXPECT_EQ(log.Take(), (Entries{"up pushed high", "down destroyed", "up low", "up destroyed"}));
}

// Two threads hand a turn back and forth, each waking the other and then waiting for its turn.
// A wake-up that comes before the other side has begun to wait must still end that wait.
TEST(WaitConditionTest, NoWakeUpIsLostBetweenTwoThreads)
{
    constexpr int kRounds = 100000;
    Tasks::WaitCondition ping("Ping");
    Tasks::WaitCondition pong("Pong");
    std::atomic<int> lost{0};
    std::thread other([&] {
        for (int round = 0; round < kRounds && lost.load() == 0; ++round) {
            if (!ping.Wait(5000))
                ++lost;
            pong.Wake();
        }
    });
    for (int round = 0; round < kRounds && lost.load() == 0; ++round) {
        ping.Wake();
        if (!pong.Wait(5000))
            ++lost;
    }
    other.join();
    EXPECT_EQ(lost.load(), 0);
    EXPECT_FALSE(ping.IsWaiting());
    EXPECT_FALSE(pong.Wait(0));
}

TEST(WaitConditionTest, AWaitWithoutAWakeUpRunsOutAndWakeUpsDoNotPileUp)
{
    Tasks::WaitCondition condition("Idle");
    EXPECT_FALSE(condition.Wait(0));
    EXPECT_FALSE(condition.Wait(5));
    condition.Wake();
    condition.Wake();
    EXPECT_TRUE(condition.Wait(0));
    EXPECT_FALSE(condition.Wait(0));
}

// Counts instead of logging, so that pushing and draining it allocates nothing on its own.
class CountingCommand : public Command {
public:
    struct Counts {
        std::atomic<int> low{0};
        std::atomic<int> high{0};
        std::atomic<int> destroyed{0};
        std::atomic<int> highInFlight{0};
        std::atomic<int> overlappingHigh{0};
    };
    CountingCommand(Counts& counts, bool lowGoesOn) : counts_(counts), lowGoesOn_(lowGoesOn) {}
    ~CountingCommand() override { ++counts_.destroyed; }
    bool ExecuteLow() override
    {
        ++counts_.low;
        return std::exchange(lowGoesOn_, false);
    }
    bool ExecuteHigh() override
    {
        if (++counts_.highInFlight != 1)
            ++counts_.overlappingHigh;
        ++counts_.high;
        --counts_.highInFlight;
        return false;
    }

private:
    Counts& counts_;
    bool lowGoesOn_;
};

TEST_F(CommandPipeTest, PushingAndDrainingAllocateNothing)
{
    CountingCommand::Counts counts;
    constexpr int kCommands = 200;
    std::vector<std::unique_ptr<Command>> fromHigh;
    std::vector<std::unique_ptr<Command>> fromLow;
    for (int i = 0; i < kCommands; ++i) {
        fromHigh.push_back(std::make_unique<CountingCommand>(counts, true));
        fromLow.push_back(std::make_unique<CountingCommand>(counts, false));
    }

    high.Do([&] {
        TestSupport::AllocationCounter allocations;
        for (auto& command : fromHigh)
            pipe->Push(std::move(command));
        EXPECT_EQ(allocations.Count(), 0u);
    });
    {
        TestSupport::AllocationCounter allocations;
        for (auto& command : fromLow)
            pipe->PushFromLow(std::move(command));
        for (int i = 0; i < 3; ++i)
            pipe->Drain();
        EXPECT_EQ(allocations.Count(), 0u);
    }
    high.Do([&] {
        TestSupport::AllocationCounter allocations;
        pipe->Pause();
        pipe->Resume();
        EXPECT_EQ(allocations.Count(), 0u);
    });
    EXPECT_EQ(counts.destroyed, 2 * kCommands);
    EXPECT_EQ(counts.high, 2 * kCommands);
}

TEST_F(CommandPipeTest, BothSidesBusyAtOnceLoseAndDoubleNothing)
{
    CountingCommand::Counts counts;
    constexpr int kCommands = 20'000;
    // The High side pushes, and now and then claims its queue and hands it back, or leaves a claim
    // standing for the Low side to let lapse.
    std::future<void> producer = high.Begin([&] {
        for (int i = 0; i < kCommands; ++i) {
            pipe->Push(std::make_unique<CountingCommand>(counts, true));
            if (i % 64 == 0)
                pipe->Pause();
            if (i % 64 == 32)
                pipe->Resume();
        }
        pipe->Resume();
    });
    int drains = 0;
    // Bounded, so that a lost command fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (counts.destroyed < kCommands && std::chrono::steady_clock::now() < deadline) {
        pipe->Drain();
        if (++drains % 100 == 0)
            clock.Advance(CommandPipe::kPauseTimeoutMs);
    }
    producer.get();
    EXPECT_EQ(counts.low, kCommands);
    EXPECT_EQ(counts.high, kCommands);
    EXPECT_EQ(counts.destroyed, kCommands);
    EXPECT_EQ(counts.overlappingHigh, 0);
}

}  // namespace
}  // namespace Atomic
