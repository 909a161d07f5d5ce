// The animation overlay: composing layers on the OpenGL render thread and in software, the command
// queue between the UI thread and the render thread, and the frame-rate controller that runs once
// per frame.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/graphics/PixelOps.h"
#include "ui/graphics/gl/CommandQueue.h"
#include "ui/graphics/gl/FrameRateController.h"
#include "ui/graphics/gl/GLSurface.h"
#include "ui/graphics/gl/LumavaneImpl.h"
#include "ui/platform/LumavaneFallbackImpl.h"

namespace {

// A section of one colour, handed over as the window core hands its copies.
Lumavane::PixelBuffer Filled(int32_t width, int32_t height, uint32_t colour)
{
    auto section = std::make_unique<UI::Native::DIBSection>();
    section->Create(UI::Size(width, height), 1.0f);
    if (section->pixels != nullptr)
        std::fill_n(section->pixels, static_cast<int64_t>(section->stride) * height, colour);
    return Lumavane::MakePixelBuffer(std::move(section));
}

// The headless drawable of the given size; the frame ends with glFinish, without the read-back
// that a headless swap adds, so that only the composition is timed.
class BenchDelegate final : public Lumavane::LumavaneImpl::DrawingDelegate {
public:
    BenchDelegate(Lumavane::GLSurface* surface, int32_t width, int32_t height)
        : surface_(surface), width_(width), height_(height)
    {
    }
    void MakeCurrent() override { surface_->MakeCurrent(width_, height_); }
    void SwapBuffers() override { glFinish(); }
    std::pair<int32_t, int32_t> GetSize() override { return {width_, height_}; }

private:
    Lumavane::GLSurface* surface_;
    int32_t width_;
    int32_t height_;
};

// The background and four half-size premultiplied layers, all drawn every frame; nothing is
// uploaded once the first frame has run. The first layer steps a pixel to and fro every frame, as
// an animated layer moves: a frame that shows nothing new is kept, not drawn.
void BM_GLCompose4Layers(benchmark::State& state)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    std::unique_ptr<Lumavane::GLSurface> surface = Lumavane::GLSurface::Create(nullptr, width, height);
    if (surface == nullptr) {
        state.SkipWithError("no EGL display with OpenGL 2.0 here");
        return;
    }
    {
        Lumavane::LumavaneImpl service(
            nullptr, [] { return 0.0; }, 60.0f);
        BenchDelegate delegate(surface.get(), width, height);
        surface->MakeCurrent(width, height);
        std::unique_ptr<Lumavane::FrameDrawing> drawing = Lumavane::MakeOpenGLDrawing();
        service.UpdateBackground(Filled(width, height, 0xFF203040u));
        std::vector<std::unique_ptr<Lumavane::LumavaneInterface::OverlayInterface>> layers;
        for (int i = 0; i < 4; ++i) {
            layers.push_back(service.CreateOverlay());
            layers.back()->SetContent(Filled(width / 2, height / 2, 0x80400000u));
            layers.back()->SetPosition(static_cast<float>(i * width / 8), static_cast<float>(i * height / 8));
        }
        service.RenderFrame(delegate, *drawing);
        float step = 1.0f;
        for (auto _ : state) {
            layers.front()->SetPosition(step, 0.0f);
            step = 1.0f - step;
            service.RenderFrame(delegate, *drawing);
        }
        state.SetItemsProcessed(state.iterations());
        service.ReleaseGLResources();
    }
    surface->ReleaseCurrent();
}
BENCHMARK(BM_GLCompose4Layers)->Args({720, 370})->Args({1440, 740})->Unit(benchmark::kMicrosecond)->UseRealTime();

// The software service's composition: four half-size premultiplied layers, each shown with a
// view origin that wraps in both directions (four rectangle blends a layer), blended over the
// whole window; the reference blends the same four areas from unwrapped layers in one rectangle
// each, so the figures show what the wrap-around adds.
struct SoftwareScene {
    SoftwareScene(int32_t w, int32_t h) : width(w), height(h), target(static_cast<size_t>(w) * h, 0xFF203040u)
    {
        for (int i = 0; i < 4; ++i)
            layers.push_back(Filled(w / 2, h / 2, 0x80400000u));
    }
    std::pair<float, float> PositionOf(int i) const
    {
        return {static_cast<float>(i * width / 8), static_cast<float>(i * height / 8)};
    }
    int32_t width;
    int32_t height;
    std::vector<uint32_t> target;
    std::vector<Lumavane::PixelBuffer> layers;
};

void BM_SoftwareCompose4Layers(benchmark::State& state)
{
    SoftwareScene scene(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const UI::Rect clip(0, scene.width - 1, 0, scene.height - 1);
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            const Lumavane::PixelBuffer& layer = scene.layers[i];
            UI::Native::LumavaneFallbackImpl::BlendLayer(layer, scene.PositionOf(i),
                                                         {layer.size.width / 3, layer.size.height / 3},
                                                         scene.target.data(), scene.width, clip);
        }
        benchmark::DoNotOptimize(scene.target.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SoftwareCompose4Layers)->Args({720, 370})->Args({1440, 740})->Unit(benchmark::kMicrosecond);

void BM_ReferencePlainBlend4Layers(benchmark::State& state)
{
    SoftwareScene scene(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            const Lumavane::PixelBuffer& layer = scene.layers[i];
            const auto [x, y] = scene.PositionOf(i);
            UI::BlendPremultipliedRect(layer.pixels, layer.stride,
                                       UI::Rect(0, layer.size.width - 1, 0, layer.size.height - 1), scene.target.data(),
                                       scene.width, UI::Point(static_cast<int32_t>(x), static_cast<int32_t>(y)));
        }
        benchmark::DoNotOptimize(scene.target.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferencePlainBlend4Layers)->Args({720, 370})->Args({1440, 740})->Unit(benchmark::kMicrosecond);

constexpr int kQueueItems = 100000;

// One command's worth of payload: moved, never copied.
using Payload = std::unique_ptr<uint64_t>;

void BM_CommandQueueTwoThreads(benchmark::State& state)
{
    for (auto _ : state) {
        Lumavane::CommandQueue<Payload> queue;
        std::thread consumer([&] {
            Payload item;
            uint64_t sum = 0;
            for (int received = 0; received < kQueueItems;) {
                if (queue.TryDequeue(item)) {
                    sum += *item;
                    ++received;
                }
            }
            benchmark::DoNotOptimize(sum);
        });
        for (int i = 0; i < kQueueItems; ++i)
            queue.Enqueue(std::make_unique<uint64_t>(i));
        consumer.join();
    }
    state.SetItemsProcessed(state.iterations() * kQueueItems);
}
BENCHMARK(BM_CommandQueueTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: a plain mutex around a deque.
void BM_MutexDequeTwoThreads(benchmark::State& state)
{
    for (auto _ : state) {
        std::mutex lock;
        std::deque<Payload> queue;
        std::thread consumer([&] {
            uint64_t sum = 0;
            for (int received = 0; received < kQueueItems;) {
                Payload item;
                {
                    const std::lock_guard<std::mutex> held(lock);
                    if (!queue.empty()) {
                        item = std::move(queue.front());
                        queue.pop_front();
                    }
                }
                if (item != nullptr) {
                    sum += *item;
                    ++received;
                }
            }
            benchmark::DoNotOptimize(sum);
        });
        for (int i = 0; i < kQueueItems; ++i) {
            Payload item = std::make_unique<uint64_t>(i);
            const std::lock_guard<std::mutex> held(lock);
            queue.push_back(std::move(item));
        }
        consumer.join();
    }
    state.SetItemsProcessed(state.iterations() * kQueueItems);
}
BENCHMARK(BM_MutexDequeTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameRateControllerUpdate(benchmark::State& state)
{
    Lumavane::FrameRateController controller;
    controller.Init(60.0f);
    uint32_t queued = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(controller.Update(queued));
        queued = (queued + 1) % 7;
    }
}
BENCHMARK(BM_FrameRateControllerUpdate);

}  // namespace
