#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "ui/canvas/Canvas.h"
#include "ui/controls/ToolTip.h"
#include "ui/core/Frame.h"
#include "ui/graphics/Font.h"

// What controls pay to measure and fit text through UI::Font: GetStringWidth with the canvas's
// width cache beside the uncached measuring it saves, FitText of a 200-character text beside one
// measuring of that text, and a tool tip wrapping 2000 characters at 400 beside one measuring of
// the whole text.

namespace {

const char* const kLabel = "Band 2 Width Percent";

std::string Sentence(std::size_t length)
{
    const std::string words = "the stereo width of each band is set on its own with a meter beside it ";
    std::string text;
    while (text.size() < length)
        text += words;
    text.resize(length);
    return text;
}

struct Fixture {
    Fixture()
    {
        if (font.GetRenderer() == nullptr)
            std::abort();
    }
    UI::Canvas canvas{"PXI", 1, "UI/Layout", UI::LayoutCacheSettings{true, std::nullopt}};
    UI::Font font{&canvas, UI::FontDescription("Arial", 11)};
};

// The reference: measured every time.
void BM_GetTextWidthUncached(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.font.GetTextWidth(kLabel, 1));
}
BENCHMARK(BM_GetTextWidthUncached);

void BM_GetStringWidthCached(benchmark::State& state)
{
    Fixture fixture;
    fixture.font.GetStringWidth(kLabel, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.font.GetStringWidth(kLabel, 1));
}
BENCHMARK(BM_GetStringWidthCached);

// With a translator the cache is skipped: the same cost as the reference plus the callback.
void BM_GetStringWidthTranslated(benchmark::State& state)
{
    Fixture fixture;
    fixture.canvas.SetTextCallback([](const String& text) { return text; });
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.font.GetStringWidth(kLabel, 1));
}
BENCHMARK(BM_GetStringWidthTranslated);

// The references of FitText (200 characters) and of the tool tip (2000): one uncached measuring
// of the whole text.
void BM_MeasureText(benchmark::State& state)
{
    Fixture fixture;
    const String text(Sentence(static_cast<std::size_t>(state.range(0))).c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.font.GetTextWidth(text, 1));
}
BENCHMARK(BM_MeasureText)->Arg(200)->Arg(2000);

// Fitting into a third of the text's width; every prefix is new to the width cache only once.
void BM_FitText200(benchmark::State& state)
{
    Fixture fixture;
    const String text(Sentence(200).c_str());
    const int32_t limit = fixture.font.GetTextWidth(text, 1) / 3;
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.font.FitText(text, limit, mode));
}
BENCHMARK(BM_FitText200)->Arg(0)->Arg(1);

void BM_ToolTipWrap2000(benchmark::State& state)
{
    UI::Canvas canvas{"PXI", 1, "UI/Layout", UI::LayoutCacheSettings{true, std::nullopt}};
    UI::Frame frame(&canvas, UI::Point(0, 0), UI::Rect(0, 799, 0, 599));
    UI::SimpleToolTip tip(&frame);
    tip.SetWrap(true, 400);
    const String texts[2] = {String(Sentence(2000).c_str()), String((Sentence(1999) + ".").c_str())};
    std::size_t next = 0;
    for (auto _ : state) {
        // Alternating texts: the same text twice would not wrap again.
        tip.SetText(texts[next]);
        next ^= 1;
    }
    benchmark::DoNotOptimize(tip.GetLines().size());
}
BENCHMARK(BM_ToolTipWrap2000);

}  // namespace
