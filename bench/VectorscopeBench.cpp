#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchSignals.h"
#include "bench/CountedAllocations.h"
#include "bench/EditorBenchSupport.h"
#include "dsp/meter/DataStreamResult.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/imager/SmoothVectorscope.h"
#include "views/imager/VectorscopeDots.h"
#include "ui/platform/DIBSection.h"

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

// One picture of a stereo file's vectorscope, as the layer gets it at every drawn step: the
// context cleared, then the frame and every lit dot drawn (Polar Sample, a second of uncorrelated
// noise at -12 dB, so that thousands of dots of every alpha are lit). Beside it the reference: the
// same clear and a plain loop storing each lit dot's own colour (its alpha's, or the clip
// colour), premultiplied, into every pixel the dot touches, nothing blended and nothing shared.
// Args: S, display scale.
struct NoisePicture {
    NoisePicture(int32_t size, float scale)
    {
        scope->SetBounds(0, 0, size + 4, (size + 4) / 2);
        scope->Layout();
        scope->SetMode(1);
        context.Resize(UI::Size(size + 4, (size + 4) / 2), scale);
        const std::vector<float> left = Bench::Noise(48000, 1, -0.25f, 0.25f);
        const std::vector<float> right = Bench::Noise(48000, 2, -0.25f, 0.25f);
        for (uint32_t start = 0; start + kStepFrames <= left.size(); start += kStepFrames) {
            DSP::Meter::DataStreamResult block;
            block.streamNames = {{0, String("SmoothNDimAudioDataStream 0")}};
            auto& buffer = block.buffers.try_emplace(0, 2u, kStepFrames).first->second;
            std::copy_n(left.begin() + start, kStepFrames, buffer.GetChannelPointers()[0]);
            std::copy_n(right.begin() + start, kStepFrames, buffer.GetChannelPointers()[1]);
            std::vector<DSP::Meter::DataStreamResult*> batch{&block};
            scope->GetReceiver().HandleResults(batch);
            UI::AnimationRenderResult result;
            scope->RenderAnimation(result, context, 1.0f / 60.0f, true);
        }
    }
    ~NoisePicture() { delete scope; }
    size_t LitDots() const
    {
        const DSP::SmoothVectorscopeCalculator& calculator = scope->GetCalculator(0);
        size_t lit = 0;
        for (int row = 0; row < calculator.GetGridHeight(); ++row)
            for (int column = 0; column < calculator.GetGridWidth(); ++column)
                lit += UI::SmoothVectorscope::DotAlpha(calculator.GetGridRow(row)[column]) != 0 ? 1 : 0;
        return lit;
    }

    BenchSupport::HeadlessEditor editor;
    UI::SmoothVectorscope* scope = new UI::SmoothVectorscope(&editor.frame, nullptr, "Vectorscope", kRate, 2,
                                                             {String("SmoothNDimAudioDataStream 0")});
    UI::OffscreenMemoryDrawContext context{String("Vectorscope Animation")};
};

void BM_VectorscopePicture(benchmark::State& state)
{
    NoisePicture picture(static_cast<int32_t>(state.range(0)), static_cast<float>(state.range(1)));
    for (auto _ : state) {
        picture.context.Clear();
        picture.scope->DrawPicture(picture.context);
        benchmark::ClobberMemory();
    }
    state.counters["dots"] = static_cast<double>(picture.LitDots());
}

void BM_VectorscopePlainDotLoop(benchmark::State& state)
{
    NoisePicture picture(static_cast<int32_t>(state.range(0)), static_cast<float>(state.range(1)));
    const std::shared_ptr<UI::Native::DIBSection> section = picture.context.GetDIBSection();
    const DSP::SmoothVectorscopeCalculator& calculator = picture.scope->GetCalculator(0);
    const float scale = section->scale;
    const float x0 = picture.scope->GetPictureX(), y0 = picture.scope->GetPictureY();
    const auto span = [scale](float centre, int32_t limit) {
        const auto first = static_cast<int32_t>(std::floor((centre - 0.5f) * scale));
        const auto end = static_cast<int32_t>(std::ceil((centre + 0.5f) * scale));
        return std::make_pair(std::max(first, 0), std::min(end, limit));
    };
    std::array<uint32_t, 257> colours{};
    for (uint32_t alpha = 1; alpha < 256; ++alpha)
        colours[alpha] = UI::DotSource(picture.scope->GetMeterColor(0) & 0xFFFFFFu, alpha);
    colours[256] = UI::DotSource(picture.scope->GetClipColor() & 0xFFFFFFu, 255);
    for (auto _ : state) {
        std::memset(section->pixels, 0,
                    static_cast<size_t>(section->stride) * static_cast<size_t>(section->height) * sizeof(uint32_t));
        for (int row = 0; row < calculator.GetGridHeight(); ++row) {
            const float* values = calculator.GetGridRow(row);
            const auto [top, bottom] = span(y0 + static_cast<float>(row), section->height);
            for (int column = 0; column < calculator.GetGridWidth(); ++column) {
                const float v = values[column];
                const size_t bucket = v < 0.0f ? 256 : UI::SmoothVectorscope::DotAlpha(v);
                if (bucket == 0)
                    continue;
                const auto [left, right] = span(x0 + static_cast<float>(column), section->width);
                for (int32_t y = top; y < bottom; ++y)
                    std::fill(section->pixels + static_cast<ptrdiff_t>(y) * section->stride + left,
                              section->pixels + static_cast<ptrdiff_t>(y) * section->stride + right, colours[bucket]);
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["dots"] = static_cast<double>(picture.LitDots());
}
BENCHMARK(BM_VectorscopePicture)
    ->ArgNames({"S", "scale"})
    ->ArgsProduct({{417, 957}, {1, 2}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorscopePlainDotLoop)
    ->ArgNames({"S", "scale"})
    ->ArgsProduct({{417, 957}, {1, 2}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
