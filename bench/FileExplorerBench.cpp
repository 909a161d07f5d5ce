/*
 * Measures a full explorer scan and row build against a bare directory walk of one temporary tree
 * on disk. The tree is created on the first call to Tree(), shared by both benchmarks and deleted
 * when the static object is destroyed at exit. Each benchmark reports the entries it counted, so
 * the two can be checked to have covered the same ground.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/EditorBenchSupport.h"
#include "ui/fileview/FileExplorerView.h"

// A preset folder at the scan limit: 100 folders of 98 files each and 99 files beside them, 9999
// entries in all. The explorer's scan with its row build (the folder rows list their folders
// again) against a plain recursive listing of the same tree.
namespace {

class PresetTree {
public:
    PresetTree()
    {
        // mkdtemp rewrites the six X characters in place with a unique name, so the path is copied
        // into root_ after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "qx-explorer-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root_ = pattern;
        for (int folder = 0; folder < 100; ++folder) {
            const std::filesystem::path path = root_ / ("Bank " + std::to_string(folder));
            std::filesystem::create_directory(path);
            for (int file = 0; file < 98; ++file)
                std::ofstream(path / ("Preset " + std::to_string(file) + ".xyz")) << "x";
        }
        for (int file = 0; file < 99; ++file)
            std::ofstream(root_ / ("Preset " + std::to_string(file) + ".xyz")) << "x";
    }
    ~PresetTree() { std::filesystem::remove_all(root_); }
    // A copy would have its own destructor and remove the folder while the original still pointed
    // at it.
    PresetTree(const PresetTree&) = delete;
    PresetTree& operator=(const PresetTree&) = delete;

    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

const PresetTree& Tree()
{
    static const PresetTree tree;
    return tree;
}

void BM_FileExplorerScanAndRows(benchmark::State& state)
{
    const String root(Tree().Root().string().c_str());
    BenchSupport::HeadlessEditor editor;
    size_t rows = 0;
    uint32_t entries = 0;
    for (auto _ : state) {
        auto* view = new UI::FileExplorerView(&editor.frame, nullptr, "Preset FileExplorer");
        // The root node, built with the .xyz extension, is in place before SetRootFolder; every
        // file in the tree has that extension.
        view->GetTreeContext().root = UI::FileExplorerNode(true, &view->GetTreeContext(), 0, {".xyz"});
        view->SetRootFolder(root);
        view->RebuildRows();
        rows = view->GetRows().size();
        entries = view->GetTreeContext().entryCount;
        // Building and deleting the view are both timed, and no iteration inherits rows from the
        // one before.
        delete view;
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["entries"] = entries;
}
BENCHMARK(BM_FileExplorerScanAndRows)->Unit(benchmark::kMillisecond);

void BM_PlainRecursiveListing(benchmark::State& state)
{
    size_t entries = 0;
    for (auto _ : state) {
        entries = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Tree().Root())) {
            benchmark::DoNotOptimize(entry.path());
            ++entries;
        }
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_PlainRecursiveListing)->Unit(benchmark::kMillisecond);

}  // namespace
