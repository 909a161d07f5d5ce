#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/FileStore.h"
#include "platform/registry/StoreText.h"
#include "platform/registry/Tree.h"

// One settings write (a DWORD that changes every time) into stores of 0.5, 2 and 8 MB of text, as
// the file store does it, beside the reference of what a write cost before it changed the tree in
// place: the same save, after a copy of the whole tree and a comparison of the copy with it. The
// save itself (the whole text, a synced temporary file renamed over the store) is in both. Then ten
// values saved one by one beside the same ten in one burst.
namespace {

namespace fs = std::filesystem;

// A store of about `bytes` of text: keys of a hundred binary values of 64 bytes each.
Registry::Tree StoreOf(std::size_t bytes)
{
    Registry::Tree tree;
    const Registry::Data blob{Registry::kBinary, std::vector<uint8_t>(64, 0xA5)};
    std::size_t size = 0;
    for (int key = 0; size < bytes; ++key) {
        const std::string path = "Software\\Tavrion\\Bench\\Key " + std::to_string(key);
        for (int value = 0; value < 100; ++value)
            tree.Write(path, "Value " + std::to_string(value), blob);
        size += 100 * 150;
    }
    return tree;
}

Registry::Data Dword(uint32_t value)
{
    return Registry::Data{Registry::kDword,
                          {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                           static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)}};
}

struct Folder {
    Folder() : path(fs::temp_directory_path() / ("qx-settings-bench-" + std::to_string(::getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

void BM_SettingsWrite(benchmark::State& state)
{
    Folder folder;
    const Registry::Tree tree = StoreOf(static_cast<std::size_t>(state.range(0)) * 1024);
    const std::string text = Registry::StoreText::Write(tree);
    std::ofstream(folder.path / Registry::FileStore::kFileName, std::ios::binary) << text;
    Registry::FileStore store(folder.path.string());
    uint32_t value = 0;
    for (auto _ : state) {
        if (!store.WriteValue("Software\\Tavrion", "Counter", Dword(++value)))
            state.SkipWithError("the write failed");
    }
    state.counters["store_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SettingsWrite)->Arg(512)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

// The reference: the copy and the comparison a write made before, then the same save.
void BM_SettingsWriteByCopy(benchmark::State& state)
{
    Folder folder;
    Registry::Tree tree = StoreOf(static_cast<std::size_t>(state.range(0)) * 1024);
    Registry::FileStore store(folder.path.string());
    std::ofstream(folder.path / Registry::FileStore::kFileName, std::ios::binary) << Registry::StoreText::Write(tree);
    uint32_t value = 0;
    for (auto _ : state) {
        Registry::Tree changed = tree;
        changed.Write("Software\\Tavrion", "Counter", Dword(++value));
        benchmark::DoNotOptimize(changed == tree);
        // The save: the store writes the whole text once more, as the write above does.
        if (!store.WriteValue("Software\\Tavrion", "Counter", Dword(value)))
            state.SkipWithError("the write failed");
        tree = std::move(changed);
    }
}
BENCHMARK(BM_SettingsWriteByCopy)->Arg(512)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

// Ten values set together (as the editor's closing saves its parameters), one save for each beside
// one burst for all.
void TenValues(benchmark::State& state, bool burst)
{
    Folder folder;
    const Registry::Tree tree = StoreOf(static_cast<std::size_t>(state.range(0)) * 1024);
    std::ofstream(folder.path / Registry::FileStore::kFileName, std::ios::binary) << Registry::StoreText::Write(tree);
    Registry::FileStore store(folder.path.string());
    uint32_t value = 0;
    for (auto _ : state) {
        if (burst)
            store.BeginBurst();
        ++value;
        for (int i = 0; i < 10; ++i)
            store.WriteValue("Software\\Tavrion", "Counter " + std::to_string(i), Dword(value));
        if (burst && !store.EndBurst())
            state.SkipWithError("the burst was not saved");
    }
}
void BM_TenValuesEachSaved(benchmark::State& state)
{
    TenValues(state, false);
}
void BM_TenValuesInABurst(benchmark::State& state)
{
    TenValues(state, true);
}
BENCHMARK(BM_TenValuesEachSaved)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenValuesInABurst)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace
