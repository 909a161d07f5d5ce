#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/CountedAllocations.h"
#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/layouts/MultichannelBufferView.h"
#include "dsp/meter/DataStreamResult.h"
#include "dsp/meter/DoubleBlockBuffer.h"
#include "dsp/meter/SmoothVectorscopeCalculator.h"
#include "views/meters/SmoothDataStreamMeterUI.h"

// The editor-side signal work behind the vectorscope: the calculator per 256-frame block in each
// mode and grid width, beside plain loops doing the same dot writes, grid decay and ray
// smoothing; the block accumulator against a plain copy; the data-stream FIFO's write, read and
// overflow handling. Each reports the allocations its loop bodies make.
namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 256;

DSP::MultichannelBuffer Stereo(uint32_t frames, uint32_t seed)
{
    DSP::MultichannelBuffer buffer(2, frames);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-0.7f, 0.7f);
    for (uint32_t c = 0; c < 2; ++c) {
        for (uint32_t i = 0; i < frames; ++i)
            buffer.GetChannelPointers()[c][i] = sample(random);
    }
    return buffer;
}

void ReportAllocations(benchmark::State& state, uint64_t before, const char* name)
{
    state.counters[name] = static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

// Args: mode, grid width.
void BM_CalculatorBlock(benchmark::State& state)
{
    DSP::SmoothVectorscopeCalculator calculator(kRate, 2);
    calculator.SetMode(static_cast<int>(state.range(0)));
    calculator.SetGridWidth(static_cast<int>(state.range(1)));
    DSP::MultichannelBuffer input = Stereo(kBlock, 1);
    const DSP::MultichannelBufferView<const float> view{DSP::MultichannelBufferView<float>(input)};
    calculator.Process(view);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        Counting scope;
        calculator.Process(view);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before, "allocs/block");
}
BENCHMARK(BM_CalculatorBlock)->ArgsProduct({{0, 1, 2}, {296, 417, 957}});

// The reference of the dot modes: one plain loop that places a block's Lissajous dots in a grid.
void BM_PlainDotWrites(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = width / 2;
    std::vector<float> grid(static_cast<size_t>(width) * height);
    DSP::MultichannelBuffer input = Stereo(kBlock, 1);
    const float* left = input.GetChannelPointers()[0];
    const float* right = input.GetChannelPointers()[1];
    const float q = static_cast<float>(height) * 0.25f;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kBlock; ++i) {
            const int x = std::clamp(static_cast<int>(std::lround(q * (right[i] - left[i]))) + width / 2, 0, width - 1);
            const int y =
                std::clamp(height / 2 - static_cast<int>(std::lround(q * (left[i] + right[i]))), 0, height - 1);
            grid[static_cast<size_t>(y) * width + x] = 1.0f;
        }
        benchmark::DoNotOptimize(grid.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainDotWrites)->Arg(296)->Arg(417)->Arg(957);

// The reference of the grid decay: every cell of the grid scaled once per block.
void BM_PlainGridDecay(benchmark::State& state)
{
    const auto width = static_cast<size_t>(state.range(0));
    std::vector<float> grid(width * (width / 2), 0.5f);
    for (auto _ : state) {
        for (float& cell : grid)
            cell *= 0.94f;
        benchmark::DoNotOptimize(grid.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainGridDecay)->Arg(296)->Arg(417)->Arg(957);

// The reference of Polar Level's ray smoothing: 509 rays, a 9-tap neighbourhood each.
void BM_PlainRaySmoothing(benchmark::State& state)
{
    constexpr int kRays = 509;
    std::vector<float> rays(kRays, 0.25f), smoothed(kRays);
    for (int i = 0; i < kRays; ++i)
        rays[static_cast<size_t>(i)] = 0.5f + 0.4f * std::sin(static_cast<float>(i) * 0.05f);
    for (auto _ : state) {
        for (int i = 0; i < kRays; ++i) {
            float sum = 0.0f;
            for (int k = -4; k <= 4; ++k)
                sum += rays[static_cast<size_t>((i + k + kRays) % kRays)];
            smoothed[static_cast<size_t>(i)] = sum * (1.0f / 9.0f);
        }
        benchmark::DoNotOptimize(smoothed.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainRaySmoothing);

// Batch lengths as hosts and streams hand them out, 1 to 2048 frames.
std::vector<uint32_t> BatchLengths()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> length(1, 2048);
    std::vector<uint32_t> lengths(64);
    for (uint32_t& l : lengths)
        l = length(random);
    return lengths;
}

void BM_AccumulatorRandomBatches(benchmark::State& state)
{
    DSP::Meter::DoubleBlockBuffer accumulator(2, kBlock);
    DSP::MultichannelBuffer input = Stereo(2048, 3);
    const std::vector<uint32_t> lengths = BatchLengths();
    const DSP::MultichannelBufferView<const float> whole{DSP::MultichannelBufferView<float>(input)};
    float sink = 0.0f;
    size_t next = 0;
    uint64_t frames = 0;
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        Counting scope;
        const uint32_t n = lengths[next++ % lengths.size()];
        accumulator.ProcessBlocks(whole.Truncated(n), [&](const DSP::MultichannelBufferView<const float>& block,
                                                          const DSP::Meter::DoubleBlockBuffer::BlockContext&) {
            sink += block.GetChannel(0)[0];
        });
        frames += n;
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    ReportAllocations(state, before, "allocs/batch");
}
BENCHMARK(BM_AccumulatorRandomBatches);

// The accumulator's reference: the same batches copied into a ring of one block per channel.
void BM_PlainCopyRandomBatches(benchmark::State& state)
{
    DSP::MultichannelBuffer input = Stereo(2048, 3);
    const std::vector<uint32_t> lengths = BatchLengths();
    std::vector<float> ring[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    uint32_t write = 0;
    float sink = 0.0f;
    size_t next = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        const uint32_t n = lengths[next++ % lengths.size()];
        uint32_t done = 0;
        while (done < n) {
            const uint32_t step = std::min(kBlock - write, n - done);
            for (uint32_t c = 0; c < 2; ++c)
                std::copy_n(input.GetChannelPointers()[c] + done, step, ring[c].data() + write);
            write += step;
            done += step;
            if (write == kBlock) {
                sink += ring[0][0];
                write = 0;
            }
        }
        frames += n;
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(static_cast<int64_t>(frames));
}
BENCHMARK(BM_PlainCopyRandomBatches);

// One stream of 1024-frame stereo blocks at 44.1 kHz, chunks of a 60 Hz animation.
struct FifoRig {
    UI::SmoothDataStreamMeterUI::StreamFifo fifo{13230, {String("S")}};
    DSP::MultichannelBuffer block = Stereo(1024, 5);
    UI::SmoothDataStreamMeterUI::StreamViews views;
    float sink = 0.0f;
    UI::SmoothDataStreamMeterUI::OverflowConsumer consumer = [this](const UI::SmoothDataStreamMeterUI::StreamViews& v) {
        sink += v.begin()->second.GetChannel(0)[0];
    };
    FifoRig() { views.emplace(String("S"), DSP::MultichannelBufferView<float>(block)); }
};

// Arg 0: shown, the consumer's reads keep pace; arg 1: every write overflows (hidden, target 0).
void BM_FifoWrite(benchmark::State& state)
{
    FifoRig rig;
    const bool hidden = state.range(0) != 0;
    rig.fifo.Write(rig.views, hidden, 2205, 735, rig.consumer);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        Counting scope;
        rig.fifo.Write(rig.views, hidden, hidden ? 0 : 2205, 735, rig.consumer);
        if (!hidden)
            benchmark::DoNotOptimize(rig.fifo.Read(1024));
    }
    benchmark::DoNotOptimize(rig.sink);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1024);
    ReportAllocations(state, before, "allocs/write");
}
BENCHMARK(BM_FifoWrite)->Arg(0)->Arg(1);

void BM_FifoRead(benchmark::State& state)
{
    FifoRig rig;
    for (int k = 0; k < 12; ++k)
        rig.fifo.Append(rig.views, 0, 1024);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        Counting scope;
        if (rig.fifo.Backlog() < 735)
            rig.fifo.Append(rig.views, 0, 1024);
        benchmark::DoNotOptimize(rig.fifo.Read(735));
    }
    ReportAllocations(state, before, "allocs/read");
}
BENCHMARK(BM_FifoRead);

// Making room in a full FIFO: a shown write of a block into 13000 pending frames.
void BM_FifoMakeRoomFull(benchmark::State& state)
{
    FifoRig rig;
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        state.PauseTiming();
        while (rig.fifo.Backlog() < 12900)
            rig.fifo.Append(rig.views, 0, 1024);
        state.ResumeTiming();
        Counting scope;
        rig.fifo.Write(rig.views, false, 2205, 735, rig.consumer);
    }
    benchmark::DoNotOptimize(rig.sink);
    ReportAllocations(state, before, "allocs/write");
}
BENCHMARK(BM_FifoMakeRoomFull);

}  // namespace
