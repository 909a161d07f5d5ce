#include <benchmark/benchmark.h>

#include <set>
#include <vector>

#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"

// A mouse move through the frame over 500 windows: the hit test down the tree, the dispatch and
// the hover set's update. The reference does the arithmetic a move cannot avoid on plain structs:
// find the cell under the point among 500 rectangles and keep a set of the hovered ones.
namespace {

constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr int kCell = 40;

struct Editor {
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, kColumns* kCell - 1, 0, kRows* kCell - 1)};
    UI::DrawContext dc;

    Editor()
    {
        frame.AttachHost(&dc, &dc);
        frame.GetInput().SetMouseInside(true);
    }
};

// One panel holding 500 controls that want hover moves; the mouse moves one cell each call, so
// every move leaves one window and enters another.
void BM_FrameMouseMove(benchmark::State& state)
{
    Editor editor;
    auto* panel = new UI::Window(&editor.frame, nullptr, "Panel");
    panel->SetBounds(0, 0, kColumns * kCell, kRows * kCell);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            auto* control = new UI::Window(&editor.frame, panel, "Control");
            control->SetBounds(c * kCell, r * kCell, kCell, kCell);
            control->SetWantsHoverMoves(true);
        }
    }
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % (kColumns * kRows);
        const UI::Point point((step % kColumns) * kCell + 5, (step / kColumns) * kCell + 5);
        benchmark::DoNotOptimize(editor.frame.HandleMouseEvent(UI::Frame::kMouseMove, point, 0, 0.0f, 0.0f));
    }
    state.SetItemsProcessed(state.iterations());
    if (editor.frame.GetInput().GetMouseOverSet().size() != 1)
        state.SkipWithError("the hover set is not one window");
}
BENCHMARK(BM_FrameMouseMove);

void BM_PlainHitTestReference(benchmark::State& state)
{
    std::vector<UI::Rect> cells;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c)
            cells.emplace_back(c * kCell, c * kCell + kCell - 1, r * kCell, r * kCell + kCell - 1);
    }
    std::set<const UI::Rect*> hover;
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % (kColumns * kRows);
        const UI::Point point((step % kColumns) * kCell + 5, (step / kColumns) * kCell + 5);
        std::set<const UI::Rect*> next;
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
            if (it->Contains(point))
                next.insert(&*it);
        }
        hover.swap(next);
        benchmark::DoNotOptimize(hover);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainHitTestReference);

}  // namespace
