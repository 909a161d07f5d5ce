#include <benchmark/benchmark.h>

#include <optional>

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

// With the argument 1 the canvas keeps its text-width cache (in memory), as a canvas made with
// cache settings does; with 0 every width is measured through the font.
struct Editor {
    UI::Canvas canvas;
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 799, 0, 599)};
    UI::Window root{&frame, nullptr, "Root"};

    explicit Editor(bool widthCache) : canvas("PXI", 1, "UI/Layouts", UI::LayoutCacheSettings{widthCache, std::nullopt})
    {
        canvas.InstallDefaultFonts();
    }
};

// From 800 Hz up past 10 kHz by 10 Hz, a pixel's move over a wide range: below and above the
// abbreviation's threshold, 4 and 5 digits.
float DragValue(int event)
{
    return 800.0f + 10.0f * static_cast<float>(event);
}

// Each iteration is one drag of kDragEvents moves over the parameter.
template <typename Readout>
void Drag(benchmark::State& state, Controller::FloatParamMemory& frequency, const Readout& readout)
{
    for (auto _ : state) {
        for (int event = 0; event < kDragEvents; ++event)
            frequency.SetValue(DragValue(event));
        benchmark::DoNotOptimize(readout.GetShownText());
    }
    state.SetItemsProcessed(state.iterations() * kDragEvents);
}

void BM_CorvelScrubTextDrag(benchmark::State& state)
{
    Editor editor(state.range(0) != 0);
    Controller::FloatParamMemory frequency(800.0f, value_range<float>(20.0f, 20000.0f), "Hz");
    UI::CorvelScrubText text(&editor.frame, &editor.root, "Frequency");
    text.BindParam(&frequency);
    text.SetStringProperty(UI::CorvelScrubText::kUnits, "Hz");
    text.SetBoolProperty(UI::CorvelScrubText::kAbbreviateThousands, true);
    Drag(state, frequency, text);
}
BENCHMARK(BM_CorvelScrubTextDrag)->Arg(0)->Arg(1)->ArgName("widthCache");

void BM_PlainScrubTextDragReference(benchmark::State& state)
{
    Editor editor(state.range(0) != 0);
    Controller::FloatParamMemory frequency(800.0f, value_range<float>(20.0f, 20000.0f), "Hz");
    UI::ScrubText text(&editor.frame, &editor.root, "Frequency", &frequency);
    Drag(state, frequency, text);
}
BENCHMARK(BM_PlainScrubTextDragReference)->Arg(0)->Arg(1)->ArgName("widthCache");

}  // namespace
