#include <benchmark/benchmark.h>

#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"

// What the product's registry costs each editor: the first run into the canvas's empty factory
// (eleven creators built and stored) and a second run on the same factory, which only looks names up.
namespace {

void BM_RegisterProductTypesIntoAnEmptyFactory(benchmark::State& state)
{
    for (auto _ : state) {
        UI::WindowFactory factory;
        UI::RegisterProductWindowTypes(factory);
        benchmark::DoNotOptimize(factory.GetTypeNames().size());
    }
}
BENCHMARK(BM_RegisterProductTypesIntoAnEmptyFactory);

void BM_RegisterProductTypesAgain(benchmark::State& state)
{
    UI::WindowFactory factory;
    UI::RegisterProductWindowTypes(factory);
    for (auto _ : state) {
        UI::RegisterProductWindowTypes(factory);
        benchmark::DoNotOptimize(factory.GetTypeNames().size());
    }
}
BENCHMARK(BM_RegisterProductTypesAgain);

}  // namespace
