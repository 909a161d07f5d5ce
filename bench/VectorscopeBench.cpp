#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/CountedAllocations.h"
#include "bench/EditorBenchSupport.h"
#include "dsp/meter/DataStreamResult.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/imager/SmoothVectorscope.h"

// One animation step of the imager's vectorscope: the step's samples through the calculator, then
// the whole picture drawn, per mode, picture size S and display scale, against the 16.7 ms of a
// display frame at 60 FPS. The allocations counted are those of the step alone (the cairo surface
// and paths allocate with malloc, outside the count).
namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kStepFrames = 800;

// A stereo sine with the right channel a little late: an ellipse in Lissajous, a fan of dots and
// rays in the polar modes.
DSP::Meter::DataStreamResult Signal(int64_t start)
{
    DSP::Meter::DataStreamResult result;
    result.streamNames = {{0, String("SmoothNDimAudioDataStream 0")}};
    auto& buffer = result.buffers.try_emplace(0, 2u, kStepFrames).first->second;
    for (uint32_t i = 0; i < kStepFrames; ++i) {
        const float t = static_cast<float>(start + i) / kRate;
        buffer.GetChannelPointers()[0][i] = 0.7f * std::sin(6.2831853f * 440.0f * t);
        buffer.GetChannelPointers()[1][i] = 0.6f * std::sin(6.2831853f * 440.0f * t - 0.6f);
    }
    return result;
}

// Args: mode, S, display scale.
void BM_VectorscopeStep(benchmark::State& state)
{
    BenchSupport::HeadlessEditor editor;
    const auto size = static_cast<int32_t>(state.range(1));
    const auto scale = static_cast<float>(state.range(2));
    auto* scope = new UI::SmoothVectorscope(&editor.frame, nullptr, "Vectorscope", kRate, 2,
                                            {String("SmoothNDimAudioDataStream 0")});
    scope->SetBounds(0, 0, size + 4, (size + 4) / 2);
    scope->Layout();
    scope->SetMode(static_cast<uint32_t>(state.range(0)));
    UI::OffscreenMemoryDrawContext context{String("Vectorscope Animation")};
    context.Resize(UI::Size(size + 4, (size + 4) / 2), scale);
    int64_t written = 0;
    DSP::Meter::DataStreamResult block = Signal(0);
    std::vector<DSP::Meter::DataStreamResult*> batch{&block};
    // A second of the signal first, so that the picture is full.
    for (int k = 0; k < 60; ++k) {
        scope->GetReceiver().HandleResults(batch);
        UI::AnimationRenderResult result;
        scope->RenderAnimation(result, context, 1.0f / 60.0f, true);
        written += kStepFrames;
    }
    uint64_t counted = 0;
    for (auto _ : state) {
        scope->GetReceiver().HandleResults(batch);
        UI::AnimationRenderResult result;
        const uint64_t before = allocations.load();
        {
            Counting scopeOfStep;
            scope->RenderAnimation(result, context, 1.0f / 60.0f, true);
        }
        counted += allocations.load() - before;
        benchmark::DoNotOptimize(result);
    }
    state.counters["allocs/step"] = static_cast<double>(counted) / static_cast<double>(state.iterations());
    state.counters["budget 16.7 ms"] = 1.0 / 60.0;
    delete scope;
}
BENCHMARK(BM_VectorscopeStep)
    ->ArgNames({"mode", "S", "scale"})
    ->ArgsProduct({{0, 1, 2}, {296, 417, 957}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
