#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/ImageSlider.h"
#include "ui/core/Frame.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"
#include "ui/graphics/ImageCache.h"
#include "ui/graphics/MemoryDrawContext.h"

// One paint of the whole frame over 200 bitmaps and 200 image sliders that share 10 archive images
// (7 for the bitmaps, track, fill and handle for the sliders), with what reached the archive and
// the decoder in each paint after the first (the goal: nothing). The reference paints 400 plain
// windows of the same sizes with one rectangle fill each: the frame's own cost with no image.

namespace {

constexpr int32_t kWidth = 900;
constexpr int32_t kHeight = 600;
const UI::Rect kWhole(0, kWidth - 1, 0, kHeight - 1);
constexpr int kEach = 200;

constexpr const char* kBitmapImages[] = {
    "UI/png/Alert.png",
    "UI/png/Assistant/Assistant.png",
    "UI/png/Buttons/Pixmap/Normal.png",
    "UI/png/Buttons/OnOff/On.png",
    "UI/png/Buttons/MouseOver/Off.png",
    "UI/png/RadioButton/On.png",
    "UI/png/Buttons/Panel.png",
};

void OpenArchive()
{
    if (!Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName))
        std::abort();
}

class FilledWindow : public UI::Window {
public:
    FilledWindow(UI::Frame* frame, UI::Window* parent) : UI::Window(frame, parent, "Cell") {}
    void Paint(UI::DrawContext& dc) override { dc.FillRect(GetClientRect(), UI::DrawContext::kFill, 0xFF607080u, 255); }
};

// Bitmaps 40 x 40 in rows of 20, the sliders 120 x 16 below them in rows of 7.
UI::Rect BitmapCell(int i)
{
    const int32_t x = (i % 20) * 44 + 4;
    const int32_t y = (i / 20) * 22 + 4;
    return UI::Rect(x, x + 39, y, y + 19);
}
UI::Rect SliderCell(int i)
{
    const int32_t x = (i % 7) * 126 + 4;
    const int32_t y = 230 + (i / 7) * 12;
    return UI::Rect(x, x + 119, y, y + 11);
}

struct Editor {
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), kWhole};
    UI::OffscreenMemoryDrawContext dc{"Bench DrawContext"};
    UI::Window* panel = nullptr;

    Editor()
    {
        frame.AttachHost(&dc, &dc);
        frame.SetPaintEnabled(true);
        panel = new UI::Window(&frame, nullptr, "Panel");
        panel->SetBounds(0, 0, kWidth, kHeight);
    }
    void Paint()
    {
        frame.InvalidateRect(nullptr, kWhole, false);
        frame.Paint(true);
    }
    void AddImageWindows()
    {
        for (int i = 0; i < kEach; ++i) {
            auto* bitmap = new UI::Bitmap(&frame, panel, "Icon");
            bitmap->SetBounds(BitmapCell(i));
            bitmap->SetStringProperty(UI::Bitmap::kImage, kBitmapImages[i % 7]);
            auto* slider = new UI::ImageSlider(&frame, panel, "Slider");
            slider->SetBounds(SliderCell(i));
            slider->SetStringProperty(UI::ImageSlider::kTrackImage, "UI/png/ImageSlider/Track.png");
            slider->SetStringProperty(UI::ImageSlider::kTrackFillImage, "UI/png/ImageSlider/Fill.png");
            slider->SetStringProperty(UI::ImageSlider::kHandleImage, "UI/png/ImageSlider/Handle.png");
            slider->SetPosition(static_cast<unsigned int>(i % 100));
        }
    }
    void AddPlainWindows()
    {
        for (int i = 0; i < kEach; ++i) {
            (new FilledWindow(&frame, panel))->SetBounds(BitmapCell(i));
            (new FilledWindow(&frame, panel))->SetBounds(SliderCell(i));
        }
    }
};

void BM_PaintBitmapsAndImageSliders(benchmark::State& state)
{
    OpenArchive();
    Editor editor;
    editor.AddImageWindows();
    // The first paint decodes; every later one should find each bitmap on its image.
    editor.Paint();
    const UI::ImageCache::Counts before = UI::ImageCache::Instance().GetCounts();
    for (auto _ : state) {
        editor.Paint();
        benchmark::ClobberMemory();
    }
    const UI::ImageCache::Counts after = UI::ImageCache::Instance().GetCounts();
    const auto paints = static_cast<double>(state.iterations());
    state.counters["decodes/paint"] = static_cast<double>(after.decodes - before.decodes) / paints;
    state.counters["lookups/paint"] = static_cast<double>(after.archiveLookups - before.archiveLookups) / paints;
}
BENCHMARK(BM_PaintBitmapsAndImageSliders)->Unit(benchmark::kMicrosecond);

void BM_PaintPlainWindowsReference(benchmark::State& state)
{
    Editor editor;
    editor.AddPlainWindows();
    editor.Paint();
    for (auto _ : state) {
        editor.Paint();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintPlainWindowsReference)->Unit(benchmark::kMicrosecond);

}  // namespace
