#include <cmath>
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/EditorBenchSupport.h"
#include "design/ColorPickerGradient.h"
#include "ui/core/Geometry.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

// The colour picker's field, 300 x 300 logical pixels, painted at display scale 1 and 2 as the
// picker repaints it on every colour change, beside a plain loop that makes the same conversions
// into a bitmap of the same size: the reference the paint is to stay near.
namespace {

using Editor = BenchSupport::HeadlessEditor;

constexpr int32_t kSide = 300;

void BM_ColorFieldPaint(benchmark::State& state)
{
    const auto scale = static_cast<float>(state.range(0));
    Editor editor;
    UI::ColorPickerGradient2D field(&editor.frame, nullptr, "Field");
    field.SetBounds(0, 0, kSide, kSide);
    field.fixedValue = 0.6;
    field.SetPoint(UI::Point(120, 200), false);
    UI::OffscreenMemoryDrawContext dc("Field");
    dc.Resize(UI::Size(kSide, kSide), scale);
    dc.SetClipRect(UI::Rect(0, kSide - 1, 0, kSide - 1));
    for (auto _ : state) {
        field.Paint(dc);
        benchmark::ClobberMemory();
    }
    const int64_t side = static_cast<int64_t>(kSide * scale);
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_ColorFieldPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same conversions, one a device pixel, written into a bitmap of the same size.
void BM_ColorFieldReferenceLoop(benchmark::State& state)
{
    const int side = kSide * static_cast<int>(state.range(0));
    UI::OffscreenMemoryDrawContext dc("Reference");
    dc.Resize(UI::Size(kSide, kSide), static_cast<float>(state.range(0)));
    const std::shared_ptr<UI::Native::DIBSection> section = dc.GetDIBSection();
    const double hue = 0.6;
    for (auto _ : state) {
        for (int i = 0; i < side; ++i) {
            uint32_t* const row = section->pixels + static_cast<ptrdiff_t>(i) * section->stride;
            const double fy = (side - 1 - i) / static_cast<double>(side - 1);
            for (int j = 0; j < side; ++j) {
                double r = 0.0, g = 0.0, b = 0.0;
                UI::HSVToRGB(hue, j / static_cast<double>(side - 1), fy, r, g, b);
                row[j] = 0xFF000000u | static_cast<uint32_t>(std::lround(r)) << 16 |
                         static_cast<uint32_t>(std::lround(g)) << 8 | static_cast<uint32_t>(std::lround(b));
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_ColorFieldReferenceLoop)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
