#include <benchmark/benchmark.h>

#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

// One drag event of a slider group: the slider's new position turned into a value along the scale
// curve, applied to the parameter, and the readout text written from it, as each mouse move of a
// drag does.
namespace {

struct Editor {
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 799, 0, 599)};
    UI::Window root{&frame, nullptr, "Root"};
};

void BM_SliderGroupDragEvent(benchmark::State& state)
{
    Editor editor;
    Controller::FloatParamMemory frequency(440.0f, value_range<float>(20.0f, 20000.0f));
    UI::SimpleSliderGroup group(&editor.frame, &editor.root, "Frequency", "Frequency", UI::kVertical, &frequency);
    group.SetTypedProperty(UI::SliderGroup::kScaleType, static_cast<UI::SliderScaleType>(state.range(0)));
    UI::Slider& slider = *group.GetSlider();
    const unsigned int range = slider.GetRange();
    unsigned int position = 0;
    for (auto _ : state) {
        // Every step lands on a new position, so that each event changes the value.
        position = position + 7 > range ? position + 7 - range - 1 : position + 7;
        slider.SetPosition(position);
        benchmark::DoNotOptimize(frequency.GetValue());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SliderGroupDragEvent)
    ->Arg(static_cast<int>(UI::SliderScaleType::Linear))
    ->Arg(static_cast<int>(UI::SliderScaleType::Log))
    ->ArgName("scaleType");

}  // namespace
