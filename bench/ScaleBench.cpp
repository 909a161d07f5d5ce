#include <cmath>

#include <benchmark/benchmark.h>

#include "ui/controls/FreqScale.h"
#include "ui/controls/MagScale.h"

// The spectrum view's axes: 1000 conversions through the scale objects (reading the range from
// their parameters each time, as the view does) beside plain loops of the same formulas with the
// range held in locals.
namespace {

constexpr int kConversions = 1000;
constexpr double kLow = 20.0;
constexpr double kHigh = 20000.0;
constexpr int kWidth = 1000;

double Warp(int type, double f)
{
    switch (type) {
    case 0:
        return f;
    case 1:
        return 1127.01048 * std::log(1.0 + f / 700.0);
    case 2: {
        const double r = f / 600.0;
        return 6.0 * std::log(r + std::sqrt(r * r + 1.0));
    }
    case 3:
        return std::log(f + 100.0);
    case 4:
        return std::log(f + 20.0);
    default:
        return std::log(f);
    }
}

double FrequencyOf(int i)
{
    return kLow + (kHigh - kLow) * i / kConversions;
}

void BM_FreqScaleToPixel(benchmark::State& state)
{
    UI::FreqScale scale("Freq Scale", false);
    scale.step = 1;
    scale.extent = kWidth;
    scale.SetFrequencyLimits(value_range<float>(kLow, kHigh));
    scale.SetRange(kLow, kHigh);
    scale.SetScaleType(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kConversions; ++i)
            sum += scale.FrequencyToPixel(FrequencyOf(i), true).first;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_FreqScaleToPixel)->DenseRange(0, 5)->ArgName("type");

void BM_FreqFormulaToPixel(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    const double last = kWidth - 1;
    for (auto _ : state) {
        const double sLow = Warp(type, kLow);
        const double span = Warp(type, kHigh) - sLow;
        int sum = 0;
        for (int i = 0; i < kConversions; ++i) {
            double x = (Warp(type, FrequencyOf(i)) - sLow) / span * (last + 0.9998) - 0.4999;
            x = x < 0 ? 0 : (x > last ? last : x);
            sum += static_cast<int>(x + 0.5);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_FreqFormulaToPixel)->DenseRange(0, 5)->ArgName("type");

void BM_MagScaleToPixel(benchmark::State& state)
{
    UI::MagScale scale("Mag Scale");
    scale.pixelCount = 400;
    scale.SetRange(-120.0f, 0.0f);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kConversions; ++i)
            sum += scale.AmplitudeToPixel(1.0 / (1 + i), true);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_MagScaleToPixel);

void BM_MagFormulaToPixel(benchmark::State& state)
{
    const double lo = -120.0;
    const double hi = 0.0;
    const double last = 399;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kConversions; ++i) {
            const double amplitude = 1.0 / (1 + i);
            const double db = amplitude < 1e-20 ? -400.0 : 8.685889638065037 * std::log(amplitude);
            double y = (last + 0.4999) - (db - lo) / (hi - lo) * (last + 0.9998);
            y = y < 0 ? 0 : (y > last ? last : y);
            sum += y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_MagFormulaToPixel);

}  // namespace
