#include <benchmark/benchmark.h>

#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ScrubText.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/proper/CorvelScrubText.h"

// A drag over a frequency readout: 1000 mouse moves, each a new value whose readout is written
// again. The family's readout cuts thousands to three digits with a kilo unit and sizes itself to
// the text; its reference is the plain scrub text's formatting alone.
namespace {

constexpr int kDragEvents = 1000;

struct Editor {
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 799, 0, 599)};
    UI::Window root{&frame, nullptr, "Root"};

    Editor() { canvas.InstallDefaultFonts(); }
};

// From 800 Hz up past 12 kHz: below and above the abbreviation's threshold, 4 and 5 digits.
float DragValue(int event)
{
    return 800.0f + 12.7f * static_cast<float>(event);
}

void BM_CorvelScrubTextDrag(benchmark::State& state)
{
    Editor editor;
    Controller::FloatParamMemory frequency(800.0f, value_range<float>(20.0f, 20000.0f), "Hz");
    UI::CorvelScrubText text(&editor.frame, &editor.root, "Frequency");
    text.BindParam(&frequency);
    text.SetStringProperty(UI::CorvelScrubText::kUnits, "Hz");
    text.SetBoolProperty(UI::CorvelScrubText::kAbbreviateThousands, true);
    for (auto _ : state) {
        for (int event = 0; event < kDragEvents; ++event)
            frequency.SetValue(DragValue(event));
        benchmark::DoNotOptimize(text.GetWidth());
    }
    state.SetItemsProcessed(state.iterations() * kDragEvents);
}
BENCHMARK(BM_CorvelScrubTextDrag);

void BM_PlainScrubTextDragReference(benchmark::State& state)
{
    Editor editor;
    Controller::FloatParamMemory frequency(800.0f, value_range<float>(20.0f, 20000.0f), "Hz");
    UI::ScrubText text(&editor.frame, &editor.root, "Frequency", &frequency);
    for (auto _ : state) {
        for (int event = 0; event < kDragEvents; ++event)
            frequency.SetValue(DragValue(event));
        benchmark::DoNotOptimize(text.GetShownText());
    }
    state.SetItemsProcessed(state.iterations() * kDragEvents);
}
BENCHMARK(BM_PlainScrubTextDragReference);

}  // namespace
