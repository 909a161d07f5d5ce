#include <benchmark/benchmark.h>

#include <memory>

#include "QxBase/Util/ConfigFile.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"

// UI::Design::UpdateDesignModeState when nothing changed, as every canvas tick runs it for every
// frame: once with design mode on (every step of the decision runs) and once with the developer's
// switch off (the first step decides). Beside each, the reference: a plain inline read of the same
// flags from the same objects, in the decision's order, which is the least the decision can cost.
namespace {

// The frame of a shown host window, design mode switched on or left off.
struct Designed {
    std::unique_ptr<UI::Canvas> canvas = std::make_unique<UI::Canvas>("UI/Layouts");
    std::unique_ptr<UI::Native::HostWindow> host{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Bench", nullptr, nullptr)};

    explicit Designed(bool enable)
    {
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        settings.SetBool(UI::Design::kRuntimeDesignEnableValue, enable);
        host->OpenAt(nullptr, nullptr, "Bench", UI::Rect(0, 399, 0, 299), true, UI::Native::HostWindowOptions(), false);
        Design().ReadRuntimeDesignSwitches();
        canvas->SetDesignMode(true);
        Design().UpdateDesignModeState();
        settings.DeleteValue(UI::Design::kRuntimeDesignEnableValue);
    }
    ~Designed()
    {
        canvas->SetDesignMode(false);
        Design().UpdateDesignModeState();
        host->Close();
        host.reset();
        canvas.reset();
        Win::PumpMessages();
    }
    UI::Design& Design() { return host->GetFrame()->GetDesign(); }
};

// The same flags read from the same objects, inline, in the decision's order.
bool PlainRead(const UI::Design& design, const UI::Frame& frame)
{
    if (design.IsPreventRuntimeDesign() || design.IsRuntimeDesignDisabled() || design.IsDesignExcluded())
        return false;
    const UI::Canvas* const canvas = frame.GetCanvas();
    const UI::Native::HostWindow* const host = frame.GetHostWindow();
    return canvas->IsDesignMode() && canvas->IsDesignAllowed() && host != nullptr &&
           frame.GetNativeHandle() != nullptr && (host->IsVisible() || !host->OwnsNativeWindow());
}

void DesignModeUnchanged(benchmark::State& state, bool enable)
{
    Designed designed(enable);
    UI::Design& design = designed.Design();
    if (design.IsDesignOn() != enable) {
        state.SkipWithError("design mode did not switch as set up");
        return;
    }
    for (auto _ : state) {
        design.UpdateDesignModeState();
        benchmark::DoNotOptimize(design.IsDesignOn());
    }
}

void PlainFlagsRead(benchmark::State& state, bool enable)
{
    Designed designed(enable);
    const UI::Design& design = designed.Design();
    const UI::Frame* const frame = designed.host->GetFrame();
    for (auto _ : state) {
        // Read afresh each time, as the tick reads them: nothing may be kept from the last pass.
        benchmark::ClobberMemory();
        const bool on = PlainRead(design, *frame);
        benchmark::DoNotOptimize(on == design.IsDesignOn());
    }
}

BENCHMARK_CAPTURE(DesignModeUnchanged, On, true);
BENCHMARK_CAPTURE(PlainFlagsRead, On, true);
BENCHMARK_CAPTURE(DesignModeUnchanged, Disabled, false);
BENCHMARK_CAPTURE(PlainFlagsRead, Disabled, false);

}  // namespace
