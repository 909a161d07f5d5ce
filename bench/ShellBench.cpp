#include <benchmark/benchmark.h>

#include <yoga/Yoga.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "bench/SteppedClock.h"
#include "flex/Flex.h"
#include "flex/FlexWindow.h"
#include "flex/Pane.h"
#include "flex/PropertyTypeRegistry.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/ScriptedEditorPlugin.h"
#include "ui/canvas/Canvas.h"
#include "ui/styled/EditorTypes.h"
#include "ui/controls/ResizeButton.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Window.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/EmbeddedView.h"
#include "views/shell/FlexMainPluginWindow.h"
#include "views/shell/PluginShell.h"

// The editor's main window on the headless window system: its tick hook per canvas tick, with the
// clock moved by less than the update interval (no Update) and by more (the flex window's Update,
// which finds nothing pending); a layout pass of the shell holding two embedded classic windows at
// the smallest and the largest editor size; and one step of a resize drag (the host resizes at
// once: frame, flex layout, overlay move, parameter store). The references beside them: a bare
// hook that reads the clock and compares, which is the least a tick can do, and Yoga's own layout
// of the same node tree, which the view framework's pass wraps.
namespace {

class Swatch : public UI::Window {
public:
    Swatch(UI::Frame* frame, UI::Window* parent, const String& name) : UI::Window(frame, parent, name)
    {
        SetBounds(0, 0, 100, 100);
    }
};

struct Editor {
    Bench::SteppedClock clock{1000};
    Win::ScopedTickClock installed{clock};
    std::shared_ptr<UI::Canvas> canvas = std::make_shared<UI::Canvas>("UI/Layouts");
    TestSupport::ScriptedEditorPlugin plugin;
    std::unique_ptr<Brisvel::MainPluginWindow> window;
    std::shared_ptr<Brisvel::PluginShell> shell;

    // The host's parent window: the editor's host window is a child without borders inside it.
    Win::HWND parent = nullptr;

    Editor()
    {
        Win::EnsureWindowClass("QxShellBenchParent", &Win::DefWindowProcW);
        parent = Win::CreateWindowExW(0, "QxShellBenchParent", u"", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0, 1600, 1000,
                                      nullptr, Win::GetModuleHandleA(nullptr), nullptr);
        // The registrations the product runs before it builds an editor.
        UI::RegisterEditorTypes();
        Brisvel::RegisterFlexTypes();
        window = std::make_unique<Brisvel::MainPluginWindow>(canvas, parent, 0, 0, &plugin, nullptr);
        plugin.host = window->GetHostWindow();
        shell = std::make_shared<Brisvel::PluginShell>(Brisvel::View::Rect{0.0f, 0.0f, 720.0f, 370.0f});
        shell->Setup();
        window->GetFlexWindow()->SetRootView(shell);
        auto left = Quendle::MakeView<Swatch>(*canvas, String(""));
        left->GetFlex().SetWidth(230.0f);
        auto right = Quendle::MakeView<Swatch>(*canvas, String(""));
        right->GetFlex().SetFlexGrow(1.0f);
        shell->GetMainPane()->InsertChild(left);
        shell->GetMainPane()->InsertChild(right);
        window->Update();
        shell->Layout();
        Win::PumpMessages();
    }
    ~Editor()
    {
        shell.reset();
        window.reset();
        Win::DestroyWindow(parent);
        Win::PumpMessages();
    }
};

void BM_MainWindowTick(benchmark::State& state)
{
    Editor editor;
    const auto step = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        editor.clock.Advance(step);
        editor.canvas->preTickHook();
    }
}
// 10 ms: no Update; 40 ms: Update on every tick.
BENCHMARK(BM_MainWindowTick)->Arg(10)->Arg(40);

void BM_BareTickHookReference(benchmark::State& state)
{
    Bench::SteppedClock clock{1000};
    const Win::ScopedTickClock installed{clock};
    uint32_t last = 0;
    uint64_t updates = 0;
    const std::function<void()> hook = [&last, &updates] {
        const uint32_t now = Win::GetTickCount();
        if (!Win::TickWithin(last, now, 33)) {
            last = now;
            ++updates;
        }
    };
    const auto step = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        clock.Advance(step);
        hook();
    }
    benchmark::DoNotOptimize(updates);
}
BENCHMARK(BM_BareTickHookReference)->Arg(10)->Arg(40);

// Two sizes a pixel apart, so that every pass computes the tree again.
void BM_ShellLayout(benchmark::State& state)
{
    Editor editor;
    const auto width = static_cast<float>(state.range(0));
    const auto height = static_cast<float>(state.range(1));
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        editor.shell->ModifyFrame([&](Brisvel::View::Rect& frame) {
            frame.width = width - (odd ? 1.0f : 0.0f);
            frame.height = height;
        });
        editor.shell->Layout();
    }
}
BENCHMARK(BM_ShellLayout)->Args({720, 370})->Args({1400, 850});

void BM_ShellYogaReference(benchmark::State& state)
{
    Editor editor;
    const auto width = static_cast<float>(state.range(0));
    const auto height = static_cast<float>(state.range(1));
    const YGNodeRef root = editor.shell->GetYogaNode();
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        YGNodeCalculateLayout(root, width - (odd ? 1.0f : 0.0f), height, YGDirectionLTR);
    }
}
BENCHMARK(BM_ShellYogaReference)->Args({720, 370})->Args({1400, 850});

// One pixel out and back: the host resizes the frame inside the request, the layout follows, the
// handle moves to the new corner and the size is stored. It must stay well under a 16.7 ms frame.
void BM_ResizeDragStep(benchmark::State& state)
{
    Editor editor;
    Brisvel::MainPluginWindow& window = *editor.window;
    Signal<UI::Point>& drag = window.GetResizeIndicator()->GetDragSignal();
    bool out = false;
    for (auto _ : state) {
        out = !out;
        drag.Emit(UI::Point(out ? 1 : -1, out ? 1 : -1));
        editor.shell->Layout();
    }
    state.counters["width"] = window.GetEditorSize().width;
}
BENCHMARK(BM_ResizeDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
