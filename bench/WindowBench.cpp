#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"

// The two window-tree operations that run most per frame in a large editor: moving a container
// (every descendant's frame position follows) and the base Paint over many children (a clip and an
// origin per child). Each stands beside a reference that does only the arithmetic the operation
// cannot avoid, on plain structs, so the figures show what the tree itself costs.
namespace {

constexpr int kDescendants = 1000;
constexpr int kChildren = 500;

struct Editor {
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 1919, 0, 1079)};
    UI::DrawContext dc;

    Editor()
    {
        frame.AttachHost(&dc, &dc);
        frame.SetPaintEnabled(true);
    }
};

// A container of 10 panels of 9 rows of 10 controls: 10 + 90 + 900 = 1000 descendants, moved
// back and forth by one pixel (a drag), so that every frame position changes on every call.
void BM_SetBoundsMovesContainer(benchmark::State& state)
{
    Editor editor;
    auto* container = new UI::Window(&editor.frame, nullptr, "Container");
    container->SetBounds(0, 0, 1000, 1000);
    int count = 0;
    for (int p = 0; p < 10; ++p) {
        auto* panel = new UI::Window(&editor.frame, container, "Panel");
        panel->SetBounds(p * 100, 0, 100, 1000);
        ++count;
        for (int r = 0; r < 9; ++r) {
            auto* row = new UI::Window(&editor.frame, panel, "Row");
            row->SetBounds(0, r * 100, 100, 100);
            ++count;
            for (int c = 0; c < 10; ++c, ++count)
                (new UI::Window(&editor.frame, row, "Control"))->SetBounds(c * 10, 0, 10, 100);
        }
    }
    int x = 0;
    for (auto _ : state) {
        x ^= 1;
        container->SetBounds(x, 0, 1000, 1000);
        benchmark::DoNotOptimize(container->GetChildren().front()->GetFramePosition());
    }
    state.SetItemsProcessed(state.iterations() * count);
    if (count != kDescendants)
        state.SkipWithError("the tree is not the measured size");
    delete container;
}
BENCHMARK(BM_SetBoundsMovesContainer);

// The same tree as parent-index records: each position is its parent's plus its own offset.
void BM_SetBoundsReference(benchmark::State& state)
{
    struct Node {
        int parent;
        UI::Point offset;
        UI::Point position;
    };
    std::vector<Node> nodes;
    nodes.push_back({-1, UI::Point(0, 0), UI::Point(0, 0)});
    for (int p = 0; p < 10; ++p) {
        const int panel = static_cast<int>(nodes.size());
        nodes.push_back({0, UI::Point(p * 100, 0), {}});
        for (int r = 0; r < 9; ++r) {
            const int row = static_cast<int>(nodes.size());
            nodes.push_back({panel, UI::Point(0, r * 100), {}});
            for (int c = 0; c < 10; ++c)
                nodes.push_back({row, UI::Point(c * 10, 0), {}});
        }
    }
    int x = 0;
    for (auto _ : state) {
        x ^= 1;
        nodes[0].position = UI::Point(x, 0);
        for (std::size_t i = 1; i < nodes.size(); ++i)
            nodes[i].position = nodes[static_cast<std::size_t>(nodes[i].parent)].position + nodes[i].offset;
        benchmark::DoNotOptimize(nodes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size() - 1));
    if (nodes.size() - 1 != kDescendants)
        state.SkipWithError("the tree is not the measured size");
}
BENCHMARK(BM_SetBoundsReference);

// 500 children of 20 x 20 on a 25 x 20 grid; every fifth is hidden by alpha, so that the skip path
// is measured too. The base Paint of the parent, as a whole-window repaint runs it.
void BM_BasePaintChildren(benchmark::State& state)
{
    Editor editor;
    UI::Window parent(&editor.frame, nullptr, "Panel");
    parent.SetBounds(0, 0, 500, 400);
    for (int i = 0; i < kChildren; ++i) {
        auto* child = new UI::Window(&editor.frame, &parent, "Control");
        child->SetBounds((i % 25) * 20, (i / 25) * 20, 20, 20);
        if (i % 5 == 4)
            child->SetAlpha(0);
    }
    for (auto _ : state) {
        editor.dc.SetClipRect(parent.GetFrameRect());
        editor.dc.SetOrigin(parent.GetFramePosition());
        parent.Paint(editor.dc);
        benchmark::DoNotOptimize(editor.dc.GetClipRect());
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_BasePaintChildren);

// The clip arithmetic of the same pass: for each visible child, the overlap test and the clip and
// origin it would be painted with, saved and restored.
void BM_BasePaintReference(benchmark::State& state)
{
    struct Child {
        UI::Rect rect;
        uint8_t alpha;
    };
    std::vector<Child> children;
    for (int i = 0; i < kChildren; ++i) {
        const int x = (i % 25) * 20;
        const int y = (i / 25) * 20;
        children.push_back({UI::Rect(x, x + 19, y, y + 19), static_cast<uint8_t>(i % 5 == 4 ? 0 : 255)});
    }
    UI::DrawContext dc;
    const UI::Rect parentRect(0, 499, 0, 399);
    for (auto _ : state) {
        dc.SetClipRect(parentRect);
        const UI::Rect visible = parentRect.Intersect(dc.GetClipRect());
        for (const Child& child : children) {
            if (child.alpha == 0 || !child.rect.Overlaps(visible))
                continue;
            const UI::Rect saved = dc.GetClipRect();
            const UI::Point origin = dc.GetOrigin();
            dc.SetOrigin(child.rect.TopLeft());
            dc.SetClipRect(saved.Intersect(parentRect).Intersect(child.rect));
            dc.SetClipRect(saved);
            dc.SetOrigin(origin);
        }
        benchmark::DoNotOptimize(dc.GetClipRect());
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_BasePaintReference);

}  // namespace
