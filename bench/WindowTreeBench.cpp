#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/DesignedCanvasBench.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/WindowTree.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/TreeList.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"

// The window tree tool over a designed frame of 2000 windows, ten levels deep (200 chains of ten
// under the root): its rebuild beside the least that rebuild must cost, making and deleting 2000
// plain windows (its row windows) in a frame of the same canvas (goal: within 3x); and the tree
// list's refresh of the same tree fully expanded, with a search that matches the 200 chain heads
// (a tenth of the labels, so every row shows), beside one scroll view layout over 2000 rows
// (goal: within 8x; the refresh suspends the layout, so it lays out a few times, not per row).
namespace {

constexpr int kChains = 200;
constexpr int kDepth = 10;
constexpr int kWindows = kChains * kDepth;

struct DesignedTree : BenchSupport::DesignedCanvas {
    UI::WindowTree* tree = nullptr;

    DesignedTree() : DesignedCanvas("QXTREEBENCH")
    {
        for (int chain = 0; chain < kChains; ++chain) {
            UI::Window* parent = new UI::Window(frame, root, String("Match %1").Arg(chain));
            for (int level = 1; level < kDepth; ++level)
                parent = new UI::Window(frame, parent, String("Window %1-%2").Arg(chain).Arg(level));
        }
        if (UI::DesignAid* const aid = DesignOn()) {
            aid->ShowWindowTree();
            tree = aid->GetWindowTree();
        }
    }
};

void WindowTreeRebuild(benchmark::State& state)
{
    DesignedTree designed;
    if (designed.tree == nullptr || designed.tree->GetTreeList()->GetAllNodes().size() < kWindows) {
        state.SkipWithError("the window tree did not list the designed frame");
        return;
    }
    for (auto _ : state)
        designed.tree->Rebuild();
    state.SetItemsProcessed(state.iterations() * kWindows);
}

void MakeAndDeletePlainWindows(benchmark::State& state)
{
    DesignedTree designed;
    // The tool's frame: the same canvas, outside design mode, as the row windows are.
    UI::Frame* const frame = designed.tree != nullptr ? designed.tree->GetFrame() : designed.frame;
    auto* const parent = new UI::Window(frame, nullptr, "Parent");
    std::vector<UI::Window*> windows;
    windows.reserve(kWindows);
    for (auto _ : state) {
        for (int i = 0; i < kWindows; ++i)
            windows.push_back(new UI::Window(frame, parent, "Row"));
        for (UI::Window* window : windows)
            delete window;
        windows.clear();
    }
    delete parent;
    state.SetItemsProcessed(state.iterations() * kWindows);
}

void TreeListRefresh(benchmark::State& state)
{
    DesignedTree designed;
    if (designed.tree == nullptr) {
        state.SkipWithError("no window tree");
        return;
    }
    UI::TreeList& list = *designed.tree->GetTreeList();
    for (const std::shared_ptr<UI::TreeNode>& node : list.GetAllNodes())
        node->collapsed = false;
    list.SetSearchText("match");
    if (list.GetVisibleNodes().size() < kWindows) {
        state.SkipWithError("not every row shows");
        return;
    }
    for (auto _ : state)
        list.Refresh();
    state.SetItemsProcessed(state.iterations() * kWindows);
}

void ScrollViewLayout(benchmark::State& state)
{
    DesignedTree designed;
    UI::Frame* const frame = designed.tree != nullptr ? designed.tree->GetFrame() : designed.frame;
    auto* const view = new UI::ScrollView(frame, nullptr, "View", UI::ScrollView::kOwnerPlaced);
    view->SetBounds(0, 0, 630, 320);
    view->SuspendLayout();
    for (int i = 0; i < kWindows; ++i) {
        auto* const row = new UI::Window(frame, view, "Row");
        row->SetSize(600, 18);
        view->AddContent(row, UI::Point(0, 18 * i));
    }
    view->SetContentSize(630, 18 * kWindows);
    view->Relayout();
    for (auto _ : state)
        view->UpdateContentLayout();
    delete view;
    state.SetItemsProcessed(state.iterations() * kWindows);
}

BENCHMARK(WindowTreeRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(MakeAndDeletePlainWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(TreeListRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollViewLayout)->Unit(benchmark::kMillisecond);

}  // namespace
