#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace BenchSupport {

// The ratios of a benchmark's pairs (what it measures over its reference, one pair an iteration)
// as counters: `name` is the median, the figure to quote, with its quartiles (name_q1, name_q3)
// and the least and largest (name_min, name_max). Nothing for no pairs.
inline void ReportPairedRatios(benchmark::State& state, std::vector<double> ratios, const std::string& name)
{
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    state.counters[name] = ratios[ratios.size() / 2];
    state.counters[name + "_q1"] = ratios[ratios.size() / 4];
    state.counters[name + "_q3"] = ratios[ratios.size() * 3 / 4];
    state.counters[name + "_min"] = ratios.front();
    state.counters[name + "_max"] = ratios.back();
}

}  // namespace BenchSupport
