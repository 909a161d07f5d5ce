#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <fftw3.h>

#include "QxBase/Util/FFTPool.h"
#include "bench/BenchElementHost.h"
#include "bench/BenchSignals.h"
#include "controller/Trackable.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "dsp/spectrum/FrameAnalysis.h"
#include "dsp/spectrum/Spectrum.h"

namespace {

using DSP::Meter::SpectrumMeter::AnalysisSettings;
using DSP::Meter::SpectrumMeter::Spectrum;
using DSP::Meter::SpectrumMeter::SpectrumMeterResult;

// The analyser's defaults: Linear, 4096 samples, 50 % overlap, Hann, "1 sec", at 48 kHz. One hop
// of 2048 frames is four blocks of 512 frames and needs one transform; every benchmark here runs
// one hop per iteration, so a block costs a quarter of the time shown.
constexpr uint32_t kWindow = 4096;
constexpr unsigned kOrder = 12;
constexpr unsigned kBlock = 512;
constexpr unsigned kBlocksPerHop = 2048 / kBlock;

// The pool's setups plan with these flags; the reference uses the same.
constexpr unsigned kForwardFlags = FFTW_ESTIMATE | FFTW_NO_BUFFERING | FFTW_PRESERVE_INPUT;

AnalysisSettings DefaultSettings()
{
    AnalysisSettings settings;
    settings.windowLength = kWindow;
    return settings;
}

// The reference: the bare real transform the analyser needs for one hop.
void BM_BareTransformPerHop(benchmark::State& state)
{
    float* signal = fftwf_alloc_real(kWindow);
    fftwf_complex* spectrum = fftwf_alloc_complex(kWindow / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(kWindow, signal, spectrum, kForwardFlags);
    const std::vector<float> noise = Bench::Noise(kWindow, 3);
    std::memcpy(signal, noise.data(), kWindow * sizeof(float));
    for (auto _ : state) {
        fftwf_execute_dft_r2c(plan, signal, spectrum);
        benchmark::DoNotOptimize(spectrum);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(spectrum);
    fftwf_free(signal);
}
BENCHMARK(BM_BareTransformPerHop);

// One frame's analysis alone: window, offsets, transform, bins and averaging.
void BM_FrameAnalysisPerHop(benchmark::State& state)
{
    Util::FFTPool pool("Bench");
    pool.Prepare(kOrder);
    const AnalysisSettings settings = DefaultSettings();
    Spectrum::Analysis analysis;
    DSP::Meter::SpectrumMeter::ReserveAnalysis(analysis, settings.sampleRate);
    DSP::Meter::SpectrumMeter::ConfigureAnalysis(analysis, settings);
    const std::vector<float> noise = Bench::Noise(kWindow, 3);
    DSP::Meter::SpectrumMeter::DitherCounters dither;
    for (auto _ : state) {
        std::memcpy(analysis.m_frame.data() + analysis.m_fillPosition, noise.data(),
                    (kWindow - analysis.m_fillPosition) * sizeof(float));
        DSP::Meter::SpectrumMeter::AnalyseFrame(analysis, settings, pool.Get(kOrder), pool.GetWorkBuffer(), dither);
        benchmark::DoNotOptimize(analysis.m_values.data());
    }
}
BENCHMARK(BM_FrameAnalysisPerHop);

// The analyser as the host runs it: stereo blocks of 512 frames with a subscriber, whose results
// the UI side takes every 100 ms (about every 9 blocks), as the plug-in's timer does.
void BM_AnalyserPerHop(benchmark::State& state)
{
    Bench::BenchHost host;
    Spectrum::Options options;
    options.m_elementName = String("Spectrum");
    Spectrum element(&host, 48000.0f, 1, options);
    element.AddUse(Spectrum::kMid);
    Trackable tracker;
    size_t delivered = 0;
    element.GetResultDelegate().GetResultsSignal().Connect(
        tracker,
        [&delivered](boost::any*, const std::vector<SpectrumMeterResult*>& batch) { delivered += batch.size(); });
    auto sentry = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&element.GetResultDelegate());
    element.DrainCommands();
    std::vector<float> left = Bench::Noise(kBlock * kBlocksPerHop, 1), right = Bench::Noise(kBlock * kBlocksPerHop, 2);
    unsigned blocks = 0;
    for (auto _ : state) {
        for (unsigned b = 0; b < kBlocksPerHop; ++b) {
            float* channels[] = {left.data() + b * kBlock, right.data() + b * kBlock};
            element.Process(kBlock, channels);
            if (++blocks % 9 == 0)
                element.DrainCommands();
        }
    }
    state.counters["results"] = static_cast<double>(delivered);
}
BENCHMARK(BM_AnalyserPerHop);

}  // namespace
