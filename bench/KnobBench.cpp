#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/EditorBenchSupport.h"
#include "controller/ParamTypes.h"
#include "controller/ValueScale.h"
#include "ui/controls/Knob.h"
#include "ui/controls/Text.h"
#include "ui/core/Window.h"
#include "ui/graphics/MemoryDrawContext.h"

// A knob turned by 1000 drag moves (each a SetPosition through the value mapping, the parameter
// and the readout) for each scale type, beside the reference: the same 1000 positions through the
// two mapping functions alone. And one knob's paint at display scales 1 and 2.

namespace {

constexpr int kMoves = 1000;

struct KnobFixture {
    BenchSupport::HeadlessEditor editor;
    UI::Window root{&editor.frame, nullptr, "Root"};
    Controller::FloatParamMemory param{100.0f, {20.0f, 20000.0f}};
    UI::Knob* knob = new UI::Knob(&editor.frame, &root, "Frequency", "Frequency");

    explicit KnobFixture(UI::SliderScaleType type)
    {
        knob->SetBounds(0, 0, 100, 60);
        knob->BindParam(&param);
        knob->SetReadoutDecimals(1);
        knob->SetTypedProperty(UI::Knob::kScaleType, type);
    }
};

void BM_KnobDragMoves(benchmark::State& state)
{
    const auto type = static_cast<UI::SliderScaleType>(state.range(0));
    // The ratio curves need a positive range around 1: the default one (20 .. 20000) holds it.
    KnobFixture fixture(type);
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i)
            fixture.knob->SetPosition(static_cast<float>((i % 100) * 37 - 1800), 10000);
        benchmark::DoNotOptimize(fixture.knob->GetReadout()->GetText());
    }
    if (fixture.knob->GetKnobPosition() == 0)
        std::abort();
    state.SetLabel(UI::SliderScaleTypeName(type).CString());
}
BENCHMARK(BM_KnobDragMoves)->DenseRange(0, 7);

void BM_MappingOnlyReference(benchmark::State& state)
{
    const auto type = static_cast<UI::SliderScaleType>(state.range(0));
    const value_range<float> values(20.0f, 20000.0f);
    for (auto _ : state) {
        int32_t sum = 0;
        for (int i = 0; i < kMoves; ++i) {
            const unsigned int position = static_cast<unsigned int>(10000 + (i % 100) * 37 - 1800);
            const float value = UI::ScalePositionToValue(type, position, 50.0f, {1u, 20000u}, values);
            sum += UI::ScaleValueToPositionPrecise(type, value, 50.0f, {1, 20000}, values);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(UI::SliderScaleTypeName(type).CString());
}
BENCHMARK(BM_MappingOnlyReference)->DenseRange(0, 7);

void BM_KnobPaint(benchmark::State& state)
{
    const float scale = static_cast<float>(state.range(0));
    KnobFixture fixture(UI::SliderScaleType::Log);
    UI::OffscreenMemoryDrawContext dc("Bench");
    dc.Resize(UI::Size(100, 60), scale);
    for (auto _ : state) {
        fixture.knob->Paint(dc);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KnobPaint)->Arg(1)->Arg(2);

}  // namespace
