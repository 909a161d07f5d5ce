#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "QxBase/Util/ResourceArchive.h"
#include "bench/CountedAllocations.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/core/WindowDesignInterface.h"

// Applying a layout of 100 entries (each a child with its geometry and one colour property) to a
// window tree, read through the archive's override folder as a designer's edited layout is: the
// time and the allocations of one load. The reference parses the same text with TinyXML alone,
// the floor of any reader of the format.
namespace {

constexpr int kEntries = 100;
constexpr const char* kPath = "UI/Layout/Bench.layout";

// A folder of this run's own: two runs at once (a profiler's beside a timed one) must not share,
// as each removes its folder when done.
std::filesystem::path RunFolder(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
}

std::string LayoutText()
{
    std::string text = "<?xml version=\"1.0\" standalone=\"yes\" ?>\r\n<QxCanvasLayout-1>\r\n";
    for (int i = 0; i < kEntries; ++i) {
        text += "    <Child Name=\"Control " + std::to_string(i) + "\" X=\"" + std::to_string(i % 10 * 40) + "\" Y=\"" +
                std::to_string(i / 10 * 30) + "\" Width=\"38\" Height=\"28\">\r\n";
        text += "        <Property Name=\"Color\" Type=\"Color\" Value=\"1BAED8\" />\r\n    </Child>\r\n";
    }
    return text + "</QxCanvasLayout-1>\r\n";
}

struct Editor {
    std::filesystem::path folder = RunFolder("qx-layout-bench");
    Util::ResourceArchive archive;
    UI::Canvas canvas{"UI/Layout"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 399, 0, 299)};
    UI::Window* root = new UI::Window(&frame, nullptr, "Root");

    Editor()
    {
        std::filesystem::create_directories(folder / "UI/Layout");
        std::ofstream(folder / kPath, std::ios::binary) << LayoutText();
        archive.SetOverrideFolder(String(folder.string()));
        canvas.SetResourceArchive(archive);
        root->SetBounds(0, 0, 400, 300);
        for (int i = 0; i < kEntries; ++i)
            new UI::Window(&frame, root, String(std::string("Control ") + std::to_string(i)));
    }
    ~Editor()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void Report(benchmark::State& state, uint64_t before)
{
    state.SetItemsProcessed(state.iterations() * kEntries);
    state.counters["allocs/load"] = static_cast<double>(allocations.load() - before) /
                                    std::max<double>(1.0, static_cast<double>(state.iterations()));
}

void BM_ApplyLayoutFromArchive(benchmark::State& state)
{
    Editor editor;
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        // Each pass is an editor's opening, which what the layouts make is counted over.
        editor.canvas.ResetLayoutBudget();
        Counting scope;
        benchmark::DoNotOptimize(
            UI::LoadCanvasLayout(FilePath(), kPath, &editor.frame, editor.root->GetDesignInterface()));
    }
    Report(state, before);
    if (editor.root->GetChildren().back()->GetBounds() != UI::Rect(360, 397, 270, 297))
        state.SkipWithError("the layout did not apply");
}
BENCHMARK(BM_ApplyLayoutFromArchive);

// One file of 100,000 boxes made in an empty window and the window torn down with them: each box
// joins and leaves the frame and its parent at the same cost however many came before, so the
// time grows with the boxes alone (an editor's opening with such a file stays within seconds).
void BM_LoadAHundredThousandBoxes(benchmark::State& state)
{
    constexpr int kBoxes = 100000;
    const std::filesystem::path folder = RunFolder("qx-layout-boxes-bench");
    std::filesystem::create_directories(folder / "UI/Layout");
    {
        std::ofstream out(folder / kPath, std::ios::binary);
        out << "<QxCanvasLayout-1>";
        for (int i = 0; i < kBoxes; ++i)
            out << "<NewChild Type=\"Window\" Name=\"box" << i << "\" X=\"1\" Width=\"2\" />";
        out << "</QxCanvasLayout-1>";
    }
    UI::Canvas canvas{"UI/Layout"};
    canvas.GetWindowFactory().RegisterWindowType<UI::Window>("Window");
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 399, 0, 299)};
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        // Each pass is an editor's opening, which what the layouts make is counted over.
        canvas.ResetLayoutBudget();
        Counting scope;
        auto* const holder = new UI::Window(&frame, nullptr, "Holder");
        UI::LoadCanvasLayout(FilePath(String(folder.string())), kPath, &frame, holder->GetDesignInterface());
        if (holder->GetChildren().size() != static_cast<size_t>(kBoxes))
            state.SkipWithError("the boxes did not load");
        delete holder;
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
    // The load-free figure beside the time: what one box costs the heap, file and parser included.
    state.counters["allocs/box"] = static_cast<double>(allocations.load() - before) /
                                   std::max<double>(1.0, static_cast<double>(state.iterations()) * kBoxes);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_LoadAHundredThousandBoxes)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TinyXmlParseReference(benchmark::State& state)
{
    const std::string text = LayoutText();
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        Counting scope;
        TiXmlDocument document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.FirstChildElement());
    }
    Report(state, before);
}
BENCHMARK(BM_TinyXmlParseReference);

}  // namespace
