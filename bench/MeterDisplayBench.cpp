#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/CountedAllocations.h"
#include "bench/EditorBenchSupport.h"
#include "controller/ParamTypes.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/PhaseMeterResults.h"
#include "dsp/spectrum/SpectrumMeterResult.h"
#include "tests/support/NamedMeterStream.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/meters/ThresholdMeter.h"
#include "views/spectrum/SpectrumUI.h"

// One display frame of the layout meters, against the 16.7 ms of a 60 Hz frame: the spectrum
// display taking a result and painting it, at widths 200, 720 and 1400 and display scales 1 and
// 2, for the Linear type with 4097 bins and for 1/3-octave bands; and the threshold meter sorting
// a batch of 16 results (level, gain change and readout of both channels) and painting. The
// "allocs" counter is per frame once the first frame has sized everything.
namespace {

using DSP::Meter::SingleValueResult;
using DSP::Meter::SpectrumMeter::SpectrumMeterResult;

// A spectrum with a few peaks over a sloping floor, different each frame.
void FillSpectrum(SpectrumMeterResult& result, uint32_t bands, uint32_t frame)
{
    result.uBands = bands;
    result.uFFTSize = 8192;
    for (auto* array : {&result.fMidResults, &result.fSideResults, &result.fLeftResults, &result.fRightResults})
        array->resize(4097);
    for (uint32_t k = 0; k < 4097; ++k) {
        const float floor = 1e-4f / (1.0f + 0.01f * static_cast<float>(k));
        const bool peak = (k + frame) % 97 < 3;
        result.fMidResults[k] = peak ? 0.3f : floor * (1.0f + 0.2f * std::sin(0.1f * static_cast<float>(k + frame)));
    }
}

void SpectrumFrame(benchmark::State& state)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const auto scale = static_cast<float>(state.range(1));
    const bool bands = state.range(2) != 0;
    BenchSupport::HeadlessEditor editor;
    Controller::EnumParamMemory type(bands ? 1u : 0u, value_range<unsigned int>(0, 3));
    UI::SpectrumUI::Setup setup;
    setup.typeController = &type;
    UI::SpectrumUI display(&editor.frame, nullptr, "Spectrum", setup, 44100.0f);
    display.SetBounds(0, 0, width, 150);
    UI::OffscreenMemoryDrawContext dc("Spectrum");
    dc.Resize(UI::Size(width, 150), scale);
    std::vector<SpectrumMeterResult> results(8);
    for (uint32_t i = 0; i < results.size(); ++i)
        FillSpectrum(results[i], bands ? 32u : 4097u, i * 13);
    std::vector<SpectrumMeterResult*> batch(1);
    uint32_t frame = 0;
    batch[0] = &results[0];
    display.OnNewResults(batch, UI::MeterResultTag{});
    display.Paint(dc);
    allocations = 0;
    for (auto _ : state) {
        Counting counted;
        batch[0] = &results[frame++ % results.size()];
        display.OnNewResults(batch, UI::MeterResultTag{});
        display.Paint(dc);
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations.load()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(SpectrumFrame)
    ->ArgNames({"width", "scale", "third_octave"})
    ->ArgsProduct({{200, 720, 1400}, {1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A stream that names the results it delivers, as the meter sorts them by their stream.
class Stream final : public DSP::Meter::MeterResultProvider<SingleValueResult> {
public:
    explicit Stream(const char* name) : holder(name) {}
    void Subscribe() override {}
    void Unsubscribe() override {}
    String GetName() const override { return holder.GetName(); }
    int GetChannelConfig() const override { return 1; }
    float GetSampleRate() const override { return 48000.0f; }
    uint32_t GetResultInterval() const override { return 1; }
    TestSupport::NamedMeterStream holder;
};

void ThresholdMeterFrame(benchmark::State& state)
{
    BenchSupport::HeadlessEditor editor;
    Stream level("Level"), gain("Gain"), readout("Readout");
    UI::ThresholdMeter meter(&editor.frame, nullptr, "Gate Meter", &level, &gain, &readout, false);
    UI::OffscreenMemoryDrawContext dc("Meter");
    dc.Resize(UI::Size(meter.GetWidth(), meter.GetHeight()), 1.0f);
    std::vector<SingleValueResult> results(16);
    std::vector<SingleValueResult*> batch;
    for (size_t i = 0; i < results.size(); ++i) {
        Stream& stream = i < 8 ? level : i < 14 ? gain : readout;
        results[i].source = &stream.holder;
        results[i].hasChannel = i < 14;
        results[i].channelIndex = static_cast<uint32_t>(i % 2);
        batch.push_back(&results[i]);
    }
    uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < results.size(); ++i)
            results[i].value = 0.05f + 0.9f * static_cast<float>((frame * 7 + i * 3) % 100) / 100.0f;
        meter.ProcessResults(batch);
        meter.Paint(dc);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ThresholdMeterFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
