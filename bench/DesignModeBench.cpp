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
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"

// UI::Design::UpdateDesignModeState when nothing changed, as every canvas tick runs it for every
// frame: once with design mode on (every step of the decision runs) and once with the developer's
// switch off (the first step decides). Beside each, the reference: a plain inline read of the same
// flags from the same objects, in the decision's order, which is the least the decision can cost.
namespace {

// Design mode off, then the host window and the canvas gone.
void TearDown(std::unique_ptr<UI::Canvas>& canvas, std::unique_ptr<UI::Native::HostWindow>& host)
{
    canvas->SetDesignMode(false);
    GetDesign(*host->GetFrame()).UpdateDesignModeState();
    host->Close();
    host.reset();
    canvas.reset();
    Win::PumpMessages();
}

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
    ~Designed() { TearDown(canvas, host); }
    UI::Design& Design() { return GetDesign(*host->GetFrame()); }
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

// The mouse editing and the overlay on a 1440 x 740 frame with 50 selected windows and 20 guides.
// The overlay's paint sits beside the frame's own paint of the same window tree (goal: at most
// as long); one drag step with snapping over the guides beside the same step without (goal: at
// most 1.5 times as long).
struct Edited {
    std::unique_ptr<UI::Canvas> canvas = std::make_unique<UI::Canvas>("QXDESIGNBENCH");
    std::unique_ptr<UI::Native::HostWindow> host{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Bench", nullptr, nullptr)};
    UI::Frame* frame = nullptr;

    Edited()
    {
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        settings.SetBool(UI::Design::kRuntimeDesignEnableValue, true);
        host->OpenAt(nullptr, nullptr, "Bench", UI::Rect(0, 1439, 0, 739), true, UI::Native::HostWindowOptions(),
                     false);
        frame = host->GetFrame();
        canvas->SetMainFrame(frame);
        canvas->InstallDefaultFonts();
        auto* const root = new UI::Window(frame, nullptr, "Root");
        frame->SetRootWindow(root);
        root->SetBounds(0, 0, 1440, 740);
        frame->SetPaintEnabled(true);
        Design().ReadRuntimeDesignSwitches();
        canvas->SetDesignMode(true);
        Design().UpdateDesignModeState();
        settings.DeleteValue(UI::Design::kRuntimeDesignEnableValue);
        for (int i = 0; i < 50; ++i) {
            auto* const window = new UI::Window(frame, root, "w");
            window->SetBounds(20 + (i % 10) * 140, 20 + (i / 10) * 140, 100, 80);
            Design().AddToSelection(window->GetDesignInterface(), true);
        }
        for (int i = 0; i < 20; ++i)
            Design().AddGuide(i % 2, 37 + i * 35, i < 2);
        // A Ctrl+press on the first window: it is dragged alone and shows its alignment marks.
        Win::SetKeyDown(Win::VK_CONTROL, true);
        Design().OnMouseEvent(UI::Frame::kLeftDown, UI::Point(60, 60));
        Win::SetKeyDown(Win::VK_CONTROL, false);
    }
    ~Edited()
    {
        Design().OnMouseEvent(UI::Frame::kLeftUp, UI::Point(60, 60));
        TearDown(canvas, host);
    }
    UI::Design& Design() { return GetDesign(*host->GetFrame()); }
    bool Ready() { return Design().IsDesignOn() && Design().GetDesignAid() != nullptr && Design().IsDragging(); }
};

void DesignOverlayPaint(benchmark::State& state)
{
    Edited edited;
    if (!edited.Ready()) {
        state.SkipWithError("design mode did not start its drag");
        return;
    }
    UI::DrawContext& dc = *edited.frame->GetDrawContext();
    for (auto _ : state) {
        dc.SetClipRect(edited.frame->GetRect());
        dc.SetOrigin(UI::Point(0, 0));
        edited.Design().PaintOverlay(dc);
        benchmark::ClobberMemory();
    }
}

void FramePaintOfTheSameTree(benchmark::State& state)
{
    Edited edited;
    if (!edited.Ready()) {
        state.SkipWithError("design mode did not start its drag");
        return;
    }
    // The frame's own pass without the overlay on top.
    edited.Design().SetDesignExcluded(true);
    edited.Design().UpdateDesignModeState();
    for (auto _ : state) {
        edited.frame->InvalidateRect(nullptr, edited.frame->GetRect(), false);
        edited.frame->Paint(false);
        benchmark::ClobberMemory();
    }
}

void DragStep(benchmark::State& state, bool snapping)
{
    Edited edited;
    if (!edited.Ready()) {
        state.SkipWithError("design mode did not start its drag");
        return;
    }
    edited.Design().GetDesignAid()->GetSnapToGuidesParam().SetValue(snapping);
    int32_t step = 0;
    for (auto _ : state) {
        step = (step + 7) % 200;
        edited.Design().ApplyDrag(UI::Point(step, step / 2), false);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(DesignOverlayPaint);
BENCHMARK(FramePaintOfTheSameTree);
BENCHMARK_CAPTURE(DragStep, Snapping, true);
BENCHMARK_CAPTURE(DragStep, NoSnapping, false);

}  // namespace
