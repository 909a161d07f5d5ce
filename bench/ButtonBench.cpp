#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/MemoryDrawContext.h"

// A push button's paint with its caption pre-rendered once (afterwards only blitted) beside the
// same button drawing its caption as text on every paint.

namespace {

struct Fixture {
    explicit Fixture(bool preRendered)
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        button->SetBounds(0, 0, 120, 24);
        button->SetBoolProperty(UI::PushButton::kPreRenderedCaption, preRendered);
        dc.Resize(UI::Size(120, 24), 1.0f);
    }
    UI::Canvas canvas{"UI/Layout"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 199, 0, 99)};
    UI::Window root{&frame, nullptr, "Root"};
    UI::PushButton* button = new UI::PushButton(&frame, &root, "Bypass", String("Bypass Band 2"));
    UI::OffscreenMemoryDrawContext dc{"Bench"};
};

void BM_PaintPreRenderedCaption(benchmark::State& state)
{
    Fixture fixture(true);
    fixture.button->Paint(fixture.dc);
    const auto* const rendered = fixture.button->GetPreRenderedCaption().get();
    if (rendered == nullptr)
        std::abort();
    for (auto _ : state) {
        fixture.button->Paint(fixture.dc);
        benchmark::ClobberMemory();
    }
    // The bitmap made before the loop is the one every paint blitted: no text was laid out again.
    if (fixture.button->GetPreRenderedCaption().get() != rendered)
        std::abort();
}
BENCHMARK(BM_PaintPreRenderedCaption);

void BM_PaintTextCaption(benchmark::State& state)
{
    Fixture fixture(false);
    for (auto _ : state) {
        fixture.button->Paint(fixture.dc);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintTextCaption);

}  // namespace
