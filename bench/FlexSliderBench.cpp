#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "controller/ParamTypes.h"
#include "flex/EnumOrFloatController.h"
#include "flex/Slider.h"
#include "flex/SliderText.h"
#include "flex/View.h"

// Building a hundred flex sliders (each with its seventeen properties, three children and a
// private parameter), and one drag step of a bound slider: the position mapped to the value, the
// parameter set, the handle moved and the readout text rebuilt. The reference does the same
// mapping and text with a plain loop; the goal is a drag step within three times of it.
namespace {

using Rect = Brisvel::View::Rect;

constexpr int kSliders = 100;

void BM_Build100Sliders(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::shared_ptr<Brisvel::Slider>> sliders;
        sliders.reserve(kSliders);
        for (int i = 0; i < kSliders; ++i)
            sliders.push_back(Brisvel::Slider::Create(Rect{}));
        benchmark::DoNotOptimize(sliders.data());
    }
    state.SetItemsProcessed(state.iterations() * kSliders);
}
BENCHMARK(BM_Build100Sliders)->Unit(benchmark::kMillisecond);

// The positions a drag passes through: never twice the same in a row, so every step sets.
float PositionAt(int64_t step)
{
    return static_cast<float>(step % 997) / 996.0f;
}

void BM_SliderDragStep(benchmark::State& state)
{
    Controller::FloatParamMemory width{0.0f, value_range<float>(-100.0f, 100.0f), String("%")};
    const auto slider = Brisvel::Slider::Create(Rect{});
    slider->SetProperty("Controller", Brisvel::EnumOrFloatController(&width));
    int64_t step = 0;
    for (auto _ : state)
        slider->ValueChanged(PositionAt(++step));
    benchmark::DoNotOptimize(slider->GetReadout()->GetText());
}
BENCHMARK(BM_SliderDragStep);

// The reference: the same mapping and readout format, and one store.
void BM_PlainMapAndFormat(benchmark::State& state)
{
    float stored = 0.0f;
    std::string text;
    int64_t step = 0;
    for (auto _ : state) {
        stored = Brisvel::MapBetweenRanges(PositionAt(++step), {0.0f, 1.0f}, {-100.0f, 100.0f});
        const float position = Brisvel::MapBetweenRanges(stored, {-100.0f, 100.0f}, {0.0f, 1.0f});
        text = fmt::format("{}{:.{}f}{}", "", stored, 2, " %");
        benchmark::DoNotOptimize(position);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_PlainMapAndFormat);

}  // namespace
