#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "QxBase/OperationChain/Chain.h"
#include "QxBase/OperationChain/ChannelSelector.h"
#include "QxBase/OperationChain/ExecutorMap.h"

namespace {

using namespace OperationChain;

std::shared_ptr<ExecutorMap> MakeMap()
{
    return std::make_shared<ExecutorMap>(std::vector<Channel>{kUIChannel, kProcessingChannel}, 1024);
}

// One UI-to-processing road filled with 1024 small items, then drained as a block start would.
void BM_PostAndDrain1024(benchmark::State& state)
{
    auto map = MakeMap();
    auto road = map->GetExecutor(kUIChannel, kProcessingChannel, ExecutorKind::IMMEDIATE);
    auto shared = std::make_shared<int>(1);
    int sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1024; ++i) {
            if (!road->Execute(WorkItem([shared, &sum, i] { sum += i * *shared; })))
                state.SkipWithError("queue full");
        }
        map->ConsumeWork(kProcessingChannel);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_PostAndDrain1024);

// The DSP set's element chain: built and started on the UI channel, step 1 on the processing
// channel, step 2 back on the UI channel.
void BM_TwoHopChain(benchmark::State& state)
{
    auto map = MakeMap();
    auto element = std::make_shared<int>(7);
    for (auto _ : state) {
        auto chain = MakeChain(ChannelSelector{map, kProcessingChannel}, [element] {
                         return element;
                     }).Then(ChannelSelector{map, kUIChannel}, [](std::shared_ptr<int> replaced) {
            benchmark::DoNotOptimize(replaced.get());
        });
        Start(ExecutionContext(map), std::move(chain));
        map->ConsumeWork(kProcessingChannel);
        map->ConsumeWork(kUIChannel);
    }
}
BENCHMARK(BM_TwoHopChain);

// The same chain with building and starting outside the timing: only the hops and the steps.
void BM_TwoHopChainDrainsOnly(benchmark::State& state)
{
    auto map = MakeMap();
    auto element = std::make_shared<int>(7);
    for (auto _ : state) {
        state.PauseTiming();
        auto chain = MakeChain(ChannelSelector{map, kProcessingChannel}, [element] {
                         return element;
                     }).Then(ChannelSelector{map, kUIChannel}, [](std::shared_ptr<int> replaced) {
            benchmark::DoNotOptimize(replaced.get());
        });
        Start(ExecutionContext(map), std::move(chain));
        state.ResumeTiming();
        map->ConsumeWork(kProcessingChannel);
        map->ConsumeWork(kUIChannel);
    }
}
BENCHMARK(BM_TwoHopChainDrainsOnly);

}  // namespace
