#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "bench/EditorBenchSupport.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "ui/core/FontDescription.h"
#include "ui/meters/IOLevelMeter.h"
#include "ui/meters/IOPanel.h"
#include "ui/meters/IOSlider.h"

// The I/O panel against the 16.7 ms of a 60 Hz frame: a resize (the panel's layout with its scale
// marks rebuilt) and one step of a fader drag (the gain written through the gain parameters, the
// readout updated and the frame repainted). "per frame" is how many of them fit in one frame.
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// The gain element's and the level meter's parameters under "dsp", and the panel bound to them as
// the middle I/O window's layout binds it.
struct Rig {
    BenchSupport::HeadlessEditor editor;
    std::vector<std::unique_ptr<Controller::FloatParamMemory>> gains;
    Controller::BoolParamMemory inputLock{false};
    Controller::BoolParamMemory outputLock{false};
    Controller::EnumParamMemory peakScale{1u, {"dB (linear)", "dB (non-linear)", "BS.1771", "EBU +9", "EBU +18"}};
    Controller::EnumParamMemory lufsScale{1u, {"dB (linear)", "dB (non-linear)", "BS.1771", "EBU +9", "EBU +18"}};
    Controller::KeyValueCodingMap gainIn;
    Controller::KeyValueCodingMap gainOut;
    Controller::KeyValueCodingMap meterIn;
    Controller::KeyValueCodingMap dsp;
    UI::Window* root = nullptr;
    UI::IOPanel* panel = nullptr;

    Rig()
    {
        Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName);
        for (const int id : {0, 1, 2, 10})
            editor.canvas.CreateFont(id, UI::FontDescription("Arial", 10.0f));
        const char* const names[] = {"Locked", "Locked Offset", "Left", "Right"};
        for (Controller::KeyValueCodingMap* side : {&gainIn, &gainOut}) {
            const char* prefix = side == &gainIn ? "Gain Input " : "Gain Output ";
            for (const char* name : names) {
                const bool offset = std::string(name) == "Locked Offset";
                gains.push_back(std::make_unique<Controller::FloatParamMemory>(
                    0.0f, offset ? value_range<float>(-30.0f, 30.0f) : value_range<float>(-144.0f, 10.0f)));
                side->SetValueForKey((std::string(prefix) + name).c_str(),
                                     boost::any(static_cast<Controller::KVCObject*>(gains.back().get())));
            }
        }
        gainIn.SetValueForKey("Input Lock", boost::any(static_cast<Controller::KVCObject*>(&inputLock)));
        gainOut.SetValueForKey("Output Lock", boost::any(static_cast<Controller::KVCObject*>(&outputLock)));
        meterIn.SetValueForKey("Peak/RMS Scale Type", boost::any(static_cast<Controller::KVCObject*>(&peakScale)));
        meterIn.SetValueForKey("LUFS Scale Type", boost::any(static_cast<Controller::KVCObject*>(&lufsScale)));
        dsp.SetValueForKey("Gain Input", boost::any(static_cast<Controller::KeyValueCoding*>(&gainIn)));
        dsp.SetValueForKey("Gain Output", boost::any(static_cast<Controller::KeyValueCoding*>(&gainOut)));
        dsp.SetValueForKey("Level Meter Input", boost::any(static_cast<Controller::KeyValueCoding*>(&meterIn)));
        editor.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));

        root = new UI::Window(&editor.frame, nullptr, "Middle");
        root->SetBounds(0, 0, 400, 600);
        editor.frame.SetRootWindow(root);
        editor.frame.SetPaintEnabled(true);
        panel = new UI::IOPanel(&editor.frame, root, String(""), [] {}, nullptr, 1, nullptr, nullptr);
        panel->SetBounds(100, 0, 211, 461);
        const char* const paths[][2] = {
            {"Gain Input Locked Controller", "dsp.Gain Input.Gain Input Locked"},
            {"Gain Input Locked Offset Controller", "dsp.Gain Input.Gain Input Locked Offset"},
            {"Gain Input Left Controller", "dsp.Gain Input.Gain Input Left"},
            {"Gain Input Right Controller", "dsp.Gain Input.Gain Input Right"},
            {"Gain Output Locked Controller", "dsp.Gain Output.Gain Output Locked"},
            {"Gain Output Locked Offset Controller", "dsp.Gain Output.Gain Output Locked Offset"},
            {"Gain Output Left Controller", "dsp.Gain Output.Gain Output Left"},
            {"Gain Output Right Controller", "dsp.Gain Output.Gain Output Right"},
            {"Input Lock Controller", "dsp.Gain Input.Input Lock"},
            {"Output Lock Controller", "dsp.Gain Output.Output Lock"},
            {"LUFS Scale Type Controller", "dsp.Level Meter Input.LUFS Scale Type"},
            {"Peak/RMS Scale Type Controller", "dsp.Level Meter Input.Peak/RMS Scale Type"},
        };
        for (const auto& [property, path] : paths)
            panel->SetStringProperty(property, String(path));
        panel->GetInputMeter()->SetStringProperty("Peak/RMS Scale Type Controller",
                                                  String("dsp.Level Meter Input.Peak/RMS Scale Type"));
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
    state.counters["gain dB"] = rig.gains[2]->GetValue();
    PerFrame(state);
}
BENCHMARK(IOPanelDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
