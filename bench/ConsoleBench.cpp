// The console's snapshot of a DSP set of 500 parameters (the table text, without the clipboard),
// beside a plain loop that formats the same 500 lines from values at hand: what walking the
// elements' parameters costs over the text itself.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "console/ParamCommand.h"
#include "dsp/chain/DSPSetBase.h"
#include "tests/support/DispatcherTestElement.h"
#include "tests/support/MapDSPSet.h"

namespace {

// Both benchmarks build their load from these counts: 10 * (20 + 15 + 15) = 500 parameters or
// lines, so a change here alters the two alike.
constexpr int kElements = 10;
constexpr int kFloats = 20;
constexpr int kBools = 15;
constexpr int kEnums = 15;

// Parameter names repeat from element to element ("Float 0" is in all ten), so only the element's
// name tells such parameters apart.
String Name(const char* kind, int i)
{
    return String((std::string(kind) + " " + std::to_string(i)).c_str());
}

// Ten elements of fifty parameters each: floats, switches and enumerations.
struct Parameters {
    // Declared ahead of the set so that it is destroyed after it: the elements the set holds were
    // given this host's address.
    DSPTest::TestHost host;
    DSPTest::MapDSPSet set;
    // The three stores get their full size here and must not be resized later, because the
    // elements are handed addresses inside them.
    std::vector<float> floats = std::vector<float>(kElements * kFloats);
    // A plain array, since std::vector<bool> packs its bits and could give no bool* to register.
    std::unique_ptr<bool[]> bools = std::make_unique<bool[]>(kElements * kBools);
    std::vector<unsigned> enums = std::vector<unsigned>(kElements * kEnums);

    Parameters()
    {
        for (int e = 0; e < kElements; ++e) {
            auto element = std::make_shared<DSPTest::DispatcherTestElement>(&host, Name("Element", e));
            // Runs on through the three loops, so in each element the floats take 0 to 19, the
            // switches 20 to 34 and the enumerations 35 to 49.
            unsigned index = 0;
            for (int i = 0; i < kFloats; ++i)
                element->AddFloatParam(index++, Name("Float", i), {-24, 24}, 0, &floats[e * kFloats + i]);
            for (int i = 0; i < kBools; ++i)
                element->AddBoolParam(index++, Name("Bool", i), false, &bools[e * kBools + i]);
            for (int i = 0; i < kEnums; ++i)
                element->AddEnumParam(index++, Name("Enum", i), {0, 7}, 3, nullptr, &enums[e * kEnums + i]);
            element->FinishParamRegistration();
            // The name is the key, so element names must differ: a second "Element 3" would
            // replace the first and lower the visited count.
            set.elements[element->GetName()] = element;
        }
    }
};

void BM_ParamSnapshotTable(benchmark::State& state)
{
    Parameters parameters;
    ConsoleCommand::ParamCommandArgs args;
    ConsoleCommand::ParamRunTexts texts;
    for (auto _ : state) {
        // Fresh in each pass, so that the check below compares one pass's count with 500 and not a
        // running sum.
        ParamRandomizationVisitor::Counters counters;
        ConsoleCommand::RunParamRepetition(&parameters.set, args, 42, texts, counters);
        benchmark::DoNotOptimize(texts.table.Data());
        // A pass that skipped parameters would look fast for the wrong reason, so it is reported
        // as an error.
        if (counters.visited != kElements * (kFloats + kBools + kEnums))
            state.SkipWithError("not every parameter was visited");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kElements * (kFloats + kBools + kEnums));
}
BENCHMARK(BM_ParamSnapshotTable);

// The same 500 lines, 13 fields each, from plain values.
void BM_FormatSnapshotLinesByHand(benchmark::State& state)
{
    struct Line {
        String element;
        const char* type;
        String name;
        double minimum, maximum, defaultValue, value, seedValue;
        bool isFloat;
    };
    // Filled before the timed loop, so that making the names is not part of the measured cost.
    std::vector<Line> lines;
    for (int e = 0; e < kElements; ++e) {
        for (int i = 0; i < kFloats; ++i)
            lines.push_back({Name("Element", e), "float", Name("Float", i), -24, 24, 0, 0, 1.5, true});
        for (int i = 0; i < kBools; ++i)
            lines.push_back({Name("Element", e), "bool", Name("Bool", i), 0, 1, 0, 0, 1, false});
        for (int i = 0; i < kEnums; ++i)
            lines.push_back({Name("Element", e), "enum", Name("Enum", i), 0, 7, 3, 3, 5, false});
    }
    const String tab("\t");
    // Switches and enumerations print as whole numbers. The cast needs a value that is not
    // negative, which holds because only float lines carry -24.
    const auto text = [](const Line& line, double value) {
        return line.isFloat ? String::Number(value) : String::Number(static_cast<uint32_t>(value));
    };
    for (auto _ : state) {
        String table("Param snapshot\tFilter = session\tRandom seed = 42\n");
        for (const Line& line : lines) {
            // The value is written twice, and the flags compare it with the default and the seed
            // value. An enumeration line ends in 0, 7, 3, 3, 3, 0, 1, 5, 0: its value 3 equals the
            // default but not the seed value 5.
            table += line.element + tab + line.type + tab + line.name + tab + "param" + tab + text(line, line.minimum) +
                     tab + text(line, line.maximum) + tab + text(line, line.defaultValue) + tab +
                     text(line, line.value) + tab + text(line, line.value) + tab + "0" + tab +
                     (line.value == line.defaultValue ? "1" : "0") + tab + text(line, line.seedValue) + tab +
                     (line.value == line.seedValue ? "1" : "0") + "\n";
        }
        benchmark::DoNotOptimize(table.Data());
    }
    // Counts lines, as the snapshot benchmark counts parameters, so the two item rates compare
    // directly.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_FormatSnapshotLinesByHand);

}  // namespace
