#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/CountedAllocations.h"
#include "bench/SteppedClock.h"
#include "platform/system/TickCount.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"

// One canvas tick with 200 window timers, the clock one millisecond further each time: once with
// every timer due (interval 0) and once with none due. The reference beside it is the least a tick
// must do: a plain loop over 200 records that tests each for being due and calls the window's
// virtual timer handler, so that the figures show what the canvas's bookkeeping (re-entrancy
// positions, arming, the frame, tool-tip and help steps) adds to it.
namespace {

constexpr int kTimers = 200;

class CountingWindow final : public UI::Window {
public:
    using Window::Window;
    void OnTimer(uint32_t) override { ++fired; }
    uint64_t fired = 0;
};

struct Editor {
    Bench::SteppedClock clock{1000};
    Win::ScopedTickClock installed{clock};
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 999, 0, 999)};
    UI::DrawContext dc;
    std::vector<CountingWindow*> windows;

    explicit Editor(uint32_t interval)
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        frame.AttachHost(&dc, &dc);
        for (int i = 0; i < kTimers; ++i) {
            auto* window = new CountingWindow(&frame, nullptr, "Timed");
            windows.push_back(window);
            canvas.StartTimer(window, interval, false);
        }
    }
    uint64_t Fired() const
    {
        uint64_t total = 0;
        for (const CountingWindow* window : windows)
            total += window->fired;
        return total;
    }
};

void Report(benchmark::State& state, uint64_t allocs, uint64_t fired)
{
    state.counters["allocs/tick"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["fired/tick"] =
        benchmark::Counter(static_cast<double>(fired) / static_cast<double>(state.iterations()));
}

void BM_CanvasTick(benchmark::State& state)
{
    Editor editor(static_cast<uint32_t>(state.range(0)));
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        const Counting counted;
        editor.clock.Advance(1);
        editor.canvas.Tick();
    }
    Report(state, allocations.load() - before, editor.Fired());
}
// Interval 0: all 200 fire; a day: none does.
BENCHMARK(BM_CanvasTick)->Arg(0)->Arg(86400000);

struct PlainRecord {
    uint32_t interval;
    uint32_t last;
    UI::Window* window;
    uint32_t id;
};

void BM_ReferencePlainLoop(benchmark::State& state)
{
    Editor editor(static_cast<uint32_t>(state.range(0)));
    std::vector<PlainRecord> records;
    for (const UI::CanvasTimerRecord& record : editor.canvas.GetTimers())
        records.push_back({record.intervalMs, record.last, record.window, record.id});
    for (auto _ : state) {
        editor.clock.Advance(1);
        const uint32_t now = Win::GetTickCount();
        for (PlainRecord& record : records) {
            if (!Win::TickWithin(record.last, now, record.interval)) {
                record.window->OnTimer(record.id);
                record.last = now;
            }
        }
        benchmark::ClobberMemory();
    }
    Report(state, 0, editor.Fired());
}
BENCHMARK(BM_ReferencePlainLoop)->Arg(0)->Arg(86400000);

}  // namespace
