#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "bench/DataMuxBenchSupport.h"
#include "context/PelluxContextBase.h"
#include "context/messaging/Plexhub.h"
#include "platform/registry/Registry.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ProductContextSettings.h"

// The start-up of one more instance context among N reachable siblings of this process, over the
// shared-data library of this build: the message client, both descriptions, the publisher's UUID
// collection and hello, and the sibling listing, whose two synchronous requests per sibling (type
// and name) make the name unique; then its teardown with the goodbye. N = 0 is the start-up alone.
namespace {

const BenchSupport::DataMuxSandbox sandbox("qx-context-bench");

// The settings a user's registry would carry: the library's folder. An in-memory store, so that
// the user's own settings are never touched.
std::shared_ptr<TestSupport::FakeRegistry> BenchRegistry()
{
    static const std::shared_ptr<TestSupport::FakeRegistry> store = [] {
        auto made = std::make_shared<TestSupport::FakeRegistry>();
        const String key = String(Plexhub::kSettingsKey).Arg(Plexhub::kCompanyName).Arg(Plexhub::kProductName);
        Util::ConfigFile(key, made).SetString(Plexhub::kPathValueName, QX_DATAMUX_INSTALL);
        ::Registry::SetCurrentUser(made);
        return made;
    }();
    return store;
}

std::unique_ptr<Context::PelluxContextBase> StartContext(Util::ConfigFile& store)
{
    auto context =
        std::make_unique<Context::PelluxContextBase>(nullptr, nullptr, TestSupport::ProductContextSettings());
    context->Initialize(nullptr, &store);
    return context;
}

void BM_StartAmongSiblings(benchmark::State& state)
{
    BenchRegistry();
    Util::ConfigFile store(String("SOFTWARE/QxBench/Context"), BenchRegistry());
    std::vector<std::unique_ptr<Context::PelluxContextBase>> siblings;
    for (int64_t i = 0; i < state.range(0); ++i)
        siblings.push_back(StartContext(store));
    if (siblings.empty() ? StartContext(store)->GetMessageClient()->ClientId() == 0
                         : siblings.front()->GetMessageClient()->ClientId() == 0) {
        state.SkipWithError("the shared-data library was not found");
        return;
    }
    for (auto _ : state) {
        auto context = StartContext(store);
        benchmark::DoNotOptimize(context.get());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per instance started and destroyed");
}
BENCHMARK(BM_StartAmongSiblings)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
