/*
 * Times axis conversions and editor painting. For each axis, one benchmark calls the scale object
 * and its partner computes the formula inline over the same inputs, so the difference between the
 * two is the cost of the object. The conversions are summed and the sum is kept alive, so the
 * compiler cannot drop them. The paint benchmark builds its editor once, untimed, and then redraws
 * all of it on each pass.
 */
#include <cmath>

#include <benchmark/benchmark.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/FreqScale.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/MagScale.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/MemoryDrawContext.h"

// The spectrum view's axes: 1000 conversions through the scale objects (reading the range from
// their parameters each time, as the view does) beside plain loops of the same formulas with the
// range held in locals.
namespace {

// Also the divisor in FrequencyOf, so the inputs span the range whatever the count is.
constexpr int kConversions = 1000;
constexpr double kLow = 20.0;
constexpr double kHigh = 20000.0;
constexpr int kWidth = 1000;

// The types 0 to 5 are the benchmark arguments; 5 takes the default branch, a plain logarithm,
// which needs f above 0. The caller subtracts the value at kLow and divides by the span, so
// constant factors and the base of the logarithm cancel out.
double Warp(int type, double f)
{
    switch (type) {
    case 0:
        return f;
    case 1:
        return 1127.01048 * std::log(1.0 + f / 700.0);
    case 2: {
        const double r = f / 600.0;
        // This is 6 times the inverse hyperbolic sine of r, written out.
        return 6.0 * std::log(r + std::sqrt(r * r + 1.0));
    }
    case 3:
        return std::log(f + 100.0);
    case 4:
        return std::log(f + 20.0);
    default:
        return std::log(f);
    }
}

double FrequencyOf(int i)
{
    // Evaluated left to right in double, so nothing is lost to integer division: i = 500 gives
    // 10010 Hz. The last index, 999, stays just below kHigh.
    return kLow + (kHigh - kLow) * i / kConversions;
}

void BM_FreqScaleToPixel(benchmark::State& state)
{
    UI::FreqScale scale("Freq Scale", false);
    scale.step = 1;
    scale.extent = kWidth;
    scale.SetFrequencyLimits(value_range<float>(kLow, kHigh));
    scale.SetRange(kLow, kHigh);
    // The same number selects the branch of Warp in the formula benchmark.
    scale.SetScaleType(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kConversions; ++i)
            sum += scale.FrequencyToPixel(FrequencyOf(i), true).first;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_FreqScaleToPixel)->DenseRange(0, 5)->ArgName("type");

void BM_FreqFormulaToPixel(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    const double last = kWidth - 1;
    for (auto _ : state) {
        // The ends are warped once per pass and not once per conversion, which is the saving the
        // reference shows.
        const double sLow = Warp(type, kLow);
        const double span = Warp(type, kHigh) - sLow;
        int sum = 0;
        for (int i = 0; i < kConversions; ++i) {
            // Stretches 0..1 over -0.4999..999.4999, so that after rounding the end pixels get as
            // wide a share as the others. For type 0 and i = 250 the share is 0.25, x is about
            // 249.50005 and the pixel is 250.
            double x = (Warp(type, FrequencyOf(i)) - sLow) / span * (last + 0.9998) - 0.4999;
            x = x < 0 ? 0 : (x > last ? last : x);
            // Adding 0.5 and truncating rounds correctly because x was clamped to 0 or more.
            sum += static_cast<int>(x + 0.5);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_FreqFormulaToPixel)->DenseRange(0, 5)->ArgName("type");

void BM_MagScaleToPixel(benchmark::State& state)
{
    UI::MagScale scale("Mag Scale");
    // 400 pixels correspond to last = 399 in BM_MagFormulaToPixel; the range must match there too.
    scale.pixelCount = 400;
    scale.SetRange(-120.0f, 0.0f);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kConversions; ++i)
            sum += scale.AmplitudeToPixel(1.0 / (1 + i), true);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_MagScaleToPixel);

void BM_MagFormulaToPixel(benchmark::State& state)
{
    const double lo = -120.0;
    const double hi = 0.0;
    const double last = 399;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kConversions; ++i) {
            const double amplitude = 1.0 / (1 + i);
            // The factor is 20 / ln 10, which turns a natural logarithm into decibels: 0.1 gives
            // -20. The floor of -400 keeps zero away from the logarithm; the inputs here go no
            // lower than 0.001, or -60 dB.
            const double db = amplitude < 1e-20 ? -400.0 : 8.685889638065037 * std::log(amplitude);
            // Pixels count downwards from the top: 0 dB gives -0.4999, clamped to 0, and -120 dB
            // gives 399.4999, clamped to 399.
            double y = (last + 0.4999) - (db - lo) / (hi - lo) * (last + 0.9998);
            y = y < 0 ? 0 : (y > last ? last : y);
            sum += y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_MagFormulaToPixel);

// A full paint of an editor-sized window (720 x 370) holding four windows of every type the
// layout registry makes, each given a text where it has one, into a memory bitmap at display
// scale 1 and 2. One display frame lasts 16.7 ms.
constexpr int32_t kEditorWidth = 720;
constexpr int32_t kEditorHeight = 370;

// The canvas is declared before the frame, which takes its address.
struct RegistryEditor {
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, kEditorWidth - 1, 0, kEditorHeight - 1)};
    UI::OffscreenMemoryDrawContext dc{"Bench DrawContext"};
    int windows = 0;

    explicit RegistryEditor(float scale)
    {
        Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName);
        // Must come before the loop over GetTypeNames, which would otherwise not list these types.
        UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
        frame.AttachHost(&dc, &dc);
        dc.Resize(UI::Size(kEditorWidth, kEditorHeight), scale);
        frame.SetBackground(0xFF202428u, true);
        frame.SetPaintEnabled(true);
        auto* root = new UI::Window(&frame, nullptr, "Editor");
        root->SetBounds(0, 0, kEditorWidth, kEditorHeight);
        frame.SetRootWindow(root);
        const UI::WindowFactory& factory = canvas.GetWindowFactory();
        for (int copy = 0; copy < 4; ++copy) {
            for (const auto& entry : factory.GetTypeNames()) {
                Quendle::DesignInterface* made =
                    factory.CreateWindow(entry.first, &frame, root->GetDesignInterface(), entry.first);
                // A type that yields no window is skipped without being counted, so it leaves no
                // gap in the grid.
                if (made == nullptr)
                    continue;
                UI::Window* window = made->GetWindow();
                window->SetStringProperty("Text", "Gain");
                // Ten columns, filled row by row: window 23 lands in column 3, row 2, at x = 217,
                // y = 64. The tenth column ends at 709, inside the width of 720; twelve rows fit
                // the height.
                const int32_t column = windows % 10;
                const int32_t row = windows / 10;
                window->SetBounds(4 + column * 71, 4 + row * 30, 66, 24);
                ++windows;
            }
        }
        // The first paint happens here, so its one-time costs stay out of the timed loop.
        frame.Paint(true);
    }
};

void BM_RegistryLayoutFullPaint(benchmark::State& state)
{
    RegistryEditor editor(static_cast<float>(state.range(0)));
    const UI::Rect whole(0, kEditorWidth - 1, 0, kEditorHeight - 1);
    for (auto _ : state) {
        // Marks the whole area as needing a repaint, since nothing in the editor changes between
        // passes.
        editor.frame.InvalidateRect(nullptr, whole, false);
        editor.frame.Paint(true);
        // Makes the compiler treat the bitmap's memory as read, so the drawing's writes are kept.
        benchmark::ClobberMemory();
    }
    state.counters["windows"] = editor.windows;
}
BENCHMARK(BM_RegistryLayoutFullPaint)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMillisecond);

}  // namespace
