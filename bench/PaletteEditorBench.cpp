/*
 * Both benchmarks build a PaletteEditor on the frame of a local Scene and delete it before that
 * Scene goes out of scope. The first times construction and keeps teardown off the clock. The
 * second builds one editor, sets its search text once and times repeated list rebuilds.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DrawContext.h"
#include "design/PaletteEditor.h"
#include "ui/palette/PelluxPalette.h"

// The palette editor over the product palette: what opening it costs (rows, list, cells, the
// picker's window), and what one search costs.
namespace {

struct Scene {
    Scene()
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        frame.AttachHost(&dc, &dc);
        canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
    }
    // The frame takes the canvas's address, so the canvas is declared first and destroyed after
    // it.
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 409, 0, 399)};
    UI::DrawContext dc;
};

void BM_BuildPaletteEditor(benchmark::State& state)
{
    Scene scene;
    size_t rows = 0;
    for (auto _ : state) {
        auto* const editor = new UI::PaletteEditor(&scene.frame, nullptr);
        rows = editor->GetEntries().size();
        benchmark::DoNotOptimize(editor->GetList()->GetItemCount());
        state.PauseTiming();
        delete editor;
        Win::PumpMessages();
        state.ResumeTiming();
    }
    // The count comes from the last editor built, so it is tested after the loop: 264 entries
    // report an error, 265 pass.
    if (rows < 265)
        state.SkipWithError("the product palette is smaller than measured");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows));
}
BENCHMARK(BM_BuildPaletteEditor)->Unit(benchmark::kMillisecond);

// "color" matches most colour rows, so most of the list is made again.
void BM_RebuildListWithSearch(benchmark::State& state)
{
    Scene scene;
    auto* const editor = new UI::PaletteEditor(&scene.frame, nullptr);
    editor->GetSearchField()->SetText("color");
    for (auto _ : state) {
        editor->RebuildList();
        benchmark::DoNotOptimize(editor->GetList()->GetItemCount());
    }
    // Items are all entries, not just the matching ones: 10 passes over 300 entries count as 3000.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(editor->GetEntries().size()));
    delete editor;
    Win::PumpMessages();
}
BENCHMARK(BM_RebuildListWithSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
