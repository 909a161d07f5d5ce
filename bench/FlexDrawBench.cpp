/*
 * Compares two paint paths with bare cairo fills of the same rectangles. One path draws a random
 * scene straight through a draw context; the other paints a hosted view tree through its window's
 * frame. Scene and tree both come from generators with fixed seeds, so each pair works on the same
 * geometry and colours. The cairo references wrap the pixel buffer of a surface set up the same
 * way and scale by the same factor. Scene and tree are built, and the tree is painted once, before
 * timing starts.
 */
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "bench/CountedAllocations.h"
#include "flex/Flex.h"
#include "flex/SkiaDrawContext.h"
#include "flex/View.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"

// The flex draw context's paint of an editor-sized scene into 1280 x 800 at display scales 1 and 2:
// 300 rectangles (plain, rounded, outlined), 40 images (a small icon and a stretched nine-patch
// panel) and 40 labels. The reference fills the same 300 rectangles with plain cairo on a surface
// over the same pixels: the pixel work no draw context can avoid. LoadImage's cache hit is measured
// on its own.
//
// The same through the frame: a tree of 311 flex views laid out by Yoga (10 rows of 6 panes of 4
// leaves, panes filled, leaves filled or rounded) painted whole by a headless host window's frame
// at 1280 x 800 and display scales 1 and 2, each backing window drawing its view with its own draw
// context, counting the allocations that outlive a paint. The reference fills the same 311
// rectangles, as the layout placed them, with plain cairo over the same pixels.
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

using Rect = Brisvel::DrawContext::Rect;

// rects and colors run in parallel, one colour per rectangle, and icons and panels share an index
// too, which PaintScene relies on.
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
        // The upper bounds leave room for the largest size, so no rectangle crosses the edge: x
        // stops at 1280 - 90 = 1190 and w at 90, y at 750 and h at 50.
        std::uniform_real_distribution<float> x(0, kWidth - 90), y(0, kHeight - 50), w(8, 90), h(6, 50), c(0, 1);
        for (int i = 0; i < 300; ++i) {
            // Braces fix the order of evaluation from left to right, so the generator's draws land
            // in x, y, w, h on any compiler; ordinary call arguments would not promise that.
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
        // Made anew in each iteration, so its construction and destruction are part of the time.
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
    // The section counts its stride in 4-byte pixels and cairo wants bytes: a stride of 1280
    // becomes 5120. The surface borrows the pixels without owning them, so the draw context must
    // outlive it.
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
    // Opens the archive and loads this same icon once, so the timed calls find it already loaded.
    TheScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(Brisvel::LoadImage("UI/png/ComboBox/carrot.png"));
}
BENCHMARK(BM_LoadImageCacheHit);

// A view that fills its bounds, plain or rounded.
class FilledView : public Brisvel::View {
public:
    FilledView(Brisvel::Color color, bool rounded) : Brisvel::View(Rect{}), color_(color), rounded_(rounded) {}
    void Draw(const Rect& bounds, Brisvel::DrawContext& context) override
    {
        // fillColor is set through the derived type, so this view may be drawn with a
        // Quendle::DrawContext and no other kind.
        static_cast<Quendle::DrawContext&>(context).fillColor = color_;
        if (rounded_)
            context.FillRoundedRect(bounds, Brisvel::CornerRadii{3.0f});
        else
            context.FillRect(bounds);
    }
    Brisvel::Color Color() const { return color_; }

private:
    Brisvel::Color color_;
    bool rounded_;
};

struct HostedTree {
    explicit HostedTree(float scale)
    {
        Win::SetMonitors({{Win::RECT{0, 0, 4000, 3000}, Win::RECT{0, 0, 4000, 3000}}});
        UI::Native::HostWindowOptions options;
        options.popup = true;
        host.reset(UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, nullptr));
        host->GetFrame()->SetBackground(0xFF101418u, true);
        host->GetFrame()->SetPaintEnabled(true);
        // Converts logical lengths to device pixels. At scale 2 the width of 1280 becomes 2560,
        // and as edges are inclusive the right one is 2559.
        const auto side = [scale](int logical) { return static_cast<int32_t>(static_cast<float>(logical) * scale); };
        host->OpenAt(nullptr, nullptr, "Bench", UI::Rect(0, side(kWidth) - 1, 0, side(kHeight) - 1), true, options,
                     false);
        // The window is opened at its scaled size and then told its scale, so the root's logical
        // 1280 x 800 still fills it. The cast relies on the factory having made a
        // HostWindowWindows.
        static_cast<UI::Native::HostWindowWindows&>(*host).SetDisplayScale(scale);

        std::mt19937 random(23);
        std::uniform_real_distribution<float> c(0, 1);
        const auto color = [&] { return Brisvel::Color{c(random), c(random), c(random), 1.0f}; };
        root->GetFlex().SetFlexDirection(Brisvel::FlexDirection::Column);
        root->GetFlex().SetPadding(Brisvel::FlexEdge::All, 4.0f);
        // One root, 10 rows, 60 panes and 240 leaves make the 311 views; the 300 panes and leaves
        // go into filled.
        for (int r = 0; r < 10; ++r) {
            auto row = Make(std::make_shared<Brisvel::View>(Rect{}));
            row->GetFlex().SetFlexGrow(1.0f);
            root->InsertChild(row);
            for (int p = 0; p < 6; ++p) {
                auto pane = Make(std::make_shared<FilledView>(color(), false));
                pane->GetFlex().SetFlexGrow(1.0f);
                pane->GetFlex().SetMargin(Brisvel::FlexEdge::All, 3.0f);
                pane->GetFlex().SetPadding(Brisvel::FlexEdge::All, 6.0f);
                row->InsertChild(pane);
                // A pane is listed ahead of its leaves, so the reference fills in the same
                // back-to-front order. The pointers do not own anything; the tree keeps the views
                // alive.
                filled.push_back(pane.get());
                for (int l = 0; l < 4; ++l) {
                    auto leaf = Make(std::make_shared<FilledView>(color(), l % 2 == 1));
                    leaf->GetFlex().SetFlexGrow(1.0f);
                    leaf->GetFlex().SetMargin(Brisvel::FlexEdge::All, 2.0f);
                    pane->InsertChild(leaf);
                    filled.push_back(leaf.get());
                }
            }
        }
        // The tree is attached once it is complete and then painted once, so that the first paint
        // stays out of the timed loops.
        UI::Window::SetParent(root->GetBackingWindow(), nullptr, host->GetFrame());
        Paint();
    }
    ~HostedTree()
    {
        // The raw pointers go first, then the views, then the window that shows them; the pump
        // runs after the window is gone.
        filled.clear();
        root.reset();
        host.reset();
        Win::PumpMessages();
    }
    template <typename V>
    static std::shared_ptr<V> Make(std::shared_ptr<V> view)
    {
        view->Setup();
        return view;
    }
    void Paint() const
    {
        UI::Frame& frame = *host->GetFrame();
        frame.InvalidateRect(nullptr, frame.GetRect(), false);
        frame.Paint(true);
    }

    // Declared ahead of host because the window is created with a pointer to it; members die in
    // reverse order, so it also outlasts the window.
    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host;
    std::shared_ptr<Brisvel::View> root =
        Make(std::make_shared<Brisvel::View>(Rect{0.0f, 0.0f, 1.0f * kWidth, 1.0f * kHeight}));
    std::vector<FilledView*> filled;
};

void BM_FlexViewTreeFramePaint(benchmark::State& state)
{
    HostedTree tree(static_cast<float>(state.range(0)));
    // Read after the tree is built, so its construction is left out of the counts.
    const uint64_t madeBefore = allocations.load();
    const uint64_t freedBefore = releases.load();
    for (auto _ : state) {
        Counting scope;
        tree.Paint();
        benchmark::DoNotOptimize(tree.host->GetFrame()->GetDrawContext()->GetDIBSection()->pixels[0]);
    }
    const double iterations = std::max<double>(1.0, static_cast<double>(state.iterations()));
    state.counters["views"] = static_cast<double>(tree.filled.size() + 11);
    state.counters["allocs/paint"] = static_cast<double>(allocations.load() - madeBefore) / iterations;
    // Both differences become doubles before the subtraction, so a run that frees more than it
    // allocates shows a negative number where unsigned arithmetic would wrap. With 10 paints, 1000
    // allocations and 990 releases, allocs/paint is 100 and this is 1.
    state.counters["surviving/paint"] =
        (static_cast<double>(allocations.load() - madeBefore) - static_cast<double>(releases.load() - freedBefore)) /
        iterations;
}
BENCHMARK(BM_FlexViewTreeFramePaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FlexViewTreeFillReference(benchmark::State& state)
{
    HostedTree tree(static_cast<float>(state.range(0)));
    const double scale = static_cast<double>(state.range(0));
    const auto section = tree.host->GetFrame()->GetDrawContext()->GetDIBSection();
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(section->pixels), CAIRO_FORMAT_ARGB32,
                                            section->width, section->height, section->stride * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    struct Fill {
        UI::Rect rect;
        Brisvel::Color color;
    };
    // Rectangles and colours are copied out beforehand, so the loop touches no views and does
    // nothing but fill.
    std::vector<Fill> fills;
    for (const FilledView* view : tree.filled)
        fills.push_back({view->GetBackingWindow()->GetFrameRect(), view->Color()});
    for (auto _ : state) {
        // Roughly the frame's background 0x101418 as fractions: 16/255, 20/255 and 24/255.
        cairo_set_source_rgb(cr, 0.06, 0.08, 0.09);
        cairo_paint(cr);
        for (const Fill& f : fills) {
            cairo_set_source_rgb(cr, f.color.red, f.color.green, f.color.blue);
            // The edges are inclusive, hence the + 1: x1 = 10 and x2 = 19 is a width of 10.
            // Rounded leaves are filled square here.
            cairo_rectangle(cr, f.rect.x1, f.rect.y1, f.rect.x2 - f.rect.x1 + 1, f.rect.y2 - f.rect.y1 + 1);
            cairo_fill(cr);
        }
        benchmark::DoNotOptimize(section->pixels[0]);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_FlexViewTreeFillReference)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
