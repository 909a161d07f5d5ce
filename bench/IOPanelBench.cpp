#include <benchmark/benchmark.h>

#include <boost/any.hpp>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "bench/EditorBenchSupport.h"
#include "controller/KeyValueCoding.h"
#include "tests/support/IOPanelParams.h"
#include "ui/core/FontDescription.h"
#include "views/meters/IOLevelMeter.h"
#include "views/meters/IOPanel.h"
#include "views/meters/IOSlider.h"

// The I/O panel against the 16.7 ms of a 60 Hz frame: a resize (the panel's layout with its scale
// marks rebuilt) and one step of a fader drag (the gain written through the gain parameters, the
// readout updated and the frame repainted). "per frame" is how many of them fit in one frame.
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// The gain elements' and the level meter's parameters under "dsp", and the panel bound to them
// as the middle I/O window's layout binds it.
struct Rig {
    BenchSupport::HeadlessEditor editor;
    TestSupport::LevelParams levels;
    TestSupport::GainParams gains{levels.dsp};
    UI::Window* root = nullptr;
    UI::IOPanel* panel = nullptr;

    Rig()
    {
        Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName);
        for (const int id : {0, 1, 2, 10})
            editor.canvas.CreateFont(id, UI::FontDescription("Arial", 10.0f));
        editor.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&levels.dsp)));

        root = new UI::Window(&editor.frame, nullptr, "Middle");
        root->SetBounds(0, 0, 400, 600);
        editor.frame.SetRootWindow(root);
        editor.frame.SetPaintEnabled(true);
        panel = new UI::IOPanel(&editor.frame, root, String(""), [] {}, nullptr, 1, nullptr, nullptr);
        panel->SetBounds(100, 0, 211, 461);
        TestSupport::BindMeter(*panel->GetInputMeter());
        TestSupport::BindPanel(*panel);
        panel->OnLayoutLoaded();
        editor.frame.Paint(true);
    }
};

void PerFrame(benchmark::State& state)
{
    state.counters["per frame"] = benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void IOPanelResize(benchmark::State& state)
{
    Rig rig;
    int32_t height = 461;
    for (auto _ : state) {
        height = height == 461 ? 520 : 461;
        rig.panel->SetBounds(100, 0, 211, height);
        benchmark::DoNotOptimize(rig.panel->GetScaleMarks().size());
    }
    state.counters["marks"] = static_cast<double>(rig.panel->GetScaleMarks().size());
    PerFrame(state);
}
BENCHMARK(IOPanelResize)->Unit(benchmark::kMicrosecond);

void IOPanelDragStep(benchmark::State& state)
{
    Rig rig;
    UI::IOSlider* slider = rig.panel->GetSlider(0);
    rig.panel->BeginGainGesture(0);
    const int32_t bottom = slider->GetHeight() - 1 - 21;
    int32_t step = 0;
    for (auto _ : state) {
        // A pixel up or down each step, as a slow drag moves.
        step = step == 0 ? 1 : 0;
        slider->MoveToPoint(UI::Point(5, bottom - 100 - step));
        rig.editor.frame.Paint(true);
    }
    rig.panel->EndGainGesture(0);
    state.counters["gain dB"] = rig.gains.inLeft.GetValue();
    PerFrame(state);
}
BENCHMARK(IOPanelDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
