#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "design/PixelZoom.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/graphics/PalettePng.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/PNGWriter.h"

// The pixel loupe's paint over a 1440 x 740 editor frame at zoom 8 (its two snapshots of the
// source, of the shown pixels and of the readout's, the resampling, both design grids, the pixel
// grid, the readouts and the controls), beside one snapshot of the whole source, the least a
// picture of the frame costs. And the palette PNG writer on a
// 400 x 300 screenshot, with and without its size search, beside the presenter's RGBA writer of
// the same pixels.
namespace {

// Flat panels, a gradient and a few rows of detail, as an editor screenshot has.
void PaintScreenshotLike(UI::DrawContext& dc, int32_t width, int32_t height)
{
    dc.FillRect(UI::Rect(0, width - 1, 0, height - 1), UI::DrawContext::kFill, 0xFF202830u, 255);
    for (int32_t x = 0; x < width; ++x)
        dc.FillRect(UI::Rect(x, x, height / 3, height / 2), UI::DrawContext::kFill,
                    0xFF000000u | static_cast<uint32_t>(x * 255 / width) * 0x010101u, 255);
    for (int32_t y = height / 2; y < height; y += 9)
        for (int32_t x = 0; x < width; x += 13)
            dc.FillRect(UI::Rect(x, x + 8, y, y + 4), UI::DrawContext::kFill,
                        0xFF000000u | static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) << 8 | 0x3366CCu, 255);
}

struct Loupe {
    std::unique_ptr<UI::Canvas> canvas = std::make_unique<UI::Canvas>("UI/Layouts");
    std::unique_ptr<UI::Native::HostWindow> editor{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Editor", nullptr, nullptr)};
    std::unique_ptr<UI::Native::HostWindow> panel{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Panel", nullptr, nullptr)};
    std::unique_ptr<UI::PixelZoom> zoom;
    UI::OffscreenMemoryDrawContext target{"Loupe"};

    Loupe()
    {
        canvas->InstallDefaultFonts();
        editor->OpenAt(nullptr, nullptr, "Editor", UI::Rect(0, 1439, 0, 739), true, UI::Native::HostWindowOptions(),
                       false);
        panel->OpenAt(nullptr, nullptr, "Panel", UI::Rect(0, 249, 0, 599), true, UI::Native::HostWindowOptions(),
                      false);
        UI::Frame* const frame = editor->GetFrame();
        frame->GetDrawContext()->Resize(UI::Size(1440, 740), 1.0f);
        PaintScreenshotLike(*frame->GetDrawContext(), 1440, 740);
        zoom = std::make_unique<UI::PixelZoom>(panel->GetFrame(), nullptr);
        zoom->SetBounds(0, 0, 250, 600);
        zoom->GetShowPixelGrid().SetValue(true);
        zoom->SetSourceFrame(frame);
        Win::SetCursorPos(700, 400);
        target.Resize(UI::Size(250, 600), 1.0f);
    }
    ~Loupe()
    {
        zoom.reset();
        panel->Close();
        editor->Close();
        Win::PumpMessages();
    }
    UI::BaseMemoryDrawContext& Source() const
    {
        return *dynamic_cast<UI::BaseMemoryDrawContext*>(editor->GetFrame()->GetDrawContext());
    }
};

void LoupePaint(benchmark::State& state)
{
    Loupe loupe;
    if (loupe.zoom->GetSourceDrawContext() == nullptr || loupe.zoom->GetZoom() != 8) {
        state.SkipWithError("the loupe has no memory source");
        return;
    }
    for (auto _ : state) {
        // As the frame paints it, so that its controls' rendered strings are kept.
        UI::Window::PaintChild(loupe.target, loupe.zoom.get());
        benchmark::ClobberMemory();
    }
}

void SourceSnapshot(benchmark::State& state)
{
    Loupe loupe;
    for (auto _ : state)
        benchmark::DoNotOptimize(loupe.Source().Snapshot());
}

struct Screenshot {
    UI::OffscreenMemoryDrawContext dc{"Screenshot"};
    UI::Bmp::Bitmap bitmap{400, 300};
    std::string path = "/tmp/qx-pixelzoom-bench-" + std::to_string(::getpid()) + ".png";

    Screenshot()
    {
        dc.Resize(UI::Size(400, 300), 1.0f);
        PaintScreenshotLike(dc, 400, 300);
        const UI::Native::DIBSection& section = *dc.GetDIBSection();
        for (uint32_t y = 0; y < 300; ++y) {
            for (uint32_t x = 0; x < 400; ++x) {
                const uint32_t pixel = section.pixels[y * static_cast<uint32_t>(section.stride) + x];
                bitmap.RedRow(y)[x] = static_cast<float>((pixel >> 16) & 0xFFu);
                bitmap.GreenRow(y)[x] = static_cast<float>((pixel >> 8) & 0xFFu);
                bitmap.BlueRow(y)[x] = static_cast<float>(pixel & 0xFFu);
            }
        }
    }
    ~Screenshot() { std::remove(path.c_str()); }
};

void PalettePng(benchmark::State& state)
{
    Screenshot shot;
    const bool search = state.range(0) != 0;
    for (auto _ : state) {
        if (UI::Bmp::WritePalettePng(String(shot.path.c_str()), shot.bitmap, search, UI::Bmp::PngOptions()) != 0) {
            state.SkipWithError("the write failed");
            return;
        }
    }
}

void PresenterPng(benchmark::State& state)
{
    Screenshot shot;
    for (auto _ : state) {
        if (UI::Native::WritePNG(*shot.dc.GetDIBSection(), String(shot.path.c_str())).has_value()) {
            state.SkipWithError("the write failed");
            return;
        }
    }
}

BENCHMARK(LoupePaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(SourceSnapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(PalettePng)->ArgName("search")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PresenterPng)->Unit(benchmark::kMillisecond);

}  // namespace
