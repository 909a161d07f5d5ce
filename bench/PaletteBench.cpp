#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"
#include "ui/palette/Palette.h"
#include "ui/palette/PelluxPalette.h"

// The product palette's look-ups beside the same look-ups in a plain std::map of the same names,
// and the palette refresh of a 1000-window editor beside the same look-ups without the tree.
namespace {

constexpr int kLookups = 1000000;

enum class Table { kColor, kAlpha, kInt, kBool };

struct Entry {
    String name;
    std::string plain;
    Table table;
};

// Every name of the product palette with the table it lives in, in listing order.
std::vector<Entry> ProductEntries(const UI::Palette& palette)
{
    std::vector<Entry> entries;
    const auto add = [&](void (UI::Palette::*list)(std::vector<String>&) const, Table table) {
        std::vector<String> names;
        (palette.*list)(names);
        for (const String& name : names)
            entries.push_back({name, name.CString(), table});
    };
    add(&UI::Palette::GetColorNames, Table::kColor);
    add(&UI::Palette::GetAlphaNames, Table::kAlpha);
    add(&UI::Palette::GetIntNames, Table::kInt);
    add(&UI::Palette::GetBoolNames, Table::kBool);
    return entries;
}

// A fixed scramble of the entries, so that successive look-ups do not walk the tree in order.
std::vector<const Entry*> LookupOrder(const std::vector<Entry>& entries)
{
    std::vector<const Entry*> order;
    uint32_t state = 12345;
    for (size_t i = 0; i < entries.size() * 4; ++i) {
        state = state * 1664525u + 1013904223u;
        order.push_back(&entries[(state >> 8) % entries.size()]);
    }
    return order;
}

// 10^6 look-ups, each in the table the name belongs to, with the key already a String.
void BM_PaletteLookup(benchmark::State& state)
{
    const UI::PelluxPalette palette;
    const std::vector<Entry> entries = ProductEntries(palette);
    const std::vector<const Entry*> order = LookupOrder(entries);
    if (entries.size() != 265)
        state.SkipWithError("the palette is not the product's");
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < kLookups; ++i) {
            const Entry& entry = *order[static_cast<size_t>(i) % order.size()];
            switch (entry.table) {
            case Table::kColor:
                sum += palette.GetColor(entry.name).value_or(0);
                break;
            case Table::kAlpha:
                sum += palette.GetAlpha(entry.name).value_or(0);
                break;
            case Table::kInt:
                sum += palette.GetInt(entry.name).value_or(0);
                break;
            case Table::kBool:
                sum += palette.GetBool(entry.name).value_or(false);
                break;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_PaletteLookup)->Unit(benchmark::kMillisecond);

// The same 10^6 look-ups in one std::map<std::string, int64_t> of the same 265 names.
void BM_PlainMapLookup(benchmark::State& state)
{
    const UI::PelluxPalette palette;
    const std::vector<Entry> entries = ProductEntries(palette);
    const std::vector<const Entry*> order = LookupOrder(entries);
    std::map<std::string, int64_t> plain;
    for (const Entry& entry : entries)
        plain.emplace(entry.plain, 1);
    if (plain.size() != 265)
        state.SkipWithError("the names are not the product's");
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < kLookups; ++i) {
            const auto found = plain.find(order[static_cast<size_t>(i) % order.size()]->plain);
            sum += found != plain.end() ? found->second : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_PlainMapLookup)->Unit(benchmark::kMillisecond);

// As controls call it: the key made from a literal at each look-up, on both sides.
void BM_PaletteLookupFromText(benchmark::State& state)
{
    const UI::PelluxPalette palette;
    const std::vector<Entry> entries = ProductEntries(palette);
    const std::vector<const Entry*> order = LookupOrder(entries);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < kLookups; ++i)
            sum += palette.GetColor(order[static_cast<size_t>(i) % order.size()]->plain.c_str()).value_or(0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_PaletteLookupFromText)->Unit(benchmark::kMillisecond);

void BM_PlainMapLookupFromText(benchmark::State& state)
{
    const UI::PelluxPalette palette;
    const std::vector<Entry> entries = ProductEntries(palette);
    const std::vector<const Entry*> order = LookupOrder(entries);
    std::map<std::string, int64_t> plain;
    for (const Entry& entry : entries) {
        if (entry.table == Table::kColor)
            plain.emplace(entry.plain, 1);
    }
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < kLookups; ++i) {
            const auto found = plain.find(std::string(order[static_cast<size_t>(i) % order.size()]->plain.c_str()));
            sum += found != plain.end() ? found->second : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_PlainMapLookupFromText)->Unit(benchmark::kMillisecond);

// A control that, like the classic controls, re-reads three entries when the palette changes.
class Reader : public UI::Window {
public:
    using UI::Window::Window;
    void OnPaletteChanged() override
    {
        color_ = GetPaletteColor("TextColor").value_or(0xFFFFFFFFu) ^
                 GetPaletteColor("DialogBackgroundColor").value_or(0) ^
                 GetPaletteColor("FocusIndicatorColor").value_or(0);
    }
    uint32_t color_ = 0;
};

// 10 panels of 9 rows of 10 controls (1000 windows), shown, under one root; the dirty list is
// emptied between runs so each run invalidates as the first refresh after a paint would.
void BM_UpdatePaletteColors(benchmark::State& state)
{
    UI::Canvas canvas{"UI/Layouts"};
    canvas.SetFocusIndicatorFactory(nullptr);
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 1919, 0, 1079)};
    UI::DrawContext dc;
    frame.AttachHost(&dc, &dc);
    frame.SetPaintEnabled(true);
    canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
    auto* root = new Reader(&frame, nullptr, "Root");
    root->SetBounds(0, 0, 1000, 1000);
    int count = 0;
    for (int p = 0; p < 10; ++p, ++count) {
        auto* panel = new Reader(&frame, root, "Panel");
        panel->SetBounds(p * 100, 0, 100, 1000);
        for (int r = 0; r < 9; ++r, ++count) {
            auto* row = new Reader(&frame, panel, "Row");
            row->SetBounds(0, r * 100, 100, 100);
            for (int c = 0; c < 10; ++c, ++count)
                (new Reader(&frame, row, "Control"))->SetBounds(c * 10, 0, 10, 100);
        }
    }
    if (count != 1000)
        state.SkipWithError("the tree is not the measured size");
    for (auto _ : state) {
        state.PauseTiming();
        frame.Paint(true);
        state.ResumeTiming();
        canvas.UpdatePaletteColors();
    }
    state.SetItemsProcessed(state.iterations() * count);
    delete root;
}
BENCHMARK(BM_UpdatePaletteColors)->Unit(benchmark::kMicrosecond);

// What the refresh cannot avoid: the same three look-ups for each of the 1000 windows.
void BM_UpdatePaletteColorsReference(benchmark::State& state)
{
    const UI::PelluxPalette palette;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int i = 0; i < 1000; ++i) {
            sum ^= palette.GetColor("TextColor").value_or(0xFFFFFFFFu) ^
                   palette.GetColor("DialogBackgroundColor").value_or(0) ^
                   palette.GetColor("FocusIndicatorColor").value_or(0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_UpdatePaletteColorsReference)->Unit(benchmark::kMicrosecond);

}  // namespace
