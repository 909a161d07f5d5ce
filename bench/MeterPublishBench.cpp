/*
 * Two fixtures, a five-array spectrum and a one-stream stereo block, are built once before timing,
 * then run through two paths. The delivery path passes each to a shared template that repeats the
 * publish call with the encoder for that type. The reference path writes the same fields by hand,
 * opening and freeing a msgpack buffer inside every iteration, so buffer growth is part of its
 * time. Keys and nesting are spelled out in the hand-written loops, so a change of fields in an
 * encoder has to be repeated there for the pair to stay comparable.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include <msgpack.h>

#include "context/messaging/MeterPublish.h"
#include "dsp/meter/DataStreamResult.h"
#include "dsp/spectrum/SpectrumMeterResult.h"

// One delivered batch of one meter result as a sibling's subscription sends it: the result
// encoded into its map, the map wrapped as the one bin of the event data, handed to the callback.
// Beside each, a plain loop that packs the same arrays with msgpack-c into one buffer.

namespace {

using DSP::Meter::DataStreamResult;
using DSP::Meter::SpectrumMeter::SpectrumMeterResult;

constexpr std::size_t kBins = 2048;
constexpr uint32_t kFrames = 512;

SpectrumMeterResult FullSpectrum()
{
    SpectrumMeterResult result;
    // All five arrays get the same length and values: bin 0 holds 1.0 and bin 2047 holds 1/2048,
    // the i + 1 keeping the first division off zero.
    for (std::vector<float>* values : {&result.fMidResults, &result.fSideResults, &result.fLeftResults,
                                       &result.fRightResults, &result.fMaxResults}) {
        values->resize(kBins);
        for (std::size_t i = 0; i < kBins; ++i)
            (*values)[i] = 1.0f / static_cast<float>(i + 1);
    }
    result.uBands = static_cast<uint32_t>(kBins);
    result.uFFTSize = 4096;
    return result;
}

DataStreamResult StereoBlock()
{
    DataStreamResult result;
    // Index 0 ties the name to its buffer, and the plain loop looks both up with at(0), which
    // throws if either entry is missing.
    result.streamNames = {{0, String("SmoothAudioDataStream")}};
    result.buffers.emplace(0, DSP::MultichannelBuffer(2, kFrames));
    // The right channel mirrors the left: frame 3 holds 3 and -3.
    for (uint32_t c = 0; c < 2; ++c) {
        for (uint32_t i = 0; i < kFrames; ++i)
            result.buffers.at(0).GetChannelPointers()[c][i] = static_cast<float>(i) * (c == 0 ? 1.0f : -1.0f);
    }
    result.time = 123456789;
    return result;
}

void PackKey(msgpack_packer& packer, const char* key)
{
    // The string header carries the length, so the terminating zero is not written.
    const std::size_t length = std::strlen(key);
    msgpack_pack_str(&packer, length);
    msgpack_pack_str_body(&packer, key, length);
}

template <class R>
void Deliver(benchmark::State& state, const R& result, RemoteKVC::Bytes (*encode)(const R&))
{
    // This shared owner has to outlive the loop, because self is only a weak reference and does
    // not keep the object alive.
    const auto publish = RemoteKVC::MakeMeterPublish<R>(encode);
    const std::weak_ptr<RemoteKVC::MeterPublish<R>> self = publish;
    // The batch holds pointers to non-const results, so the const argument is copied once, outside
    // the timed loop.
    R copy = result;
    const std::vector<R*> batch{&copy};
    std::size_t sent = 0;
    const RemoteKVC::PublishDelegate::EventCallback callback = [&sent](RemoteKVC::ByteView bytes) {
        sent += bytes.size();
    };
    for (auto _ : state)
        RemoteKVC::MeterPublish<R>::DeliverResults(callback, self, batch);
    // Using the byte total after the loop keeps the callback's additions observable to the
    // optimizer.
    benchmark::DoNotOptimize(sent);
}

void BM_DeliverSpectrumResult(benchmark::State& state)
{
    Deliver(state, FullSpectrum(), RemoteKVC::EncodeSpectrumResult);
}
BENCHMARK(BM_DeliverSpectrumResult);

void BM_PlainPackSpectrumArrays(benchmark::State& state)
{
    const SpectrumMeterResult result = FullSpectrum();
    const char* const keys[] = {"fMidResults", "fSideResults", "fLeftResults", "fRightResults", "fMaxResults"};
    const std::vector<float>* arrays[] = {&result.fMidResults, &result.fSideResults, &result.fLeftResults,
                                          &result.fRightResults, &result.fMaxResults};
    for (auto _ : state) {
        msgpack_sbuffer buffer;
        msgpack_sbuffer_init(&buffer);
        msgpack_packer packer;
        msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
        // A msgpack map header states its pair count up front: five arrays plus three scalars make
        // 8. Adding a key without raising it would leave that pair outside the map.
        msgpack_pack_map(&packer, 8);
        for (int a = 0; a < 5; ++a) {
            PackKey(packer, keys[a]);
            msgpack_pack_array(&packer, arrays[a]->size());
            for (const float value : *arrays[a])
                msgpack_pack_float(&packer, value);
        }
        PackKey(packer, "uBands");
        msgpack_pack_uint32(&packer, result.uBands);
        PackKey(packer, "uGenCount");
        msgpack_pack_uint32(&packer, result.uGenCount);
        PackKey(packer, "uFFTSize");
        msgpack_pack_uint32(&packer, result.uFFTSize);
        // The buffer has to be marked as used before the destroy call frees it.
        benchmark::DoNotOptimize(buffer.data);
        msgpack_sbuffer_destroy(&buffer);
    }
}
BENCHMARK(BM_PlainPackSpectrumArrays);

void BM_DeliverDataStreamResult(benchmark::State& state)
{
    Deliver(state, StereoBlock(), RemoteKVC::EncodeDataStreamResult);
}
BENCHMARK(BM_DeliverDataStreamResult);

void BM_PlainPackDataStreamBlock(benchmark::State& state)
{
    const DataStreamResult result = StereoBlock();
    const DSP::MultichannelBuffer& block = result.buffers.at(0);
    for (auto _ : state) {
        msgpack_sbuffer buffer;
        msgpack_sbuffer_init(&buffer);
        msgpack_packer packer;
        msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
        // Four outer pairs follow; the two nested maps are each counted by their own header, not
        // here.
        msgpack_pack_map(&packer, 4);
        PackKey(packer, "m_mapIndexToID");
        msgpack_pack_map(&packer, 1);
        msgpack_pack_int(&packer, 0);
        const std::string& name = result.streamNames.at(0).Bytes();
        msgpack_pack_str(&packer, name.size());
        msgpack_pack_str_body(&packer, name.data(), name.size());
        PackKey(packer, "m_mapIndexToData");
        msgpack_pack_map(&packer, 1);
        msgpack_pack_int(&packer, 0);
        msgpack_pack_map(&packer, 2);
        PackKey(packer, "numChannels");
        msgpack_pack_int32(&packer, 2);
        PackKey(packer, "rawData");
        // The samples go out as one binary run sized from the whole storage, with no per-sample
        // marker as in the spectrum arrays.
        const std::size_t bytes = block.GetStorage().size() * sizeof(float);
        msgpack_pack_bin(&packer, bytes);
        msgpack_pack_bin_body(&packer, block.GetStorage().data(), bytes);
        PackKey(packer, "uSampleTimestamp");
        msgpack_pack_int64(&packer, static_cast<int64_t>(result.time));
        PackKey(packer, "m_runningSettleCount");
        msgpack_pack_int64(&packer, static_cast<int64_t>(result.resetGeneration));
        benchmark::DoNotOptimize(buffer.data);
        msgpack_sbuffer_destroy(&buffer);
    }
}
BENCHMARK(BM_PlainPackDataStreamBlock);

}  // namespace
