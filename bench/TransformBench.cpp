// A whole transform block through the product's elements as the instance runs it: the framework
// overhead the signal processing sits on.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "dsp/chain/TransformBase.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "protocol/HostProtocol.h"

namespace {

void BM_TransformBlock(benchmark::State& state)
{
    const auto frames = static_cast<unsigned>(state.range(0));
    Host::HostSide host;
    HostProtocol::HostInfoBlock info{};
    info.formatKind = HostProtocol::kFormatVST3;
    Plugin plugin(&Host::HostSide::Callback, &host, "", info, 48000.0f, 1, false);
    DSP::TransformBase* transform = plugin.GetTransform();
    std::vector<float> left(frames, 0.25f);
    std::vector<float> right(frames, -0.25f);
    std::array<float*, 2> channels{left.data(), right.data()};
    transform->ProcessBlock(frames, channels.data());
    for (auto _ : state) {
        transform->ProcessBlock(frames, channels.data());
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}
BENCHMARK(BM_TransformBlock)->Arg(64)->Arg(512)->Arg(8192);

}  // namespace
