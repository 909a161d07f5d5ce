#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/BenchElementHost.h"
#include "bench/BenchSignals.h"
#include "bench/LinkwitzRileyBands.h"
#include "dsp/crossover/BandCascade.h"
#include "dsp/crossover/CrossOver.h"
#include "dsp/crossover/CrossOverDesign.h"
#include "dsp/imager/Imager.h"
#include "dsp/imager/ImagerCrossoverWrapper.h"

// Block cost of the crossover wrapper as the module runs it: four Analog bands, an imager per
// band, stereo 48 kHz, 512 frames. Beside it its parts (the crossover alone, its band filters
// alone in the four-lane and the two-lane pass, four imagers alone), a plain scalar kernel doing
// the same split, width and sum, and the same split, width and sum as one hand-vectorised loop:
// the floor the wrapper is measured against. The "rtf" counter is the real-time factor (seconds
// of audio per second).
namespace {

using DSP::CrossOver::CrossOver;
using DSP::Imager::Imager;

constexpr float kRate = 48000.0f;
constexpr unsigned kChannels = 2;
constexpr unsigned kBands = 4;
constexpr float kWidthPercent = 50.0f;

void SetRealTimeFactor(benchmark::State& state, unsigned frames)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
    state.counters["rtf"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frames / kRate, benchmark::Counter::kIsRate);
}

// `mode` the imagers' stereoizer mode (its stereoizer stays off): 0 Haas, the imager's own
// default, or 1 Velvet, the module's.
std::unique_ptr<DSP::CrossoverElementWrapper> MakeWrapper(DSP::ElementHost* host, unsigned mode)
{
    auto wrapper = DSP::Imager::MakeImagerCrossoverWrapper(host, kRate, 1, kBands);
    for (unsigned b = 0; b < kBands; ++b) {
        wrapper->SetFloatParamValue(
            DSP::kDSPSide, wrapper->GetParamIndex(String("Band %1 Band 1 Width Percent").Arg(b)), kWidthPercent);
        wrapper->SetEnumParamValue(DSP::kDSPSide, wrapper->GetParamIndex(String("Band %1 Sterioze Mode").Arg(b)), mode);
    }
    return wrapper;
}

void WrapperBlock(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    Bench::BenchHost host;
    host.SetInitializing(true);
    auto wrapper = MakeWrapper(&host, static_cast<unsigned>(state.range(1)));
    wrapper->ReserveBlockMemory();
    host.SetInitializing(false);
    std::vector<float> left = Bench::Tones(frames, 0.0);
    std::vector<float> right = Bench::Tones(frames, 1.0);
    float* channels[] = {left.data(), right.data()};
    for (auto _ : state) {
        wrapper->Process(frames, channels);
        benchmark::DoNotOptimize(left[0]);
    }
    SetRealTimeFactor(state, frames);
}

void CrossoverAlone(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    Bench::BenchHost host;
    host.SetInitializing(true);
    DSP::CrossOver::CrossOverSettings settings;
    CrossOver crossover(&host, kRate, 1, settings);
    crossover.ReserveBlockMemory();
    host.SetInitializing(false);
    std::vector<float> left = Bench::Tones(frames, 0.0);
    std::vector<float> right = Bench::Tones(frames, 1.0);
    float* channels[] = {left.data(), right.data()};
    for (auto _ : state) {
        crossover.Process(frames, channels);
        benchmark::DoNotOptimize(crossover.GetOutputBusBuffers()[0][0]);
    }
    SetRealTimeFactor(state, frames);
}

// The crossover's four Analog bands at the wrapper's cut-offs.
DSP::CrossOver::AnalogDesign WrapperDesign()
{
    DSP::CrossOver::AnalogDesign design;
    DSP::CrossOver::CrossOverValues values;
    values.cutoffs = {140.0f, 2000.0f, 10000.0f};
    DSP::CrossOver::DesignAnalogBands(values, kRate, design);
    return design;
}

// The crossover's band filters alone, as the Analog type runs them for four bands: the four-lane
// pass where the processor has it (range 1), and the two-lane pass (range 0).
void BandFilters(benchmark::State& state)
{
    using DSP::CrossOver::BandCascade;
    const auto frames = static_cast<unsigned>(state.range(0));
    const bool wide = state.range(1) != 0;
    if (wide && !BandCascade::HasWideLanes()) {
        state.SkipWithError("no four-lane double vectors with fused multiply-add here");
        return;
    }
    const DSP::CrossOver::AnalogDesign design = WrapperDesign();
    std::vector<std::unique_ptr<BandCascade>> bands;
    std::vector<std::vector<float>> out(kBands * kChannels, std::vector<float>(frames));
    std::vector<std::array<float*, kChannels>> outPointers(kBands);
    BandCascade::Job jobs[kBands];
    for (unsigned b = 0; b < kBands; ++b) {
        bands.push_back(std::make_unique<BandCascade>(kChannels));
        bands[b]->SetPair(0, design.bands[b].data(), false);
        if (design.bands[b].count > 12)
            bands[b]->SetPair(1, design.bands[b].data() + 12, false);
        for (unsigned c = 0; c < kChannels; ++c)
            outPointers[b][c] = out[b * kChannels + c].data();
        jobs[b] = {bands[b].get(), outPointers[b].data(), design.appliedGains[b], b == 1 || b == 2};
    }
    std::vector<float> left = Bench::Tones(frames, 0.0);
    std::vector<float> right = Bench::Tones(frames, 1.0);
    const float* sources[] = {left.data(), right.data()};
    uint8_t counter = 0;
    for (auto _ : state) {
        counter = BandCascade::ProcessBandSet(frames, sources, jobs, kBands, 1e-10f, counter, wide);
        benchmark::DoNotOptimize(out[0][0]);
    }
    SetRealTimeFactor(state, frames);
}

void FourImagersAlone(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    Bench::BenchHost host;
    host.SetInitializing(true);
    std::vector<std::unique_ptr<Imager>> imagers;
    for (unsigned b = 0; b < kBands; ++b) {
        imagers.push_back(std::make_unique<Imager>(&host, kRate, 1, false, 1));
        imagers.back()->SetFloatParamValue(DSP::kDSPSide, imagers.back()->GetParamIndex("Band 1 Width Percent"),
                                           kWidthPercent);
        imagers.back()->ReserveBlockMemory();
    }
    host.SetInitializing(false);
    std::vector<float> left = Bench::Tones(frames, 0.0);
    std::vector<float> right = Bench::Tones(frames, 1.0);
    float* channels[] = {left.data(), right.data()};
    for (auto _ : state) {
        for (auto& imager : imagers)
            imager->ProcessBand(0, frames, channels);
        benchmark::DoNotOptimize(left[0]);
    }
    SetRealTimeFactor(state, frames);
}

// The reference: the same four parallel Linkwitz-Riley bands, a mid/side width per band and the
// sum, with plain loops over whole blocks that the compiler is free to schedule.
void PlainSplitWidthSum(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    const double cutoffs[] = {140.0, 2000.0, 10000.0};
    auto bands = Bench::FourLinkwitzRileyBands<Bench::Biquad>(kChannels, cutoffs);
    std::vector<float> left = Bench::Tones(frames, 0.0);
    std::vector<float> right = Bench::Tones(frames, 1.0);
    std::vector<float> outLeft(frames), outRight(frames);
    std::vector<float> work[kChannels] = {std::vector<float>(frames), std::vector<float>(frames)};
    const float side = 1.0f + kWidthPercent / 100.0f;
    for (auto _ : state) {
        std::fill(outLeft.begin(), outLeft.end(), 0.0f);
        std::fill(outRight.begin(), outRight.end(), 0.0f);
        for (unsigned b = 0; b < kBands; ++b) {
            for (unsigned c = 0; c < kChannels; ++c) {
                const std::vector<float>& in = c == 0 ? left : right;
                std::vector<Bench::Biquad>& sections = bands[c][b];
                for (unsigned t = 0; t < frames; ++t) {
                    double v = in[t];
                    for (Bench::Biquad& s : sections)
                        v = s.Run(v);
                    work[c][t] = static_cast<float>(v);
                }
            }
            for (unsigned i = 0; i < frames; ++i) {
                const float l = work[0][i];
                const float r = work[1][i];
                const float mid = 0.5f * (l + r);
                const float sideValue = 0.5f * (l - r) * side;
                outLeft[i] += mid + sideValue;
                outRight[i] += mid - sideValue;
            }
        }
        benchmark::DoNotOptimize(outLeft[0]);
        benchmark::DoNotOptimize(outRight[0]);
    }
    SetRealTimeFactor(state, frames);
}

// The floor: the crossover's four Analog bands (its own taps and gains) and a width per band,
// summed, in one loop over the block. Per sample the eight band filters of both channels run as
// two four-lane double vectors (bands 0 and 3, bands 1 and 2), the second pair of the middle
// bands on the second vector; the width and the sum stay in registers.
// Vector 0 holds bands 0 and 3 (two sections), vector 1 bands 1 and 2 (four sections); per
// section the taps b0 b1 b2 a1 a2 of four lanes (a band's two channel lanes alike), and the
// states s1 and s2 of the four lanes.
struct HandVectorisedBands {
    alignas(32) double taps[6][5][4]{};
    alignas(32) double state[6][2][4]{};
    alignas(32) double gains[2][4]{};
};

// Two vectors of lanes L R L R (two bands each): mid and side per band, the width, summed back
// to L and R at sample t.
__attribute__((target("avx2"), always_inline)) inline void WidenAndSum(__m128 first, __m128 second, float width,
                                                                       unsigned t, float* outLeft, float* outRight)
{
    const __m128 w = _mm_set1_ps(width);
    const __m128 half = _mm_set1_ps(0.5f);
    __m128 sum = _mm_setzero_ps();
    for (const __m128 band : {first, second}) {
        const __m128 swapped = _mm_shuffle_ps(band, band, _MM_SHUFFLE(2, 3, 0, 1));
        const __m128 mid = _mm_add_ps(band, swapped);
        const __m128 side = _mm_mul_ps(_mm_sub_ps(band, swapped), w);
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_add_ps(mid, side), half));
    }
    sum = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
    outLeft[t] = _mm_cvtss_f32(sum);
    outRight[t] = _mm_cvtss_f32(_mm_shuffle_ps(sum, sum, _MM_SHUFFLE(1, 1, 1, 1)));
}

__attribute__((target("avx2,fma"))) void HandVectorisedBlock(HandVectorisedBands& bands, float width, uint8_t counter,
                                                             unsigned frames, const float* inLeft, const float* inRight,
                                                             float* outLeft, float* outRight)
{
    const __m256d plus = _mm256_set1_pd(1e-10);
    const __m256d minus = _mm256_set1_pd(-1e-10);
    const __m256d gains[2] = {_mm256_load_pd(bands.gains[0]), _mm256_load_pd(bands.gains[1])};
    __m256d s1[6], s2[6];
    for (int k = 0; k < 6; ++k) {
        s1[k] = _mm256_load_pd(bands.state[k][0]);
        s2[k] = _mm256_load_pd(bands.state[k][1]);
    }
    for (unsigned t = 0; t < frames; ++t) {
        const __m256d x = _mm256_cvtps_pd(_mm_setr_ps(inLeft[t], inRight[t], inLeft[t], inRight[t]));
        const __m256d offset = ((counter + t) & 0x80) != 0 ? minus : plus;
        __m256d v[2] = {x, x};
        for (int k = 0; k < 6; ++k) {
            const int q = k < 2 ? 0 : 1;
            const double* c = &bands.taps[k][0][0];
            const __m256d y = _mm256_fmadd_pd(_mm256_load_pd(c), v[q], s1[k]);
            s1[k] = _mm256_fnmadd_pd(_mm256_load_pd(c + 12), y, _mm256_fmadd_pd(_mm256_load_pd(c + 4), v[q], s2[k]));
            s2[k] = _mm256_fnmadd_pd(_mm256_load_pd(c + 16), y, _mm256_mul_pd(_mm256_load_pd(c + 8), v[q]));
            v[q] = y;
            if (k == 1 || k == 3)
                v[q] = _mm256_mul_pd(_mm256_add_pd(v[q], offset), gains[q]);
        }
        WidenAndSum(_mm256_cvtpd_ps(v[0]), _mm256_cvtpd_ps(v[1]), width, t, outLeft, outRight);
    }
    for (int k = 0; k < 6; ++k) {
        _mm256_store_pd(bands.state[k][0], s1[k]);
        _mm256_store_pd(bands.state[k][1], s2[k]);
    }
}

// GCC 12's eight-lane headers build their "undefined" vectors from themselves, which its own
// uninitialised-use warnings report wherever they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The same with eight-lane vectors where the processor has them: the first pair of all four
// bands in one vector, the second pair of the middle bands in a four-lane one.
__attribute__((target("avx512f,avx512vl,avx2,fma"))) void HandVectorisedBlock8(HandVectorisedBands& bands, float width,
                                                                               uint8_t counter, unsigned frames,
                                                                               const float* inLeft,
                                                                               const float* inRight, float* outLeft,
                                                                               float* outRight)
{
    alignas(64) double lanes[8];
    const auto join = [&lanes](const double* low, const double* high) {
        std::copy_n(low, 4, lanes);
        std::copy_n(high, 4, lanes + 4);
    };
    __m512d taps[2][5], s1[2], s2[2];
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < 5; ++j) {
            join(bands.taps[k][j], bands.taps[k + 2][j]);
            taps[k][j] = _mm512_load_pd(lanes);
        }
        join(bands.state[k][0], bands.state[k + 2][0]);
        s1[k] = _mm512_load_pd(lanes);
        join(bands.state[k][1], bands.state[k + 2][1]);
        s2[k] = _mm512_load_pd(lanes);
    }
    join(bands.gains[0], bands.gains[1]);
    const __m512d gain = _mm512_load_pd(lanes);
    __m256d t1[2], t2[2];
    for (int k = 0; k < 2; ++k) {
        t1[k] = _mm256_load_pd(bands.state[k + 4][0]);
        t2[k] = _mm256_load_pd(bands.state[k + 4][1]);
    }
    const __m512d plus = _mm512_set1_pd(1e-10);
    const __m512d minus = _mm512_set1_pd(-1e-10);
    for (unsigned t = 0; t < frames; ++t) {
        const __m512d x =
            _mm512_broadcast_f64x4(_mm256_cvtps_pd(_mm_setr_ps(inLeft[t], inRight[t], inLeft[t], inRight[t])));
        __m512d v = x;
        for (int k = 0; k < 2; ++k) {
            const __m512d y = _mm512_fmadd_pd(taps[k][0], v, s1[k]);
            s1[k] = _mm512_fnmadd_pd(taps[k][3], y, _mm512_fmadd_pd(taps[k][1], v, s2[k]));
            s2[k] = _mm512_fnmadd_pd(taps[k][4], y, _mm512_mul_pd(taps[k][2], v));
            v = y;
        }
        v = _mm512_mul_pd(_mm512_add_pd(v, ((counter + t) & 0x80) != 0 ? minus : plus), gain);
        __m256d u = _mm512_extractf64x4_pd(v, 1);
        for (int k = 0; k < 2; ++k) {
            const double* c = &bands.taps[k + 4][0][0];
            const __m256d y = _mm256_fmadd_pd(_mm256_load_pd(c), u, t1[k]);
            t1[k] = _mm256_fnmadd_pd(_mm256_load_pd(c + 12), y, _mm256_fmadd_pd(_mm256_load_pd(c + 4), u, t2[k]));
            t2[k] = _mm256_fnmadd_pd(_mm256_load_pd(c + 16), y, _mm256_mul_pd(_mm256_load_pd(c + 8), u));
            u = y;
        }
        WidenAndSum(_mm256_cvtpd_ps(_mm512_castpd512_pd256(v)), _mm256_cvtpd_ps(u), width, t, outLeft, outRight);
    }
    for (int k = 0; k < 2; ++k) {
        _mm512_store_pd(lanes, s1[k]);
        std::copy_n(lanes, 4, bands.state[k][0]);
        std::copy_n(lanes + 4, 4, bands.state[k + 2][0]);
        _mm512_store_pd(lanes, s2[k]);
        std::copy_n(lanes, 4, bands.state[k][1]);
        std::copy_n(lanes + 4, 4, bands.state[k + 2][1]);
        _mm256_store_pd(bands.state[k + 4][0], t1[k]);
        _mm256_store_pd(bands.state[k + 4][1], t2[k]);
    }
}

#pragma GCC diagnostic pop

// Range 1: the lanes per vector, 4 or 8.
void HandVectorisedSplitWidthSum(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    const bool eight = state.range(1) == 8;
    __builtin_cpu_init();
    if (!DSP::CrossOver::BandCascade::HasWideLanes() ||
        (eight && !(__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")))) {
        state.SkipWithError("no such vectors with fused multiply-add here");
        return;
    }
    const DSP::CrossOver::AnalogDesign design = WrapperDesign();
    const unsigned lanesBand[2][2] = {{0, 3}, {1, 2}};
    HandVectorisedBands bands;
    for (int k = 0; k < 6; ++k) {
        const int q = k < 2 ? 0 : 1;
        const int section = q == 0 ? k : k - 2;
        for (int lane = 0; lane < 4; ++lane) {
            const unsigned band = lanesBand[q][lane / 2];
            const double* t = design.bands[band].data() + 6 * section;
            const double tap[5] = {t[0], t[1], t[2], t[4], t[5]};
            for (int j = 0; j < 5; ++j)
                bands.taps[k][j][lane] = tap[j];
            bands.gains[q][lane] = design.appliedGains[band];
        }
    }
    std::vector<float> left = Bench::Tones(frames, 0.0);
    std::vector<float> right = Bench::Tones(frames, 1.0);
    std::vector<float> outLeft(frames), outRight(frames);
    const float width = 1.0f + kWidthPercent / 100.0f;
    uint8_t counter = 0;
    for (auto _ : state) {
        if (eight)
            HandVectorisedBlock8(bands, width, counter, frames, left.data(), right.data(), outLeft.data(),
                                 outRight.data());
        else
            HandVectorisedBlock(bands, width, counter, frames, left.data(), right.data(), outLeft.data(),
                                outRight.data());
        counter = static_cast<uint8_t>(counter + frames);
        benchmark::DoNotOptimize(outLeft[0]);
        benchmark::DoNotOptimize(outRight[0]);
    }
    SetRealTimeFactor(state, frames);
}

BENCHMARK(WrapperBlock)->Args({512, 0})->Args({512, 1})->ArgNames({"frames", "velvet"});
BENCHMARK(CrossoverAlone)->Arg(512)->ArgName("frames");
BENCHMARK(BandFilters)->Args({512, 1})->Args({512, 0})->ArgNames({"frames", "wide"});
BENCHMARK(FourImagersAlone)->Arg(512)->ArgName("frames");
BENCHMARK(PlainSplitWidthSum)->Arg(512)->ArgName("frames");
BENCHMARK(HandVectorisedSplitWidthSum)->Args({512, 4})->Args({512, 8})->ArgNames({"frames", "lanes"});

}  // namespace
