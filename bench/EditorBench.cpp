#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/HostSide.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "ui/canvas/Canvas.h"
#include "views/shell/MainPluginWindow.h"

// The editor through the host's editor selector on the product's instance: opening it (the main
// window, BuildUI and the first update) and closing it again, and one whole paint through the
// forwarded paint message at the smallest and the largest editor size, with every view showing a
// stereo signal. Goals: opening under 100 ms; the 720 x 370 paint under 2 ms, an eighth of a 60 Hz
// frame; a 4000 x 3000 window (larger than the editor's limits) painted under 100 ms.
namespace {

constexpr uint32_t kUI = HostProtocol::kUIThread;

HostProtocol::HostInfoBlock Info()
{
    HostProtocol::HostInfoBlock info{};
    info.formatKind = HostProtocol::kFormatVST3;
    return info;
}

struct Instance {
    Instance() : plugin(&Host::HostSide::Callback, &host, "", Info(), 48000.0f, 1, false)
    {
        PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize), kUI,
                              &plugin, nullptr);
    }
    int32_t Editor(uint32_t operation, HostProtocol::EditorBlock block = {})
    {
        block.operation = operation;
        return PluginEntry::Dispatch(
            HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::EditorCommand), kUI, &plugin, &block);
    }
    // A second of a wide stereo signal through the instance, its results handed to the views.
    void Feed()
    {
        constexpr uint32_t kFrames = 512;
        std::vector<float> left(kFrames), right(kFrames);
        float* channels[2] = {left.data(), right.data()};
        for (uint32_t block = 0; block < 94; ++block) {
            for (uint32_t i = 0; i < kFrames; ++i) {
                const double t = static_cast<double>(block * kFrames + i) / 48000.0;
                left[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 220.0 * t));
                right[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 331.0 * t));
            }
            plugin.ProcessBlock(kFrames, reinterpret_cast<uint64_t>(channels), nullptr, 0, nullptr, nullptr, false,
                                false);
            Win::PumpMessages();
            if (plugin.GetCanvas())
                plugin.GetCanvas()->Tick();
        }
    }

    Host::HostSide host;
    Plugin plugin;
};

void BM_OpenAndCloseEditor(benchmark::State& state)
{
    Instance instance;
    // The canvas is made at the first opening and kept: the first one is not what a user waits
    // for every time.
    instance.Editor(0);
    instance.Editor(1);
    for (auto _ : state) {
        if (instance.Editor(0) != 0)
            state.SkipWithError("the editor did not open");
        instance.Editor(1);
        Win::PumpMessages();
    }
}
BENCHMARK(BM_OpenAndCloseEditor)->Unit(benchmark::kMillisecond);

// Args: the editor's size in logical units, the display scale. At scale 2 the editor sits in a
// host window of its own, as pellux-host shows it (the scale goes through the editor's picture
// message, which only a host window answers).
void BM_PaintWholeEditor(benchmark::State& state)
{
    Instance instance;
    const auto scale = static_cast<int32_t>(state.range(2));
    Win::HWND parent = nullptr;
    if (scale != 1) {
        Win::EnsureWindowClass("EditorBenchParent", &Win::DefWindowProcW);
        parent = Win::CreateWindowExW(0, "EditorBenchParent", u"EditorBench", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0,
                                      static_cast<int32_t>(state.range(0)) * scale,
                                      static_cast<int32_t>(state.range(1)) * scale, nullptr,
                                      Win::GetModuleHandleA(nullptr), nullptr);
    }
    HostProtocol::EditorBlock open{};
    open.parentWindow = reinterpret_cast<uintptr_t>(parent);
    if (instance.Editor(0, open) != 0) {
        state.SkipWithError("the editor did not open");
        return;
    }
    HostProtocol::EditorBlock size{};
    size.width = static_cast<int32_t>(state.range(0));
    size.height = static_cast<int32_t>(state.range(1));
    instance.Editor(9, size);
    if (scale != 1) {
        HostProtocol::EditorBlock query{};
        query.operation = HostProtocol::kEditorGetHostWindow;
        PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::EditorCommand), kUI,
                              &instance.plugin, &query);
        const auto window = reinterpret_cast<Win::HWND>(static_cast<uintptr_t>(query.hostWindow));
        const uint32_t picture = Win::RegisterWindowMessageA(UI::MainPluginWindow::kPictureMessageName);
        if (window == nullptr || Win::SendMessageW(window, picture, UI::MainPluginWindow::kPictureScale,
                                                   static_cast<Win::LPARAM>(scale * 100)) != 1) {
            state.SkipWithError("the editor refused the scale");
            instance.Editor(1);
            Win::DestroyWindow(parent);
            return;
        }
    }
    instance.Feed();
    HostProtocol::EditorBlock paint{};
    paint.message = 15;
    for (auto _ : state) {
        instance.Editor(7, paint);
        benchmark::DoNotOptimize(paint.messageResult);
    }
    instance.Editor(1);
    if (parent != nullptr)
        Win::DestroyWindow(parent);
}
BENCHMARK(BM_PaintWholeEditor)
    ->ArgNames({"w", "h", "scale"})
    ->Args({720, 370, 1})
    ->Args({1400, 850, 1})
    ->Args({720, 370, 2})
    ->Args({4000, 3000, 1})
    ->Unit(benchmark::kMillisecond);

// A host that forwards whatever size its window got: each iteration resizes the editor's window
// between a size within the editor's limits and a far larger one and has it painted, as the
// host's window is dragged. The frame keeps to its limits, so the large size costs what the
// largest editor costs. Goal: under 100 ms for the large window's resize and paint.
void BM_ResizeToALargeWindowAndPaint(benchmark::State& state)
{
    Instance instance;
    if (instance.Editor(0) != 0) {
        state.SkipWithError("the editor did not open");
        return;
    }
    instance.Feed();
    HostProtocol::EditorBlock paint{};
    paint.message = 15;
    bool large = false;
    for (auto _ : state) {
        large = !large;
        HostProtocol::EditorBlock size{};
        size.width = large ? static_cast<int32_t>(state.range(0)) : 1000;
        size.height = large ? static_cast<int32_t>(state.range(1)) : 600;
        instance.Editor(9, size);
        Win::PumpMessages();
        instance.Editor(7, paint);
        benchmark::DoNotOptimize(paint.messageResult);
    }
    instance.Editor(1);
}
BENCHMARK(BM_ResizeToALargeWindowAndPaint)->ArgNames({"w", "h"})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

}  // namespace
