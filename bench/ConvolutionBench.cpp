#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "QxBase/Util/FFTPool.h"
#include "bench/BenchSignals.h"
#include "dsp/crossover/PartConvNoLock.h"
#include "platform/vmath/Complex.h"
#include "platform/vmath/VMath.h"

// Per-sample cost of convolving a stereo 48 kHz stream with one long kernel: the zero-latency
// partitioned convolver beside the two references it is measured against, a direct FIR and one
// large FFT convolution (overlap-add with a transform of twice the kernel, whose latency is the
// kernel length). Each benchmark processes host blocks of the given size; "per_sample" is the
// time per stereo sample frame.
namespace {

constexpr uint32_t kChannels = 2;

using Bench::Noise;

// A decaying noise kernel, as a reverberant or long linear-phase filter would be.
std::vector<float> Kernel(size_t taps)
{
    std::vector<float> kernel = Noise(taps, 1);
    for (size_t i = 0; i < taps; ++i)
        kernel[i] *= std::exp(-3.0f * static_cast<float>(i) / static_cast<float>(taps));
    return kernel;
}

void Report(benchmark::State& state, uint32_t block)
{
    state.SetItemsProcessed(state.iterations() * block);
    state.counters["per_sample"] =
        benchmark::Counter(block, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Stereo buffers of one host block.
struct Block {
    explicit Block(uint32_t size) : left(Noise(size, 2)), right(Noise(size, 3)), outLeft(size), outRight(size) {}
    std::vector<float> left, right, outLeft, outRight;
    const float* inputs[kChannels] = {left.data(), right.data()};
    float* outputs[kChannels] = {outLeft.data(), outRight.data()};
};

// Arguments: taps, block, maximum partition order.
void BM_PartConvNoLock(benchmark::State& state)
{
    const auto taps = static_cast<uint32_t>(state.range(0));
    const auto block = static_cast<uint32_t>(state.range(1));
    const auto maximumOrder = static_cast<uint32_t>(state.range(2));
    const auto minimumOrder = static_cast<uint32_t>(std::countr_zero(block));
    DSP::PartConvNoLock convolver(taps, kChannels, minimumOrder, maximumOrder);
    const std::vector<float> kernel = Kernel(taps);
    const float* kernels[] = {kernel.data()};
    convolver.SetImpulseResponses(taps, kernels, false);
    Block buffers(block);
    float* const* outputs[] = {buffers.outputs};
    for (auto _ : state) {
        convolver.Process(block, buffers.inputs, outputs);
        benchmark::DoNotOptimize(buffers.outLeft.data());
        benchmark::ClobberMemory();
    }
    Report(state, block);
    state.counters["partitions"] = static_cast<double>(convolver.GetPartitionSizes().size());
}

// Arguments: taps, block. Each channel keeps its last taps - 1 inputs in front of the block, so
// every output is one contiguous dot product with the reversed kernel.
void BM_DirectFIR(benchmark::State& state)
{
    const auto taps = static_cast<uint32_t>(state.range(0));
    const auto block = static_cast<uint32_t>(state.range(1));
    std::vector<float> reversed = Kernel(taps);
    std::reverse(reversed.begin(), reversed.end());
    std::vector<std::vector<float>> history(kChannels, std::vector<float>(taps - 1 + block, 0.0f));
    Block buffers(block);
    for (auto _ : state) {
        for (uint32_t c = 0; c < kChannels; ++c) {
            float* line = history[c].data();
            VMath::Copy32f(buffers.inputs[c], line + taps - 1, static_cast<int>(block));
            for (uint32_t t = 0; t < block; ++t) {
                // Eight partial sums: the compiler may not reorder one float sum.
                float sums[8] = {};
                const float* x = line + t;
                uint32_t j = 0;
                for (; j + 8 <= taps; j += 8)
                    for (int lane = 0; lane < 8; ++lane)
                        sums[lane] += reversed[j + lane] * x[j + lane];
                float sum = 0.0f;
                for (; j < taps; ++j)
                    sum += reversed[j] * x[j];
                for (float s : sums)
                    sum += s;
                buffers.outputs[c][t] = sum;
            }
            VMath::Move32f(line + block, line, static_cast<int>(taps - 1));
        }
        benchmark::DoNotOptimize(buffers.outLeft.data());
        benchmark::ClobberMemory();
    }
    Report(state, block);
}

// Arguments: taps, block. Overlap-add with hop = taps and one transform of 2 * taps points: the
// cheapest per sample for a long kernel, paid for with a latency of taps samples.
void BM_LargeFFTConvolution(benchmark::State& state)
{
    const auto taps = static_cast<uint32_t>(state.range(0));
    const auto block = static_cast<uint32_t>(state.range(1));
    const uint32_t size = 2 * taps;
    Util::FFTPool pool("ConvolutionBench");
    const auto order = static_cast<unsigned>(std::countr_zero(size));
    pool.Prepare(order);
    const Util::FFTPool::Setup* fft = pool.Get(order);
    uint8_t* work = pool.GetWorkBuffer();

    std::vector<float> time(size, 0.0f), spectrum(size + 2), kernelSpectrum(size + 2);
    const std::vector<float> kernel = Kernel(taps);
    VMath::Copy32f(kernel.data(), time.data(), static_cast<int>(taps));
    fft->ForwardToCCS(time.data(), kernelSpectrum.data(), work);

    struct Channel {
        std::vector<float> pending, overlap, ready;
    };
    std::vector<Channel> channels(
        kChannels, {std::vector<float>(taps), std::vector<float>(taps, 0.0f), std::vector<float>(taps, 0.0f)});
    uint32_t fill = 0;
    Block buffers(block);
    for (auto _ : state) {
        uint32_t done = 0;
        while (done < block) {
            const uint32_t chunk = std::min(block - done, taps - fill);
            for (uint32_t c = 0; c < kChannels; ++c) {
                VMath::Copy32f(buffers.inputs[c] + done, channels[c].pending.data() + fill, static_cast<int>(chunk));
                VMath::Copy32f(channels[c].ready.data() + fill, buffers.outputs[c] + done, static_cast<int>(chunk));
            }
            fill += chunk;
            done += chunk;
            if (fill < taps)
                continue;
            for (Channel& channel : channels) {
                VMath::Copy32f(channel.pending.data(), time.data(), static_cast<int>(taps));
                VMath::Zero32f(time.data() + taps, static_cast<int>(taps));
                fft->ForwardToCCS(time.data(), spectrum.data(), work);
                VMath::MulCCS32f(spectrum.data(), kernelSpectrum.data(), spectrum.data(), static_cast<int>(taps + 1));
                fft->InverseFromCCS(spectrum.data(), time.data(), work);
                for (uint32_t i = 0; i < taps; ++i)
                    channel.ready[i] = time[i] + channel.overlap[i];
                VMath::Copy32f(time.data() + taps, channel.overlap.data(), static_cast<int>(taps));
            }
            fill = 0;
        }
        benchmark::DoNotOptimize(buffers.outLeft.data());
        benchmark::ClobberMemory();
    }
    Report(state, block);
}

// The maximum partition order: 9 (M = 512) beside the neighbours that show why it was chosen.
BENCHMARK(BM_PartConvNoLock)
    ->ArgNames({"taps", "block", "max_order"})
    ->Args({1024, 64, 8})
    ->Args({1024, 64, 9})
    ->Args({1024, 512, 9})
    ->Args({1024, 512, 10})
    ->Args({8192, 64, 9})
    ->Args({8192, 64, 10})
    ->Args({8192, 64, 11})
    ->Args({8192, 512, 9})
    ->Args({8192, 512, 10})
    ->Args({8192, 512, 11})
    ->Args({8192, 512, 12});
BENCHMARK(BM_DirectFIR)->ArgNames({"taps", "block"})->ArgsProduct({{1024, 8192}, {64, 512}});
BENCHMARK(BM_LargeFFTConvolution)->ArgNames({"taps", "block"})->ArgsProduct({{1024, 8192}, {64, 512}});

}  // namespace
