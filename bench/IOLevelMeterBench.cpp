/*
 * Times a level meter and a small readout text on a headless editor, painting into an offscreen
 * context. Rig publishes in-memory parameters as a key-value tree, then builds a panel and a meter
 * whose string properties name paths in that tree, so the publishing comes before the binding. The
 * tick benchmark feeds the meter prebuilt results in a cycle and takes its counter baselines after
 * a warm-up. The resize benchmark changes the bounds without painting, and the text benchmark
 * borrows just the frame and a font from the rig.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "bench/CountedAllocations.h"
#include "bench/EditorBenchSupport.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/meter/LevelResults.h"
#include "ui/core/FontDescription.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/meters/GlyphText.h"
#include "views/meters/IOLevelMeter.h"
#include "views/meters/IOReadoutPanel.h"

// The I/O level meter per UI tick (a new result, UpdateLevels, Paint) for 2 and 8 channels in the
// peak and the integrated loudness displays, its strips rendered for a new size, and one glyph
// text's paint from a strip and from font cells. "strip renders" counts the strip renders of the
// measured ticks: none, since no size, colour, scale or target changes there.
namespace {

using DSP::Meter::Level::ChannelLevels;
using DSP::Meter::Level::LevelResult;

// The level element's settings under dsp.Level Meter Input, and the meter bound to them.
struct Rig {
    BenchSupport::HeadlessEditor editor;
    Controller::BoolParamMemory enable{true};
    Controller::BoolParamMemory showPeakHold{true};
    Controller::EnumParamMemory readoutType{1u, {"Max Peak", "Current"}};
    Controller::EnumParamMemory scale{0u, {"dB (linear)", "dB (non-linear)", "BS.1771", "EBU +9", "EBU +18"}};
    Controller::EnumParamMemory targetType{0u, {"Absolute", "Relative"}};
    Controller::EnumParamMemory displayType{1u, value_range<unsigned int>(0, 9)};
    Controller::FloatParamMemory peakTarget{-6.0f, {-60.0f, 0.0f}};
    Controller::FloatParamMemory loudnessTarget{-23.0f, {-60.0f, 0.0f}};
    Controller::KeyValueCodingMap input;
    Controller::KeyValueCodingMap dsp;
    UI::IOReadoutPanel* panel = nullptr;
    UI::IOLevelMeter* meter = nullptr;

    Rig(DSP::ChannelConfig config, int32_t width, uint32_t display)
    {
        Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName);
        editor.canvas.CreateFont(0, UI::FontDescription("Arial", 11.0f));
        // These keys are the last part of the paths bound below, so a key renamed here must be
        // renamed there too.
        const std::pair<const char*, Controller::KVCObject*> published[] = {{"Enable", &enable},
                                                                            {"Show Peak Hold", &showPeakHold},
                                                                            {"Readout Type", &readoutType},
                                                                            {"Scale", &scale},
                                                                            {"LUFS Target Type", &targetType},
                                                                            {"Display Type", &displayType},
                                                                            {"Peak Target", &peakTarget},
                                                                            {"Loudness Target", &loudnessTarget}};
        // The array's element type has turned each address into a KVCObject*, and boost::any keeps
        // exactly that type. Storing &peakTarget directly would record a FloatParamMemory*, which
        // an any_cast to the base pointer does not match.
        for (const auto& [name, param] : published)
            input.SetValueForKey(name, boost::any(param));
        // The cast fixes the type held in the any as the KeyValueCoding interface pointer, not a
        // pointer to the concrete map. The two maps nest, giving paths such as "dsp.Level Meter
        // Input.Peak Target".
        dsp.SetValueForKey("Level Meter Input", boost::any(static_cast<Controller::KeyValueCoding*>(&input)));
        editor.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
        // Built before the meter, whose constructor takes the panel's pointer.
        panel = new UI::IOReadoutPanel(&editor.frame, nullptr, "I/O Readout Panel", 0,
                                       {true, true, true, true, true, true, true, true, false, false, false, false});
        meter = new UI::IOLevelMeter(&editor.frame, nullptr, "Input IOLevelMeter", config, nullptr, nullptr, panel,
                                     {-96.0f, 0.0f}, 0);
        meter->SetBounds(0, 0, width, 112);
        // Property name on the left, parameter key on the right. Both scale properties share the
        // one "Scale" parameter, so a change to it concerns the peak and the loudness scale alike.
        const char* const bound[][2] = {{"Enable Controller", "Enable"},
                                        {"Show Peak Hold Controller", "Show Peak Hold"},
                                        {"Readout Type Controller", "Readout Type"},
                                        {"Peak/RMS Scale Type Controller", "Scale"},
                                        {"LUFS Scale Type Controller", "Scale"},
                                        {"LUFS Target Type Controller", "LUFS Target Type"},
                                        {"Peak Target Controller", "Peak Target"},
                                        {"Loudness Target Controller", "Loudness Target"},
                                        {"Display Type", "Display Type"}};
        for (const auto& [property, parameter] : bound)
            meter->SetStringProperty(property, String("dsp.Level Meter Input.") + parameter);
        meter->OnLayoutLoaded();
        // Set after the paths are given and the layout hook has run, so a display other than the
        // initial 1 arrives as a change of value on a finished meter.
        displayType.SetValue(display);
    }
    // The body runs before the members are destroyed, so the meter and panel go while the editor
    // and the parameters still exist. The meter goes first because it was given the panel.
    ~Rig()
    {
        delete meter;
        delete panel;
    }
};

// Results whose levels wander, so that bars and readouts change from tick to tick.
std::vector<std::unique_ptr<LevelResult>> Results(uint32_t channels)
{
    std::vector<std::unique_ptr<LevelResult>> results;
    for (uint32_t k = 0; k < 16; ++k) {
        auto result = std::make_unique<LevelResult>();
        for (uint32_t c = 0; c < channels; ++c) {
            ChannelLevels& r = result->records[c];
            // Stays within 0.05 to 0.35. Each channel runs three results ahead of the one before:
            // channel 1 at k = 0 has sin(2.1), about 0.33, which channel 0 reaches at k = 3.
            const float level = 0.2f + 0.15f * std::sin(0.7f * static_cast<float>(k + 3 * c));
            r.peak = r.heldPeak = r.largestPeak = level;
            r.rms = r.heldRMS = 0.7f * level;
            r.integrated = r.shortTerm = r.momentary = 0.5f * level;
            r.rangeLow = -30.0f;
            // Cycles through -20, -19 and -18, so the range's upper end moves as well while its
            // lower end stays put.
            r.rangeHigh = -20.0f + static_cast<float>(k % 3);
            r.targetGain = 1.0f;
        }
        results.push_back(std::move(result));
    }
    return results;
}

void IOLevelMeterTick(benchmark::State& state)
{
    const auto channels = static_cast<uint32_t>(state.range(0));
    const auto display = static_cast<uint32_t>(state.range(1));
    // Any count other than 2 takes the second configuration and width, so a new channel argument
    // needs its own choice here.
    Rig rig(channels == 2 ? 1 : 20, channels == 2 ? 25 : 60, display);
    UI::OffscreenMemoryDrawContext dc("Meter");
    dc.Resize(UI::Size(rig.meter->GetWidth(), rig.meter->GetHeight()), 1.0f);
    // Owns the results for the whole run; the batch holds a raw pointer to one of them at a time.
    const std::vector<std::unique_ptr<LevelResult>> results = Results(channels);
    UI::IOLevelMeter::Batch batch(1);
    uint32_t tick = 0;
    // Sixteen passes show each result once, so the measured loop starts again at result 0 with the
    // meter already painted.
    for (int warm = 0; warm < 16; ++warm) {
        batch[0] = results[tick++ % results.size()].get();
        rig.meter->OnNewResults(batch, UI::MeterResultTag{});
        rig.meter->UpdateLevels();
        rig.meter->Paint(dc);
    }
    // Baseline after the warm-up; subtracting it leaves the renders of the measured ticks.
    const uint32_t renders = rig.meter->GetStripRenderCount();
    allocations = 0;
    for (auto _ : state) {
        Counting counted;
        batch[0] = results[tick++ % results.size()].get();
        rig.meter->OnNewResults(batch, UI::MeterResultTag{});
        rig.meter->UpdateLevels();
        rig.meter->Paint(dc);
        benchmark::ClobberMemory();
    }
    // A total, not an average, so a single stray render shows as 1 however many iterations ran.
    state.counters["strip renders"] = static_cast<double>(rig.meter->GetStripRenderCount() - renders);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations.load()), benchmark::Counter::kAvgIterations);
}
// Four runs: both channel counts, each with display types 1 and 7.
BENCHMARK(IOLevelMeterTick)
    ->ArgNames({"channels", "display"})
    ->ArgsProduct({{2, 8}, {1, 7}})
    ->Unit(benchmark::kMicrosecond);

// A new height each time: mapping, zones and every strip rendered again.
void IOLevelMeterResize(benchmark::State& state)
{
    const auto channels = static_cast<uint32_t>(state.range(0));
    Rig rig(channels == 2 ? 1 : 20, channels == 2 ? 25 : 60, 3);
    // Matches the height Rig sets, so the first pass already changes it, to 300, and the passes
    // then alternate. Starting from another value could make the first SetBounds a repeat of the
    // current size.
    int32_t height = 112;
    for (auto _ : state) {
        height = height == 112 ? 300 : 112;
        rig.meter->SetBounds(0, 0, rig.meter->GetWidth(), height);
        benchmark::ClobberMemory();
    }
    // Averaged per iteration, unlike the tick benchmark's total, because every pass here changes
    // the size.
    state.counters["strip renders"] =
        benchmark::Counter(static_cast<double>(rig.meter->GetStripRenderCount()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(IOLevelMeterResize)->ArgName("channels")->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond);

void GlyphTextPaint(benchmark::State& state)
{
    // 0 paints from the panel's strip, 1 from cells of the canvas font 0 that Rig created.
    const bool font = state.range(0) != 0;
    Rig rig(1, 25, 1);
    std::unique_ptr<UI::GlyphText> text;
    if (font)
        text = std::make_unique<UI::GlyphText>(&rig.editor.frame, nullptr, "Readout", nullptr, std::vector<UI::Rect>{},
                                               std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFF0000u}, 0,
                                               rig.editor.canvas.GetFont(0));
    else
        text = std::make_unique<UI::IOPanelGlyphText>(&rig.editor.frame, nullptr, "Readout",
                                                      std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFF0000u},
                                                      UI::IOPanelGlyphText::kSmall, nullptr);
    // The height is the text's own, read before the call, so each variant keeps its natural height
    // at the same width of 29.
    text->SetBounds(0, 0, 29, text->GetHeight());
    text->SetText("-12.5");
    UI::OffscreenMemoryDrawContext dc("Readout");
    dc.Resize(UI::Size(29, text->GetHeight()), 1.0f);
    // One paint ahead of the count keeps first-paint work out of the figures. The text does not
    // change in the loop, so repeat paints are what is timed.
    text->Paint(dc);
    allocations = 0;
    for (auto _ : state) {
        Counting counted;
        text->Paint(dc);
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations.load()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(GlyphTextPaint)->ArgName("font")->Arg(0)->Arg(1);

}  // namespace
