/*
 * Moves a hand-set tick count forward, ticks a canvas and checks what the tick did. The clock is
 * installed before the canvas and its two frames are built, so the elapsed time they see is what a
 * test gives them. One part looks at window animations, read back as alpha values; the other looks
 * at canvas timers, whose firings two windows append to one shared log. Most tests call the tick
 * directly, while one lets the timer queue and the message pump bring it about.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/TickCount.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnimator.h"

namespace {

using UI::Frame;
using UI::Window;

struct CanvasTick : ::testing::Test {
    // The order of these members matters: the clock is in place before the canvas is built and, as
    // members are destroyed in reverse, it outlives the canvas and the frames.
    TestSupport::ManualTickCount clock{1000};
    Win::ScopedTickClock installed{clock};
    UI::Canvas canvas{"UI/Layouts"};
    Frame first{&canvas, UI::Point(), UI::Rect(0, 99, 0, 99)};
    Frame second{&canvas, UI::Point(), UI::Rect(0, 99, 0, 99)};
    Window* a = new Window(&first, nullptr, "a");
    Window* b = new Window(&second, nullptr, "b");
};

TEST_F(CanvasTick, EachTickStepsTheAnimationsOfEveryFrame)
{
    first.GetWindowAnimator().FadeIn(std::nullopt, a, 100);
    second.GetWindowAnimator().FadeOut(std::nullopt, b, 100);
    clock.Advance(50);
    canvas.Tick();
    // Half of 255 is 127.5, and both directions show it as 128, so the fade out is not simply 255
    // minus the fade in.
    EXPECT_EQ(a->GetOwnAlpha(), 128);
    EXPECT_EQ(b->GetOwnAlpha(), 128);
    clock.Advance(50);
    canvas.Tick();
    EXPECT_EQ(a->GetOwnAlpha(), 255);
    EXPECT_EQ(b->GetOwnAlpha(), 0);
}

TEST_F(CanvasTick, TheTimerTicksOnlyOnceEnabledAndRunsThePreTickHookFirst)
{
    std::vector<int> order;
    canvas.preTickHook = [&] { order.push_back(a->GetOwnAlpha()); };
    first.GetWindowAnimator().FadeIn(std::nullopt, a, 100);
    canvas.StartTickTimer();
    // Without an enabled interval the start has no effect, so it is repeated after
    // SetTickInterval.
    EXPECT_FALSE(canvas.IsTickTimerRunning());
    canvas.SetTickInterval(20, true);
    canvas.StartTickTimer();
    ASSERT_TRUE(canvas.IsTickTimerRunning());
    // A 100 ms fade needs five rounds of 20 ms; the limit of ten ends the loop when no tick
    // arrives.
    for (int i = 0; i < 10 && a->GetOwnAlpha() < 255; ++i) {
        // The clock moves before the queue and the messages run, so a tick they cause sees the 20
        // ms as elapsed.
        clock.Advance(20);
        Win::FlushTimerQueue();
        Win::PumpMessages();
    }
    EXPECT_EQ(a->GetOwnAlpha(), 255);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), 0) << "the hook runs before the tick's step";
}

// A window that logs its timers' firings as "<name><id>" and runs the test's reaction to each.
class TimedWindow : public Window {
public:
    TimedWindow(Frame* frame, const String& name, std::vector<std::string>& log)
        : Window(frame, nullptr, name), log_(log)
    {
    }
    void OnTimer(uint32_t id) override
    {
        // Logged before the reaction runs, because that may delete this window; no member is read
        // once it returns.
        log_.push_back(GetName().Bytes() + std::to_string(id));
        if (onTimer)
            onTimer(id);
    }
    std::function<void(uint32_t)> onTimer;

private:
    // Both windows write into the fixture's one vector, so the order of firings across windows can
    // be compared too.
    std::vector<std::string>& log_;
};

struct CanvasTimers : CanvasTick {
    std::vector<std::string> log;
    TimedWindow* x = new TimedWindow(&first, "x", log);
    TimedWindow* y = new TimedWindow(&first, "y", log);

    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        for (const UI::CanvasTimerRecord& record : canvas.GetTimers())
            ids.push_back(record.id);
        return ids;
    }
    // Clearing first means the result holds the firings of this one tick.
    std::vector<std::string> TickLog()
    {
        log.clear();
        canvas.Tick();
        return log;
    }
};

using Log = std::vector<std::string>;

TEST_F(CanvasTimers, IdsAreTheSmallestFreeOnesAndAnUnknownStopChangesNothing)
{
    EXPECT_EQ(canvas.StartTimer(x, 10, false), 1u);
    EXPECT_EQ(canvas.StartTimer(x, 10, false), 2u);
    EXPECT_EQ(canvas.StartTimer(y, 10, false), 3u);
    // The gap at 2 is filled before 4 is given out, although the next timer belongs to the other
    // window.
    canvas.StopTimer(2);
    EXPECT_EQ(canvas.StartTimer(y, 10, false), 2u);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 2, 3}));
    canvas.StopTimer(7);
    canvas.StopTimer(0);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(CanvasTimers, ATimerFiresEachIntervalAndAOneShotOnce)
{
    canvas.StartTimer(x, 100, false);
    canvas.StartTimer(y, 100, true);
    // Started at 1000, the timers are not due at 1099 but are at 1100: an elapsed time equal to
    // the interval is enough.
    clock.Advance(99);
    EXPECT_EQ(TickLog(), Log{});
    clock.Advance(1);
    EXPECT_EQ(TickLog(), (Log{"x1", "y2"}));
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1}));
    // The firing at 1100 is the new start, so 1150 is too early and 1200 is due.
    clock.Advance(50);
    EXPECT_EQ(TickLog(), Log{}) << "stamped at its firing";
    clock.Advance(50);
    EXPECT_EQ(TickLog(), (Log{"x1"}));
}

TEST_F(CanvasTimers, TheCountsWrapAroundIsNoStallAndNoFlood)
{
    struct Case {
        uint32_t start;
        uint32_t interval;
        uint32_t now;
        bool fires;
    };
    // Elapsed time is the unsigned difference. From 0xFFFFFFC0, which is 64 before the wrap, to
    // 0x23 it is 64 + 35 = 99, and to 0x24 it is 100. Comparing with start plus interval would
    // fire the first row early, since that sum wraps to 0x24.
    const Case cases[] = {
        {0xFFFFFFC0u, 100, 0xFFFFFFD0u, false}, {0xFFFFFFC0u, 100, 0x23u, false}, {0xFFFFFFC0u, 100, 0x24u, true},
        {0xFFFFFF00u, 0x200, 0x50u, false},     {0x10u, 100, 0x10u, false},       {0x10u, 0, 0x10u, true},
    };
    for (const Case& c : cases) {
        clock.Set(c.start);
        const uint32_t id = canvas.StartTimer(x, c.interval, false);
        clock.Set(c.now);
        EXPECT_EQ(TickLog().size(), c.fires ? 1u : 0u) << std::hex << c.start << " + " << c.interval << " at " << c.now;
        // Stopped so that the next case's log holds no firing of this timer.
        canvas.StopTimer(id);
    }
}

TEST_F(CanvasTimers, ATimerThatStopsItselfIsNeitherStampedNorStoppedAgain)
{
    // An interval of 0 is due at every tick, so the clock need not move.
    canvas.StartTimer(x, 0, true);
    canvas.StartTimer(y, 0, false);
    x->onTimer = [&](uint32_t id) { canvas.StopTimer(id); };
    EXPECT_EQ(TickLog(), (Log{"x1", "y2"})) << "the next timer still fires";
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{2}));
    // Had the one-shot been stopped again after its callback, timer 1 would be gone.
    x->onTimer = nullptr;
    EXPECT_EQ(canvas.StartTimer(x, 0, false), 1u);
    EXPECT_EQ(TickLog(), (Log{"x1", "y2"}));
}

TEST_F(CanvasTimers, TimersStartedOrStoppedInACallbackNeitherSkipNorRepeatOthers)
{
    // 1 x, 2 y, 3 x, 4 y, all due at every tick.
    for (int i = 0; i < 4; ++i)
        canvas.StartTimer(i % 2 == 0 ? static_cast<Window*>(x) : y, 0, false);
    y->onTimer = [&](uint32_t id) {
        if (id == 2) {
            // Timer 1 has already fired in this tick. Removing and adding records here may move
            // the others, so a walk by position alone could miss timer 3 or fire one twice.
            canvas.StopTimer(1);
            // Takes the freed id 1, below the firing position; it waits for the next tick.
            EXPECT_EQ(canvas.StartTimer(y, 0, false), 1u);
            EXPECT_EQ(canvas.StartTimer(x, 0, false), 5u);
        }
    };
    // Timer 5 is due at once by its interval, yet it was started during this tick and stays silent
    // until the next.
    EXPECT_EQ(TickLog(), (Log{"x1", "y2", "x3", "y4"}));
    y->onTimer = nullptr;
    EXPECT_EQ(TickLog(), (Log{"y1", "y2", "x3", "y4", "x5"}));
}

TEST_F(CanvasTimers, ADestroyedWindowLosesItsTimersAlsoMidTick)
{
    canvas.StartTimer(x, 0, false);
    canvas.StartTimer(y, 0, false);
    canvas.StartTimer(x, 0, false);
    canvas.StartTimer(y, 0, false);
    // Runs for timer 2 and again for timer 4; the second time x is null and the delete does
    // nothing. Timer 3 was due in this tick but went with its window.
    y->onTimer = [&](uint32_t) {
        delete x;
        x = nullptr;
    };
    EXPECT_EQ(TickLog(), (Log{"x1", "y2", "y4"}));
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{2, 4}));
    y->onTimer = [&](uint32_t) {
        // Deleting y ends this very callback: nothing it captured is touched afterwards.
        TimedWindow* self = std::exchange(y, nullptr);
        delete self;
    };
    EXPECT_EQ(TickLog(), (Log{"y2"})) << "a window that deletes itself in its callback fires no more";
    EXPECT_TRUE(canvas.GetTimers().empty());
}

}  // namespace
