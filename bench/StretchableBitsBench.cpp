#include <benchmark/benchmark.h>

#include <cstdlib>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "ui/controls/StretchableBits.h"

// A skinned frame stretched from a 12 x 12 source with 3-pixel edges: the cost of one build at
// 1000 x 1000, and of the layout step asking again for the size it has (which must not build).

namespace {

constexpr const char* kPanel = "UI/png/Buttons/Panel.png";

void OpenArchive()
{
    if (!Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName))
        std::abort();
}

void BM_BuildLargeFromSmallSource(benchmark::State& state)
{
    OpenArchive();
    for (auto _ : state) {
        // A new object each time, so that every pass builds (its own 12 x 12 build is the small part).
        UI::StretchableBits bits(kPanel, 3, 3, 3, 3);
        bits.SetStretchSize(1000, 1000);
        benchmark::DoNotOptimize(bits.GetStretchedBits());
    }
    state.SetItemsProcessed(state.iterations() * 1000 * 1000);
}
BENCHMARK(BM_BuildLargeFromSmallSource)->Unit(benchmark::kMillisecond);

void BM_SameSizeAgain(benchmark::State& state)
{
    OpenArchive();
    UI::StretchableBits bits(kPanel, 3, 3, 3, 3);
    bits.SetStretchSize(1000, 1000);
    for (auto _ : state) {
        bits.SetStretchSize(1000, 1000);
        benchmark::DoNotOptimize(bits.GetStretchedBits());
    }
}
BENCHMARK(BM_SameSizeAgain);

}  // namespace
