#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/SteppedClock.h"
#include "controller/ParamTypes.h"
#include "flex/PropertyTypeRegistry.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/ProductEditor.h"
#include "ui/canvas/Canvas.h"
#include "ui/styled/EditorTypes.h"
#include "ui/core/HostWindow.h"
#include "views/meters/ThresholdMeter.h"
#include "views/shell/DSPFrame.h"

// Opening the product's editor: the component main window's construction plus BuildUI and the first paint on the
// product's instance, at the smallest and the largest editor size (the stored size the base
// applies at the first Update), and one Update of the open editor with its module page and without
// the I/O area.
namespace {

constexpr uint32_t kParentStyle = Win::WS_POPUP | Win::WS_VISIBLE;

Win::HWND MakeParent()
{
    Win::EnsureWindowClass("QxMainBenchWindow", &Win::DefWindowProcW);
    return Win::CreateWindowExW(0, "QxMainBenchWindow", u"", kParentStyle, 0, 0, 1600, 1000, nullptr,
                                Win::GetModuleHandleA(nullptr), nullptr);
}

void StoreSize(MainTest::ProductEditorPlugin& plugin, float width, float height)
{
    auto* root = plugin.GetContext()->GetRootMap();
    Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(root, String("Global UI.PluginWidth"))
        ->SetValue(width);
    Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(root, String("Global UI.PluginHeight"))
        ->SetValue(height);
}

void BM_OpenEditor(benchmark::State& state)
{
    Bench::SteppedClock clock(1000);
    Win::ScopedTickClock installed(clock);
    MainTest::ProductEditorPlugin plugin;
    const auto width = static_cast<float>(state.range(0));
    const auto height = static_cast<float>(state.range(1));
    Win::HWND parent = MakeParent();
    // The registrations the product runs before it builds an editor.
    UI::RegisterEditorTypes();
    Brisvel::RegisterFlexTypes();
    UI::RegisterMeterTypes();
    for (auto _ : state) {
        StoreSize(plugin, width, height);
        auto canvas = std::make_shared<UI::Canvas>("UI/Layouts");
        MainTest::TestMainWindow window(canvas, parent, &plugin, nullptr, MainTest::TestMainWindow::ProductOptions());
        plugin.host = window.GetHostWindow();
        window.BuildUI();
        window.Update();
        // The first picture: the plug-in lets the frame paint once the screens are built.
        window.GetDSPFrame()->SetPaintEnabled(true);
        window.GetHostWindow()->RequestUpdate();
        Win::PumpMessages();
        benchmark::DoNotOptimize(window.GetModuleView().get());
        state.PauseTiming();
        plugin.host = nullptr;
        state.ResumeTiming();
    }
    Win::DestroyWindow(parent);
    Win::PumpMessages();
}
BENCHMARK(BM_OpenEditor)->Args({720, 370})->Args({1400, 850})->Unit(benchmark::kMillisecond);

void BM_UpdateWithModuleView(benchmark::State& state)
{
    Bench::SteppedClock clock(1000);
    Win::ScopedTickClock installed(clock);
    MainTest::ProductEditorPlugin plugin;
    Win::HWND parent = MakeParent();
    {
        auto canvas = std::make_shared<UI::Canvas>("UI/Layouts");
        MainTest::TestMainWindow window(canvas, parent, &plugin, nullptr, MainTest::TestMainWindow::ProductOptions());
        plugin.host = window.GetHostWindow();
        window.BuildUI();
        window.Update();
        for (auto _ : state)
            window.Update();
        plugin.host = nullptr;
    }
    Win::DestroyWindow(parent);
    Win::PumpMessages();
}
BENCHMARK(BM_UpdateWithModuleView);

}  // namespace
