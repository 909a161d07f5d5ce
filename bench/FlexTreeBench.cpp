#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/CountedAllocations.h"
#include "flex/Flex.h"
#include "flex/View.h"
#include "ui/core/Window.h"

// The frame's pre-paint walk over a flex tree of about 1000 views (a root, 10 rows of 10 cells of
// 9 leaves each, 1011 in all), which runs every view's layout step before a paint: with nothing
// changed, with one leaf's width changed, and with the root resized. The walk calls each backing
// window's pre-paint slot in pre-order, as the frame does; nothing is drawn.
namespace {

using Brisvel::View;
using Rect = View::Rect;

constexpr int kRows = 10;
constexpr int kCells = 10;
constexpr int kLeaves = 9;

struct Tree {
    std::shared_ptr<View> root = Make(Rect{0, 0, 1280, 800});
    std::shared_ptr<View> someLeaf;
    int views = 1;

    static std::shared_ptr<View> Make(const Rect& frame)
    {
        auto view = std::make_shared<View>(frame);
        view->Setup();
        return view;
    }

    Tree()
    {
        root->GetFlex().SetFlexDirection(Brisvel::FlexDirection::Column);
        for (int r = 0; r < kRows; ++r) {
            auto row = Make(Rect{});
            row->GetFlex().SetFlexGrow(1);
            root->InsertChild(row);
            ++views;
            for (int c = 0; c < kCells; ++c) {
                auto cell = Make(Rect{});
                cell->GetFlex().SetFlexGrow(1);
                cell->GetFlex().SetPadding(Brisvel::FlexEdge::All, 2);
                row->InsertChild(cell);
                ++views;
                for (int l = 0; l < kLeaves; ++l) {
                    auto leaf = Make(Rect{});
                    leaf->GetFlex().SetWidth(10);
                    leaf->GetFlex().SetHeight(10);
                    leaf->GetFlex().SetMargin(Brisvel::FlexEdge::All, 1);
                    cell->InsertChild(leaf);
                    ++views;
                    if (r == kRows / 2 && c == kCells / 2 && l == kLeaves / 2)
                        someLeaf = leaf;
                }
            }
        }
        Walk();
    }

    void Walk() const { PrePaint(root->GetBackingWindow()); }

    static void PrePaint(UI::Window* window)
    {
        window->PrePaint();
        for (UI::Window* child : window->GetChildren())
            PrePaint(child);
    }
};

void Report(benchmark::State& state, const Tree& tree, uint64_t before)
{
    state.SetItemsProcessed(state.iterations() * tree.views);
    state.counters["views"] = tree.views;
    state.counters["allocs/walk"] = static_cast<double>(allocations.load() - before) /
                                    std::max<double>(1.0, static_cast<double>(state.iterations()));
}

void BM_PrePaintWalkClean(benchmark::State& state)
{
    Tree tree;
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        Counting scope;
        tree.Walk();
    }
    Report(state, tree, before);
}
BENCHMARK(BM_PrePaintWalkClean);

// Each walk follows one change, which flips between two values so every walk has work to do.
template <typename Change>
void WalkAfterEachChange(benchmark::State& state, Change change)
{
    Tree tree;
    bool flip = false;
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        Counting scope;
        flip = !flip;
        change(tree, flip);
        tree.Walk();
    }
    Report(state, tree, before);
}

void BM_PrePaintWalkOneDirtyLeaf(benchmark::State& state)
{
    WalkAfterEachChange(state, [](Tree& tree, bool flip) { tree.someLeaf->GetFlex().SetWidth(flip ? 12 : 10); });
}
BENCHMARK(BM_PrePaintWalkOneDirtyLeaf);

void BM_PrePaintWalkRootResize(benchmark::State& state)
{
    WalkAfterEachChange(state, [](Tree& tree, bool flip) {
        tree.root->ModifyFrame([flip](Rect& frame) { frame.width = flip ? 1000 : 1280; });
    });
}
BENCHMARK(BM_PrePaintWalkRootResize);

}  // namespace
