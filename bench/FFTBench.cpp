/*
 * Pairs each library routine with a plain counterpart over the same generated input, so that the
 * two times can be read against each other. The transforms run at orders 8 to 14, which is 256 to
 * 16384 points. Each benchmark builds its buffers, and any pool or plan it needs, ahead of the
 * timed loop and reports throughput in points or elements.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <fftw3.h>

#include "QxBase/Util/FFTPool.h"
#include "QxBase/Util/VectorFunctions.h"

namespace {

// The pool's setups plan with these flags; the direct runs use the same, so the difference is
// only what the pool and the stand-in add (slot lookup, alignment choice, the inverse's input
// copy and its 1/N scaling).
constexpr unsigned kForwardFlags = FFTW_ESTIMATE | FFTW_NO_BUFFERING | FFTW_PRESERVE_INPUT;
// DESTROY_INPUT lets the inverse overwrite the spectrum it is given, so a spectrum needed again
// has to be kept elsewhere. FFTW's complex-to-real transforms do this by default; the flag states
// it openly.
constexpr unsigned kInverseFlags = FFTW_ESTIMATE | FFTW_NO_BUFFERING | FFTW_DESTROY_INPUT;

// Deterministic, so both sides of a pair see identical values. The 0.2 offset keeps the mean, and
// with it the zero-frequency bin, away from zero.
std::vector<float> Signal(size_t count)
{
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = std::sin(0.37f * static_cast<float>(i)) + 0.2f;
    return values;
}

void SetCounters(benchmark::State& state, int length)
{
    state.SetItemsProcessed(state.iterations() * length);
    state.counters["points"] = length;
}

void BM_PoolForward(benchmark::State& state)
{
    const auto order = static_cast<unsigned>(state.range(0));
    Util::FFTPool pool("Bench");
    pool.Prepare(order);
    const int length = 1 << order;
    auto signal = Signal(static_cast<size_t>(length));
    // A real transform of N points yields N/2 + 1 complex bins, which is N + 2 floats: order 8
    // gives 256 points, 129 bins and 258 floats.
    std::vector<float> spectrum(static_cast<size_t>(length) + 2);
    for (auto _ : state) {
        // As a processing block would: look the setup and the buffer up, then transform.
        const Util::FFTPool::Setup* setup = pool.Get(order);
        setup->ForwardToCCS(signal.data(), spectrum.data(), pool.GetWorkBuffer());
        benchmark::DoNotOptimize(spectrum.data());
    }
    SetCounters(state, length);
}
BENCHMARK(BM_PoolForward)->DenseRange(8, 14);

void BM_FFTWForward(benchmark::State& state)
{
    const int length = 1 << state.range(0);
    float* signal = fftwf_alloc_real(static_cast<size_t>(length));
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<size_t>(length / 2 + 1));
    // With FFTW_ESTIMATE, planning leaves the arrays untouched. A measuring flag would overwrite
    // them, which is harmless as long as the fill stays after the plan.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(length, signal, spectrum, kForwardFlags);
    const auto values = Signal(static_cast<size_t>(length));
    std::memcpy(signal, values.data(), values.size() * sizeof(float));
    for (auto _ : state) {
        // The new-array form needs arrays aligned like those the plan was made with; here they are
        // the same ones.
        fftwf_execute_dft_r2c(plan, signal, spectrum);
        benchmark::DoNotOptimize(spectrum);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(spectrum);
    fftwf_free(signal);
    SetCounters(state, length);
}
BENCHMARK(BM_FFTWForward)->DenseRange(8, 14);

void BM_PoolInverse(benchmark::State& state)
{
    const auto order = static_cast<unsigned>(state.range(0));
    Util::FFTPool pool("Bench");
    pool.Prepare(order);
    const int length = 1 << order;
    auto signal = Signal(static_cast<size_t>(length));
    std::vector<float> spectrum(static_cast<size_t>(length) + 2), back(static_cast<size_t>(length));
    // One forward run supplies a genuine spectrum. The loop never refills it, so every iteration
    // depends on the pool's inverse leaving its input intact.
    pool.Get(order)->ForwardToCCS(signal.data(), spectrum.data(), pool.GetWorkBuffer());
    for (auto _ : state) {
        const Util::FFTPool::Setup* setup = pool.Get(order);
        setup->InverseFromCCS(spectrum.data(), back.data(), pool.GetWorkBuffer());
        benchmark::DoNotOptimize(back.data());
    }
    SetCounters(state, length);
}
BENCHMARK(BM_PoolInverse)->DenseRange(8, 14);

// The least a caller of FFTW must do to keep its spectrum: copy it, then transform the copy.
// Unscaled, unlike the pool's inverse.
void BM_FFTWInverse(benchmark::State& state)
{
    const int length = 1 << state.range(0);
    const int bins = length / 2 + 1;
    float* back = fftwf_alloc_real(static_cast<size_t>(length));
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<size_t>(bins));
    fftwf_complex* copy = fftwf_alloc_complex(static_cast<size_t>(bins));
    // Both plans exist before the signal goes into back, which serves first as the forward input
    // and then as the inverse's output.
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(length, back, spectrum, kForwardFlags);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(length, copy, back, kInverseFlags);
    const auto values = Signal(static_cast<size_t>(length));
    std::memcpy(back, values.data(), values.size() * sizeof(float));
    fftwf_execute(forward);
    for (auto _ : state) {
        // Has to be inside the loop: the previous inverse may have overwritten copy, while
        // spectrum stays good for the next round.
        std::memcpy(copy, spectrum, static_cast<size_t>(bins) * sizeof(fftwf_complex));
        fftwf_execute_dft_c2r(inverse, copy, back);
        benchmark::DoNotOptimize(back);
    }
    fftwf_destroy_plan(inverse);
    fftwf_destroy_plan(forward);
    fftwf_free(copy);
    fftwf_free(spectrum);
    fftwf_free(back);
    SetCounters(state, length);
}
BENCHMARK(BM_FFTWInverse)->DenseRange(8, 14);

void BM_ComplexMagnitudes(benchmark::State& state)
{
    const auto count = static_cast<unsigned>(state.range(0));
    // Interleaved pairs, real part at 2i and imaginary part at 2i + 1, hence twice count floats.
    // The sizes 513 and 4097 are the bin counts of 1024- and 8192-point real transforms.
    const auto input = Signal(2 * count);
    std::vector<float> output(count);
    for (auto _ : state) {
        ComplexMagnitudes(count, input.data(), output.data());
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ComplexMagnitudes)->Arg(513)->Arg(4097);

void BM_ScalarMagnitudes(benchmark::State& state)
{
    const auto count = static_cast<unsigned>(state.range(0));
    const auto input = Signal(2 * count);
    std::vector<float> output(count);
    for (auto _ : state) {
        for (unsigned i = 0; i < count; ++i) {
            const float re = input[2 * i];
            const float im = input[2 * i + 1];
            output[i] = std::sqrt(re * re + im * im);
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ScalarMagnitudes)->Arg(513)->Arg(4097);

void BM_NormL2(benchmark::State& state)
{
    const auto count = static_cast<unsigned>(state.range(0));
    const auto data = Signal(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(NormL2(count, data.data()));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NormL2)->Arg(512)->Arg(4096);

void BM_ScalarNormL2(benchmark::State& state)
{
    const auto count = static_cast<unsigned>(state.range(0));
    const auto data = Signal(count);
    for (auto _ : state) {
        float sum = 0.0f;
        for (unsigned i = 0; i < count; ++i)
            sum += data[i] * data[i];
        // The root is consumed here; otherwise the compiler could drop the whole sum as unused.
        benchmark::DoNotOptimize(std::sqrt(sum));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ScalarNormL2)->Arg(512)->Arg(4096);

}  // namespace
