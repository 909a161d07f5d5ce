/*
 * Times the refresh of a property editor against building the controls such a refresh would
 * otherwise need. Both benchmarks construct the same fixture, which makes the windows, opens the
 * editor through the design aid and selects the windows, all before the timed loop starts. One
 * loop then calls the editor's selection handler directly, the other creates and deletes controls.
 * Each counts a property row as one item, so their times per item compare directly.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/DesignedCanvasBench.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PropertyEditor.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"

// The property editor showing a new selection of three windows that share 60 properties (both
// columns refreshed from the pool of rows made once), beside what a refresh without the pool
// would cost at least: making and deleting the controls of 60 rows (goal: within 0.5x).
namespace {

constexpr unsigned kProperties = 60;
constexpr int kWindows = 3;

struct DesignedEditor : BenchSupport::DesignedCanvas {
    UI::PropertyEditor* editor = nullptr;
    std::vector<UI::Window*> windows;

    DesignedEditor() : DesignedCanvas("QXPROPERTYBENCH")
    {
        for (int i = 0; i < kWindows; ++i) {
            auto* const window = new UI::Window(frame, root, String("Window %1").Arg(i));
            // Starts at the window's own property count, so only the shortfall is added: with 12
            // already there, p runs from 12 to 59 and adds 48. The names depend on p alone and so
            // match across the windows, while the values differ: p = 20 gives 20, 21 and 22.
            for (unsigned p = static_cast<unsigned>(window->PropertyCount()); p < kProperties; ++p)
                window->AddIntProperty(String("Extra %1").Arg(p, 10, 2), "Int", static_cast<int>(p) + i);
            windows.push_back(window);
        }
        // Without a design aid the editor stays null, which both benchmarks check for.
        if (UI::DesignAid* const aid = DesignOn()) {
            aid->ShowPropertyEditor();
            editor = aid->GetPropertyEditor();
        }
        Design().ClearSelection(true);
        for (UI::Window* window : windows)
            Design().AddToSelection(window->GetDesignInterface(), true);
        Design().NotifySelectionChanged();
    }
};

void PropertyEditorSelectionChanged(benchmark::State& state)
{
    DesignedEditor designed;
    // Checked before the loop because the item count below assumes exactly 60 rows, and a null
    // editor could not be called.
    if (designed.editor == nullptr || designed.editor->GetRowNames().size() != kProperties) {
        state.SkipWithError("the editor does not show the 60 common properties");
        return;
    }
    for (auto _ : state)
        designed.editor->OnSelectionChanged();
    state.SetItemsProcessed(state.iterations() * kProperties);
}

// The eleven controls of each row, made in the editor's frame under a scroll view and deleted.
void MakeAndDeleteRowControls(benchmark::State& state)
{
    DesignedEditor designed;
    // Falls back to the fixture's own frame, so this measurement also runs without an editor.
    UI::Frame* const frame = designed.editor != nullptr ? designed.editor->GetFrame() : designed.frame;
    auto* const view = new UI::ScrollView(frame, nullptr, "View", UI::ScrollView::kOwnerPlaced);
    std::vector<UI::Window*> controls;
    for (auto _ : state) {
        for (unsigned row = 0; row < kProperties; ++row) {
            controls.push_back(new UI::SimpleEdit(frame, view, "Label"));
            controls.push_back(new UI::SimpleEdit(frame, view, "Edit"));
            controls.push_back(new UI::ComboBox(frame, view, "ComboBox"));
            controls.push_back(new UI::SimplePushButton(frame, view, "Clear", String("X")));
            controls.push_back(new UI::ComboBox(frame, view, "Variable"));
            controls.push_back(new UI::PushButton(frame, view, "Swatch"));
            controls.push_back(new UI::SimplePushButton(frame, view, "KVC", String(">")));
            controls.push_back(new UI::SimplePushButton(frame, view, "Reporter", String("$")));
            controls.push_back(new UI::SimplePushButton(frame, view, "Browse", String("...")));
            controls.push_back(new UI::SimpleEdit(frame, view, "Live Edit"));
            controls.push_back(new UI::ComboBox(frame, view, "Live ComboBox"));
        }
        // Deletion is part of the timed pass: 60 rows of 11 make 660 controls.
        for (UI::Window* control : controls)
            delete control;
        // Drops the dangling pointers, which the next pass would otherwise delete again; the
        // vector keeps its capacity, so later passes do not reallocate.
        controls.clear();
    }
    delete view;
    state.SetItemsProcessed(state.iterations() * kProperties);
}

BENCHMARK(PropertyEditorSelectionChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(MakeAndDeleteRowControls)->Unit(benchmark::kMillisecond);

}  // namespace
