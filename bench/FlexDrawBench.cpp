#include <benchmark/benchmark.h>
#include <cairo.h>

#include <random>
#include <string>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "flex/SkiaDrawContext.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

// The flex draw context's paint of an editor-sized scene into 1280 x 800 at display scales 1 and 2:
// 300 rectangles (plain, rounded, outlined), 40 images (a small icon and a stretched nine-patch
// panel) and 40 labels. The reference fills the same 300 rectangles with plain cairo on a surface
// over the same pixels: the pixel work no draw context can avoid. LoadImage's cache hit is measured
// on its own.
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

using Rect = Brisvel::DrawContext::Rect;

struct Scene {
    std::vector<Rect> rects;
    std::vector<Brisvel::Color> colors;
    std::vector<Brisvel::Point> icons;
    std::vector<Rect> panels;
    std::vector<Brisvel::Point> labels;
    Brisvel::Image icon;
    Brisvel::Image panel;
    Brisvel::Typeface typeface{Brisvel::FontResourceFile{"UI/fonts/Roboto-Regular.ttf"}, 11.0f};
};

const Scene& TheScene()
{
    static const Scene scene = [] {
        Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName);
        Scene s;
        std::mt19937 random(17);
        std::uniform_real_distribution<float> x(0, kWidth - 90), y(0, kHeight - 50), w(8, 90), h(6, 50), c(0, 1);
        for (int i = 0; i < 300; ++i) {
            s.rects.push_back(Rect{x(random), y(random), w(random), h(random)});
            s.colors.push_back(Brisvel::Color{c(random), c(random), c(random), 1.0f});
        }
        for (int i = 0; i < 20; ++i) {
            s.icons.push_back(Brisvel::Point{x(random), y(random)});
            s.panels.push_back(Rect{x(random), y(random), 80.0f, 40.0f});
        }
        for (int i = 0; i < 40; ++i)
            s.labels.push_back(Brisvel::Point{x(random), y(random) + 20.0f});
        s.icon = *Brisvel::LoadImage("UI/png/ComboBox/carrot.png");
        s.panel = *Brisvel::LoadImage("UI/png/Buttons/Panel.png");
        s.panel.centerInsets = Brisvel::Image::CenterInsets{3, 3, 3, 3};
        return s;
    }();
    return scene;
}

void PaintScene(Quendle::DrawContext& context, const Scene& scene)
{
    for (size_t i = 0; i < scene.rects.size(); ++i) {
        context.fillColor = scene.colors[i];
        context.strokeColor = scene.colors[i];
        switch (i % 3) {
        case 0:
            context.FillRect(scene.rects[i]);
            break;
        case 1:
            context.FillRoundedRect(scene.rects[i], Brisvel::CornerRadii{4.0f});
            break;
        default:
            context.StrokeRect(scene.rects[i]);
            break;
        }
    }
    for (size_t i = 0; i < scene.icons.size(); ++i) {
        context.DrawImage(scene.icon, scene.icons[i]);
        context.DrawImage(scene.panel, Rect{0.0f, 0.0f, scene.panel.nominalWidth, scene.panel.nominalHeight},
                          scene.panels[i]);
    }
    context.strokeColor = Brisvel::Color{0.9f, 0.9f, 0.9f, 1.0f};
    for (const Brisvel::Point& at : scene.labels)
        context.DrawText(scene.typeface, "Stereo width", at, 0);
}

void BM_FlexPaint(benchmark::State& state)
{
    const Scene& scene = TheScene();
    UI::MemoryDrawContext classic("bench");
    classic.Resize(UI::Size{kWidth, kHeight}, static_cast<float>(state.range(0)));
    for (auto _ : state) {
        Quendle::DrawContext context(classic);
        PaintScene(context, scene);
        benchmark::DoNotOptimize(classic.GetDIBSection()->pixels[0]);
    }
}
BENCHMARK(BM_FlexPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PlainCairoFills(benchmark::State& state)
{
    const Scene& scene = TheScene();
    UI::MemoryDrawContext classic("bench");
    const double scale = static_cast<double>(state.range(0));
    classic.Resize(UI::Size{kWidth, kHeight}, static_cast<float>(scale));
    const auto section = classic.GetDIBSection();
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(section->pixels), CAIRO_FORMAT_ARGB32,
                                            section->width, section->height, section->stride * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    for (auto _ : state) {
        for (size_t i = 0; i < scene.rects.size(); ++i) {
            const Rect& r = scene.rects[i];
            cairo_set_source_rgb(cr, scene.colors[i].red, scene.colors[i].green, scene.colors[i].blue);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
            cairo_fill(cr);
        }
        benchmark::DoNotOptimize(section->pixels[0]);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_PlainCairoFills)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LoadImageCacheHit(benchmark::State& state)
{
    TheScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(Brisvel::LoadImage("UI/png/ComboBox/carrot.png"));
}
BENCHMARK(BM_LoadImageCacheHit);

}  // namespace
