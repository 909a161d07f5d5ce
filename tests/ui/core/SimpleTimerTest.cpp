#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "QxBase/Util/CriticalSection.h"
#include "platform/system/Event.h"
#include "platform/system/TickCount.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "ui/core/SimpleTimer.h"

namespace {

using UI::SimpleTimer;

class TestGuard : public UI::UIGuard {
public:
    Atomic::CriticalSection* GetLock() override { return withLock ? &lock : nullptr; }

    Atomic::CriticalSection lock{"Test UI guard"};
    bool withLock = true;
    std::atomic<int> firstUses{0};
    std::atomic<int> lastUses{0};

protected:
    void OnFirstUse() override { ++firstUses; }
    void OnLastUse() override { ++lastUses; }
};

// Holds a lock on a thread of its own until released.
class LockHolder {
public:
    explicit LockHolder(Atomic::CriticalSection& lock)
        : thread_([this, &lock] {
              const Atomic::CriticalSection::ScopedLock held(lock);
              entered_.Set();
              release_.Wait();
          })
    {
        entered_.Wait();
    }
    ~LockHolder() { Release(); }
    void Release()
    {
        release_.Set();
        if (thread_.joinable())
            thread_.join();
    }

private:
    Win::Event entered_;
    Win::Event release_;
    std::thread thread_;
};

class SimpleTimerTest : public ::testing::Test {
protected:
    static constexpr uint32_t kInterval = 100;

    // Moves the clock, lets the timer queue catch up, and pumps this thread's queue.
    void Step(uint32_t milliseconds = kInterval)
    {
        clock_.Advance(milliseconds);
        Win::FlushTimerQueue();
        Win::PumpMessages();
    }

    // Handles only the posted tick messages, as a thread does whose queue never runs empty.
    void HandleTicksOnly()
    {
        Win::MSG message;
        const uint32_t tick = SimpleTimer::GetTickMessage();
        while (Win::PeekMessageW(&message, nullptr, tick, tick, Win::PM_REMOVE))
            Win::DispatchMessageW(message);
    }

    size_t TicksWaiting() const { return Win::CountQueuedMessages(Win::GetCurrentThreadId()); }

    TestSupport::ManualTickCount clock_{5000};
    Win::ScopedTickClock installed_{clock_};
    const size_t windowsBefore_ = Win::CountWindows();
    std::atomic<int> calls_{0};
};

TEST_F(SimpleTimerTest, APlainTimerCallsOncePerWindowTimerMessage)
{
    SimpleTimer timer([&] { ++calls_; }, kInterval, false, nullptr, 0);
    ASSERT_TRUE(timer.IsRunning());
    EXPECT_EQ(Win::CountWindows(), windowsBefore_ + 1);
    Step(kInterval - 1);
    EXPECT_EQ(calls_, 0);
    Step(1);
    EXPECT_EQ(calls_, 1);
    Win::PumpMessages();
    EXPECT_EQ(calls_, 1);
    // A thread that fell behind gets one message, not one per missed interval.
    Step(10 * kInterval);
    EXPECT_EQ(calls_, 2);
    EXPECT_EQ(Win::CountTimerQueueTimers(), 0u);
}

TEST_F(SimpleTimerTest, NormalPriorityTicksWaitForTheFirstWindowTimerMessageAndComeOncePerPost)
{
    SimpleTimer timer([&] { ++calls_; }, kInterval, false, nullptr, SimpleTimer::kNormalPriorityMode);
    ASSERT_TRUE(timer.IsRunning());
    // Both timers are due; the queue's worker goes first and finds no window-timer message yet.
    clock_.Advance(kInterval);
    Win::FlushTimerQueue();
    EXPECT_EQ(TicksWaiting(), 0u);
    Win::PumpMessages();
    EXPECT_EQ(calls_, 0);
    Step();
    EXPECT_EQ(calls_, 1);
    // Two periods without a pump post one tick, not two.
    clock_.Advance(kInterval);
    Win::FlushTimerQueue();
    clock_.Advance(kInterval);
    Win::FlushTimerQueue();
    EXPECT_EQ(TicksWaiting(), 1u);
    Win::PumpMessages();
    EXPECT_EQ(calls_, 2);
}

TEST_F(SimpleTimerTest, NoTicksArePostedWhileWindowTimerMessagesAreKeptAwayBeyondTheStallTimeOut)
{
    SimpleTimer timer([&] { ++calls_; }, kInterval, false, nullptr, SimpleTimer::kNormalPriorityMode);
    Step();
    // The last window-timer message came at the first step; ticks go on for 750 ms after it.
    for (int i = 0; i < 10; ++i) {
        clock_.Advance(kInterval);
        Win::FlushTimerQueue();
        HandleTicksOnly();
    }
    EXPECT_EQ(calls_, 7);
    // The next window-timer message lets them resume.
    Win::PumpMessages();
    EXPECT_EQ(calls_, 7);
    Step();
    EXPECT_EQ(calls_, 8);
}

TEST_F(SimpleTimerTest, TheStallIsMeasuredAcrossTheWrapOfTheTickCount)
{
    struct Case {
        uint32_t lastTick;
        uint32_t now;
        size_t posted;
    };
    const Case cases[] = {{0xFFFFFD00u, 0x10u, 0}, {0xFFFFFF00u, 0x100u, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.lastTick << " to " << c.now);
        clock_.Set(c.lastTick - kInterval);
        SimpleTimer timer([&] { ++calls_; }, kInterval, false, nullptr, SimpleTimer::kNormalPriorityMode);
        clock_.Advance(kInterval);
        Win::PumpMessages();
        clock_.Set(c.now);
        Win::FlushTimerQueue();
        EXPECT_EQ(TicksWaiting(), c.posted);
        Win::PumpMessages();
    }
}

TEST_F(SimpleTimerTest, ATimerDestroyedInItsOwnCallbackStopsCleanly)
{
    for (const int32_t mode : {0, SimpleTimer::kNormalPriorityMode}) {
        SCOPED_TRACE(mode);
        std::unique_ptr<SimpleTimer> timer;
        timer = std::make_unique<SimpleTimer>(
            [&] {
                ++calls_;
                timer.reset();
            },
            kInterval, false, nullptr, mode);
        Step();
        Step();
        Step();
        EXPECT_EQ(timer, nullptr);
        EXPECT_EQ(calls_, 1);
        EXPECT_EQ(Win::CountWindows(), windowsBefore_);
        EXPECT_EQ(Win::CountTimerQueueTimers(), 0u);
        calls_ = 0;
    }
}

TEST_F(SimpleTimerTest, EveryCallRunsInsideTheGuardsLockAndOneUseOfIt)
{
    auto guard = std::make_shared<TestGuard>();
    int usesSeen = -1;
    SimpleTimer timer(
        [&] {
            ++calls_;
            usesSeen = guard->GetUseCount();
            // Held by this thread: entering it again succeeds at once, another thread could not.
            std::thread([&] { EXPECT_FALSE(guard->lock.TryEnter()); }).join();
        },
        kInterval, false, guard, 0);
    Step();
    Step();
    EXPECT_EQ(calls_, 2);
    EXPECT_EQ(usesSeen, 1);
    EXPECT_EQ(guard->GetUseCount(), 0);
    EXPECT_EQ(guard->firstUses, 2);
    EXPECT_EQ(guard->lastUses, 2);
}

TEST_F(SimpleTimerTest, WithTryLockATickIsSkippedWhileTheLockIsHeldElsewhereAndTheNextRuns)
{
    for (const int32_t mode : {0, SimpleTimer::kNormalPriorityMode}) {
        SCOPED_TRACE(mode);
        auto guard = std::make_shared<TestGuard>();
        SimpleTimer timer([&] { ++calls_; }, kInterval, true, guard, mode);
        // Mode 0 calls at the first step, mode 1 only learns that the thread pumps.
        Step();
        const int before = calls_;
        {
            LockHolder held(guard->lock);
            Step();
            Step();
        }
        EXPECT_EQ(calls_, before);
        EXPECT_EQ(guard->firstUses, before);
        // In mode 1 the skipped tick let the next one be posted.
        Step();
        EXPECT_EQ(calls_, before + 1);
        calls_ = 0;
    }
}

TEST_F(SimpleTimerTest, AFailedStartLeavesNothingThatCouldReachTheState)
{
    const size_t capacity = Win::SetTimerQueueCapacity(0);
    {
        SimpleTimer timer([&] { ++calls_; }, kInterval, false, nullptr, SimpleTimer::kNormalPriorityMode);
        Win::SetTimerQueueCapacity(capacity);
        EXPECT_FALSE(timer.IsRunning());
        EXPECT_EQ(Win::CountWindows(), windowsBefore_);
        Step();
        Step();
    }
    EXPECT_EQ(calls_, 0);
}

Win::LRESULT OtherProcedure(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(SimpleTimerTest, AClassLeftWithAnotherProcedureIsMadeAgainWithThisOne)
{
    const std::string name = SimpleTimer::GetWindowClassName();
    const Win::HINSTANCE module = Win::GetModuleHandleA(nullptr);
    Win::WNDCLASSEXA info;
    if (Win::GetClassInfoExA(module, name.c_str(), &info)) {
        ASSERT_TRUE(Win::UnregisterClassA(name.c_str(), module));
    }
    info = Win::WNDCLASSEXA{};
    info.cbSize = sizeof info;
    info.lpfnWndProc = &OtherProcedure;
    info.hInstance = module;
    info.lpszClassName = name.c_str();
    ASSERT_NE(Win::RegisterClassExA(info), 0);

    SimpleTimer timer([&] { ++calls_; }, kInterval, false, nullptr, 0);
    ASSERT_TRUE(timer.IsRunning());
    ASSERT_TRUE(Win::GetClassInfoExA(module, name.c_str(), &info));
    EXPECT_NE(info.lpfnWndProc, &OtherProcedure);
    Step();
    EXPECT_EQ(calls_, 1);
}

// The creating thread pumps its queue until told to stop, and the timer is destroyed on another.
TEST_F(SimpleTimerTest, ATimerDestroyedFromAnotherThreadStopsOnItsOwnThreadAndFreesItsState)
{
    for (const int32_t mode : {0, SimpleTimer::kNormalPriorityMode}) {
        for (const bool withGuard : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << (withGuard ? " with a guard" : ""));
            auto guard = withGuard ? std::make_shared<TestGuard>() : nullptr;
            std::promise<std::unique_ptr<SimpleTimer>> made;
            std::atomic<bool> stop{false};
            std::atomic<int> callsAfterDestruction{0};
            std::atomic<bool> destroyed{false};
            std::thread creator([&] {
                made.set_value(std::make_unique<SimpleTimer>(
                    [&] {
                        ++calls_;
                        if (destroyed.load())
                            ++callsAfterDestruction;
                    },
                    kInterval, true, guard, mode));
                while (!stop.load()) {
                    Win::FlushTimerQueue();
                    Win::PumpMessages();
                    std::this_thread::yield();
                }
            });
            std::unique_ptr<SimpleTimer> timer = made.get_future().get();
            while (calls_.load() < 3)
                clock_.Advance(kInterval / 2);
            timer.reset();
            destroyed.store(true);
            for (int i = 0; i < 20; ++i)
                clock_.Advance(kInterval);
            stop.store(true);
            creator.join();
            EXPECT_EQ(Win::CountWindows(), windowsBefore_);
            EXPECT_EQ(callsAfterDestruction.load(), 0);
            EXPECT_EQ(Win::CountTimerQueueTimers(), 0u);
            calls_ = 0;
        }
    }
}

TEST_F(SimpleTimerTest, ATimerWhoseThreadEndedIsDestroyedWithoutWaiting)
{
    std::unique_ptr<SimpleTimer> timer;
    std::thread([&] {
        timer = std::make_unique<SimpleTimer>([&] { ++calls_; }, kInterval, false, nullptr,
                                              SimpleTimer::kNormalPriorityMode);
    }).join();
    // The thread took its window with it.
    EXPECT_EQ(Win::CountWindows(), windowsBefore_);
    EXPECT_EQ(Win::CountTimerQueueTimers(), 0u);
    timer.reset();
    EXPECT_EQ(calls_, 0);
}

}  // namespace
