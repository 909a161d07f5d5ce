#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui/canvas/Canvas.h"
#include "ui/graphics/FreeTypeFont.h"
#include "ui/graphics/FreeTypeFontAGG.h"
#include "ui/graphics/StringWidthCache.h"

// What the text-width cache saves: a width lookup, hit and miss, beside the measuring of the same
// 20-character labels at 12 pixels that a miss costs; and the measuring and drawing of those
// labels by the FreeType renderer and by its AGG variant.

namespace {

std::vector<std::u16string> Labels()
{
    std::vector<std::u16string> labels;
    for (int i = 0; i < 64; ++i) {
        std::u16string label = u"Band " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u" Width Pct";
        label += u" " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"dB ok";
        labels.push_back(label.substr(0, 20));
    }
    return labels;
}

String Utf8(const std::u16string& text)
{
    return String::FromWide((text + u'\0').c_str());
}

// renderMode 2 makes the AGG variant.
UI::FontDescription Description(int32_t renderMode)
{
    UI::FontDescription description("Arial", 12);
    description.antialias = 1;
    description.renderMode = renderMode;
    return description;
}

template <class Font = UI::FreeTypeFont>
struct Fixture {
    explicit Fixture(int32_t renderMode = 0) : description(Description(renderMode)), font(&canvas, description)
    {
        if (!font.IsValid())
            std::abort();
    }
    UI::Canvas canvas{"UI/Layout"};
    UI::FontDescription description;
    Font font;
};

// The reference: every measurement without the cache.
template <class Font, int32_t renderMode>
void BM_MeasureRun(benchmark::State& state)
{
    Fixture<Font> fixture(renderMode);
    const std::vector<std::u16string> labels = Labels();
    std::vector<UI::FreeTypeFont::GlyphEntry> entries;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::u16string& label = labels[i++ % labels.size()];
        fixture.font.ApplyScale();
        fixture.font.GetGlyphIndices(label, entries);
        benchmark::DoNotOptimize(fixture.font.MeasureRun(label, entries));
    }
}
BENCHMARK(BM_MeasureRun<UI::FreeTypeFont, 0>)->Name("BM_MeasureRun/FreeType");
BENCHMARK(BM_MeasureRun<UI::FreeTypeFontAGG, 2>)->Name("BM_MeasureRun/AGG");

// One label drawn straight into a 200 x 20 bitmap, as a window that caches no text draws it.
template <class Font, int32_t renderMode>
void BM_DrawRun(benchmark::State& state)
{
    Fixture<Font> fixture(renderMode);
    const std::vector<std::u16string> labels = Labels();
    std::vector<String> texts;
    for (const std::u16string& label : labels)
        texts.push_back(Utf8(label));
    std::vector<uint32_t> pixels(200 * 20, 0xff202020);
    const UI::Rect clip(0, 199, 0, 19);
    std::vector<UI::FreeTypeFont::GlyphEntry> entries;
    std::size_t i = 0;
    for (auto _ : state) {
        entries.clear();
        fixture.font.ApplyScale();
        benchmark::DoNotOptimize(fixture.font.DrawRun(UI::Point(2, 2), texts[i++ % texts.size()], 0xffe0e0e0, 255, clip,
                                                      UI::Size(200, 20), 200, pixels.data(), 0, 0, UI::Rect(),
                                                      entries));
    }
}
BENCHMARK(BM_DrawRun<UI::FreeTypeFont, 0>)->Name("BM_DrawRun/FreeType");
BENCHMARK(BM_DrawRun<UI::FreeTypeFontAGG, 2>)->Name("BM_DrawRun/AGG");

// range(0): per cent of the lookups that find their label; a miss measures and records it.
void BM_GetStringWidth(benchmark::State& state)
{
    Fixture<> fixture;
    UI::StringWidthCache cache(&fixture.canvas, FilePath(), false);
    const std::vector<std::u16string> labels = Labels();
    std::vector<String> texts;
    for (const std::u16string& label : labels)
        texts.push_back(Utf8(label));
    const UI::FontDescription& description = fixture.font.GetDescription();
    for (const String& text : texts)
        cache.Insert(text, description, 1, 1);
    std::vector<UI::FreeTypeFont::GlyphEntry> entries;
    std::size_t i = 0;
    int64_t hits = 0;
    int64_t lookups = 0;
    for (auto _ : state) {
        const std::size_t n = i++;
        const bool wantHit = static_cast<int64_t>(n % 100) < state.range(0);
        const String text = wantHit ? texts[n % texts.size()] : String(("miss " + std::to_string(n)).c_str());
        ++lookups;
        if (const auto width = cache.Lookup(text, description, 1)) {
            ++hits;
            benchmark::DoNotOptimize(*width);
            continue;
        }
        const std::u16string& label = labels[n % labels.size()];
        fixture.font.ApplyScale();
        fixture.font.GetGlyphIndices(label, entries);
        cache.Insert(text, description, 1, fixture.font.MeasureRun(label, entries));
    }
    state.counters["hit ratio"] = lookups > 0 ? static_cast<double>(hits) / static_cast<double>(lookups) : 0;
}
BENCHMARK(BM_GetStringWidth)->Arg(100)->Arg(0);

}  // namespace
