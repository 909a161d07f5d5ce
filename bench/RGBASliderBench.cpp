#include <benchmark/benchmark.h>

#include "bench/EditorBenchSupport.h"
#include "ui/controls/RGBASlider.h"
#include "ui/core/Geometry.h"
#include "ui/graphics/MemoryDrawContext.h"

// One paint of a colour-channel slider 256 pixels wide, as the colour picker repaints its four on
// every colour change: a line a column, the checkerboard under the alpha channel, and the marker
// through the anti-aliasing painter.
namespace {

using Editor = BenchSupport::HeadlessEditor;

void BM_RGBASliderPaint(benchmark::State& state)
{
    Editor editor;
    UI::RGBASlider slider(&editor.frame, nullptr, "Channel", static_cast<int>(state.range(0)));
    slider.SetBounds(0, 0, 256, 20);
    slider.baseColor = 0xFF4080C0u;
    slider.SetPosition(128);
    UI::OffscreenMemoryDrawContext dc("Channel");
    dc.Resize(UI::Size(256, 20), 1);
    for (auto _ : state) {
        slider.Paint(dc);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
// Red, then alpha with its checkerboard.
BENCHMARK(BM_RGBASliderPaint)->Arg(UI::RGBASlider::kRed)->Arg(UI::RGBASlider::kAlpha)->Unit(benchmark::kMicrosecond);

}  // namespace
