#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/canvas/Canvas.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/MemoryDrawContext.h"

// What a label costs where editors meet it most: its paint with glyphs and from its pre-rendered
// bitmap, and the text operations that measure growing prefixes (the multi-line text's split,
// eliding, the character under a position) at 100 B, 1 KB and 4 KB. Every width goes through the
// font's width cache, as in the editor, so after the first pass these measure look-ups.
namespace {

struct Editor {
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 799, 0, 599)};
    UI::DrawContext dc;

    Editor()
    {
        frame.AttachHost(&dc, &dc);
        frame.SetPaintEnabled(true);
    }
};

// Words of the editor's vocabulary, repeated to the length.
String Sentence(std::size_t bytes)
{
    static const char* const words[] = {"band", "width", "stereo", "imager", "crossover", "phase", "meter", "gain"};
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += words[i % 8];
        text += ' ';
    }
    text.resize(bytes);
    return String(std::move(text));
}

void BM_LabelPaint(benchmark::State& state)
{
    Editor editor;
    UI::Text label(&editor.frame, nullptr, "Label", "Band 1 Width 100 %", std::nullopt, 4, std::nullopt, 0xFFE0E4E8u);
    label.SetUIntProperty("Drop Shadow Color", 0xFF000000u);
    label.SetPreRendered(state.range(0) != 0);
    UI::OffscreenMemoryDrawContext dc("Bench");
    dc.Resize(UI::Size(label.GetWidth(), label.GetHeight()), 1.0f);
    for (auto _ : state) {
        label.Paint(dc);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LabelPaint)->Arg(0)->Arg(1)->ArgName("preRendered");

void BM_SplitLines(benchmark::State& state)
{
    Editor editor;
    UI::Text measure(&editor.frame, nullptr, "Measure", "");
    const String text = Sentence(static_cast<std::size_t>(state.range(0)));
    std::vector<String> lines;
    std::vector<int32_t> indents;
    for (auto _ : state) {
        lines.clear();
        indents.clear();
        UI::MultiText::SplitLines(text, 300, measure, false, lines, indents);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_SplitLines)->Arg(100)->Arg(1024)->Arg(4096);

void BM_ElideToWidth(benchmark::State& state)
{
    Editor editor;
    UI::Text label(&editor.frame, nullptr, "Label", "");
    const String text = Sentence(static_cast<std::size_t>(state.range(0)));
    // Half the text's width: the loop walks half the prefixes.
    const int32_t width = label.MeasureText(text) / 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(label.ElideToWidth(text, width));
}
BENCHMARK(BM_ElideToWidth)->Arg(100)->Arg(1024)->Arg(4096);

void BM_CharIndexAtX(benchmark::State& state)
{
    Editor editor;
    UI::Text label(&editor.frame, nullptr, "Label", Sentence(static_cast<std::size_t>(state.range(0))));
    // Beyond the end: every prefix is measured.
    const int32_t x = label.MeasureText(label.GetText()) + 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(label.CharIndexAtX(x));
}
BENCHMARK(BM_CharIndexAtX)->Arg(100)->Arg(1024)->Arg(4096);

}  // namespace
