#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Edit.h"
#include "ui/controls/ScrubText.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

// The text work of the value fields: the edit field's numeric rule over a mix of what users type
// (decimal, out of range, hexadecimal, no number), and the scrub text's readout as its value moves.
namespace {

struct Editor {
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 799, 0, 599)};
    UI::Window root{&frame, nullptr, "Root"};
};

constexpr int kTexts = 100000;

std::vector<String> TypedTexts()
{
    static const char* const samples[] = {"12.5", "-3", "300", "0x1f", "$ff", "0x1FF", "ff", "abc", "0.004", "127"};
    std::vector<String> texts;
    texts.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i)
        texts.emplace_back(samples[i % 10]);
    return texts;
}

void BM_NormalizeNumericText(benchmark::State& state)
{
    Editor editor;
    UI::Edit edit(&editor.frame, &editor.root, "Value Edit");
    edit.minimum = 0.0f;
    edit.maximum = 255.0f;
    edit.hexInput = true;
    edit.autoDecimals = state.range(0) != 0;
    const std::vector<String> texts = TypedTexts();
    for (auto _ : state) {
        for (const String& typed : texts) {
            String text = typed;
            edit.NormalizeNumericText(text);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_NormalizeNumericText)->Arg(0)->Arg(1)->ArgName("autoDecimals")->Unit(benchmark::kMillisecond);

void BM_ScrubTextUpdateText(benchmark::State& state)
{
    Editor editor;
    Controller::FloatParamMemory frequency(440.0f, value_range<float>(20.0f, 20000.0f));
    UI::ScrubText scrub(&editor.frame, &editor.root, "Frequency", &frequency);
    scrub.logarithmic = state.range(0) != 0;
    scrub.SetBoolProperty(UI::ScrubText::kRatioControl, true);
    scrub.SetStringProperty(UI::ScrubText::kRatioSuffix, " Hz");
    float value = 20.0f;
    // Each new value reaches UpdateText once, through the parameter view's value hook.
    for (auto _ : state) {
        frequency.SetValue(value);
        benchmark::DoNotOptimize(scrub.GetShownText());
        value = value < 19000.0f ? value * 1.01f : 20.0f;
    }
}
BENCHMARK(BM_ScrubTextUpdateText)->Arg(0)->Arg(1)->ArgName("logarithmic");

}  // namespace
