#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/SteppedClock.h"
#include "platform/system/TickCount.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnimator.h"
#include "ui/graphics/DrawContext.h"

// One canvas tick over 200 running animations (100 fades, 100 moves) of 200 windows, the clock one
// millisecond further each time. Two references beside it: the same interpolations on plain
// structs, and the same interpolations written to the windows by a plain loop, so that the figures
// show what the animator's bookkeeping adds to the window updates it cannot avoid.
namespace {

constexpr int kAnimations = 200;
constexpr uint32_t kDuration = 1000000000;  // never ends while measured

struct Editor {
    Bench::SteppedClock clock{1000};
    Win::ScopedTickClock installed{clock};
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 1999, 0, 1999)};
    UI::DrawContext dc;
    std::vector<UI::Window*> windows;

    Editor()
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        frame.AttachHost(&dc, &dc);
        for (int i = 0; i < kAnimations; ++i) {
            auto* window = new UI::Window(&frame, nullptr, "Animated");
            window->SetBounds(i * 10, 0, 10, 10);
            windows.push_back(window);
        }
    }
    // The dirty list is emptied now and then, as the paint passes between ticks do.
    void Paint()
    {
        frame.SetPaintEnabled(true);
        frame.Paint(false);
    }
};

UI::Rect From(int i)
{
    return UI::Rect(i * 10, i * 10 + 9, 0, 9);
}
UI::Rect To(int i)
{
    return UI::Rect(i * 10 + 500, i * 10 + 509, 1000, 1009);
}

void BM_WindowAnimatorTick(benchmark::State& state)
{
    Editor editor;
    UI::WindowAnimator& animator = editor.frame.GetWindowAnimator();
    for (int i = 0; i < kAnimations; ++i) {
        if (i % 2 == 0)
            animator.FadeIn(std::nullopt, editor.windows[i], kDuration);
        else
            animator.StartMove(std::nullopt, editor.windows[i], kDuration, From(i), To(i));
    }
    for (auto _ : state) {
        editor.clock.Advance(1000);
        animator.Tick();
        if ((editor.clock.Now() / 1000) % 16 == 0)
            editor.Paint();
    }
    state.SetItemsProcessed(state.iterations() * kAnimations);
    if (animator.GetAnimationCount() != kAnimations)
        state.SkipWithError("an animation ended early");
}
BENCHMARK(BM_WindowAnimatorTick);

// The same steps written to the windows directly.
void BM_DirectWindowUpdatesReference(benchmark::State& state)
{
    Editor editor;
    const uint32_t start = editor.clock.Now();
    for (auto _ : state) {
        editor.clock.Advance(1000);
        const int elapsed = static_cast<int>(editor.clock.Now() - start);
        for (int i = 0; i < kAnimations; ++i) {
            UI::Window* window = editor.windows[i];
            if (i % 2 == 0) {
                window->SetAlpha(
                    static_cast<uint8_t>(UI::LinearMap<int>(elapsed, 0, static_cast<int>(kDuration), 0, 255)));
            } else {
                const UI::Rect a = From(i);
                const UI::Rect b = To(i);
                const auto map = [&](int32_t p, int32_t q) {
                    return UI::LinearMap<int>(elapsed, 0, static_cast<int>(kDuration), p, q);
                };
                const UI::Rect r(map(a.x1, b.x1), map(a.x2, b.x2), map(a.y1, b.y1), map(a.y2, b.y2));
                window->SetBounds(r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
            }
        }
        if ((editor.clock.Now() / 1000) % 16 == 0)
            editor.Paint();
    }
    state.SetItemsProcessed(state.iterations() * kAnimations);
}
BENCHMARK(BM_DirectWindowUpdatesReference);

// The interpolations alone, on plain structs.
void BM_PlainInterpolationReference(benchmark::State& state)
{
    struct Plain {
        int alpha = 0;
        UI::Rect rect;
    };
    std::vector<Plain> plain(kAnimations);
    uint32_t now = 1000;
    const uint32_t start = now;
    for (auto _ : state) {
        now += 1000;
        const int elapsed = static_cast<int>(now - start);
        for (int i = 0; i < kAnimations; ++i) {
            if (i % 2 == 0) {
                plain[i].alpha = UI::LinearMap<int>(elapsed, 0, static_cast<int>(kDuration), 0, 255);
            } else {
                const UI::Rect a = From(i);
                const UI::Rect b = To(i);
                const auto map = [&](int32_t p, int32_t q) {
                    return UI::LinearMap<int>(elapsed, 0, static_cast<int>(kDuration), p, q);
                };
                plain[i].rect = UI::Rect(map(a.x1, b.x1), map(a.x2, b.x2), map(a.y1, b.y1), map(a.y2, b.y2));
            }
        }
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAnimations);
}
BENCHMARK(BM_PlainInterpolationReference);

}  // namespace
