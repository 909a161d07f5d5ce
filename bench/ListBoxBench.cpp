#include <benchmark/benchmark.h>

#include <vector>

#include "bench/EditorBenchSupport.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/Window.h"

// The palette editor's pattern on a list box: 265 rows inserted, a clear, and the rows that pass
// a filter inserted again; and one layout pass of a scroll view stacking 1000 rows while it
// scrolls. Nothing is painted: the figures are the insertion and layout work alone.
namespace {

constexpr int kPaletteRows = 265;
constexpr int kStackedRows = 1000;

using Editor = BenchSupport::HeadlessEditor;

void BM_ListBoxFillClearFilter(benchmark::State& state)
{
    Editor editor;
    auto* list = new UI::ListBox(&editor.frame, nullptr, "Palette ListBox");
    list->SetBounds(0, 0, 400, 600);
    std::vector<String> names;
    for (int i = 0; i < kPaletteRows; ++i)
        names.push_back(String("PaletteColor%1").Arg(i));
    for (auto _ : state) {
        for (const String& name : names)
            list->InsertItem(name);
        list->Clear();
        // Every third name passes the filter.
        for (std::size_t i = 0; i < names.size(); i += 3)
            list->InsertItem(names[i]);
        benchmark::DoNotOptimize(list->GetItemCount());
        list->Clear();
    }
    state.SetItemsProcessed(state.iterations() * (kPaletteRows + (kPaletteRows + 2) / 3));
}
BENCHMARK(BM_ListBoxFillClearFilter)->Unit(benchmark::kMillisecond);

void BM_ScrollViewLayoutWhileScrolling(benchmark::State& state)
{
    Editor editor;
    auto* view =
        new UI::ScrollView(&editor.frame, nullptr, "View", UI::ScrollView::kVerticalStack, UI::ScrollView::kNever);
    view->SetBounds(0, 0, 400, 600);
    for (int i = 0; i < kStackedRows; ++i) {
        auto* row = new UI::Window(&editor.frame, view, String("Row %1").Arg(i));
        row->Resize(380, 18);
        view->InsertContent(view->GetItems().size(), row);
    }
    int32_t offset = 0;
    for (auto _ : state) {
        // One row further each pass, wrapping before the end.
        offset = (offset + 18) % (kStackedRows * 18 - 600);
        view->ScrollTo(0, offset);
        benchmark::DoNotOptimize(view->GetScrollOffset());
    }
    state.SetItemsProcessed(state.iterations() * kStackedRows);
}
BENCHMARK(BM_ScrollViewLayoutWhileScrolling)->Unit(benchmark::kMicrosecond);

}  // namespace
