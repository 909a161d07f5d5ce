#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/win/PresentDevice.h"
#include "ui/core/Geometry.h"
#include "ui/graphics/Direct3dDrawContext.h"

// The presenter's upload of a frame's dirty rectangles into its texture, against the upload of the
// whole surface that the dirty-rectangle bookkeeping saves: a 1440 x 740 editor whose four level
// meters (24 x 300 each) changed. The device keeps its texture in memory and presents nothing, so
// that only the presenter's own work and the copy are measured.
namespace {

constexpr int32_t kWidth = 1440;
constexpr int32_t kHeight = 740;

class MemoryTexture final : public Win::PresentTexture {
public:
    MemoryTexture(int32_t width, int32_t height)
        : width_(width), texels_(static_cast<size_t>(width) * static_cast<size_t>(height))
    {
    }
    std::optional<uint32_t> GetFormat() const override { return Win::D3DFMT_A8R8G8B8; }
    Win::HRESULT LockRect(const Win::RECT& rect, Win::LockedRect& locked) override
    {
        locked.pitch = width_ * 4;
        locked.bits = texels_.data() + int64_t{rect.top} * width_ + rect.left;
        return Win::D3D_OK;
    }
    Win::HRESULT UnlockRect() override { return Win::D3D_OK; }

private:
    int32_t width_;
    std::vector<uint32_t> texels_;
};

class NoVertexBuffer final : public Win::PresentVertexBuffer {};

class MemoryDevice final : public Win::PresentDevice {
public:
    Win::HRESULT TestCooperativeLevel() override { return Win::D3D_OK; }
    Win::HRESULT Reset() override { return Win::D3D_OK; }
    std::unique_ptr<Win::PresentVertexBuffer> CreateVertexBuffer(const Win::Quad&) override
    {
        return std::make_unique<NoVertexBuffer>();
    }
    std::unique_ptr<Win::PresentTexture> CreateTexture(int32_t width, int32_t height, uint32_t) override
    {
        return std::make_unique<MemoryTexture>(width, height);
    }
    Win::HRESULT BeginScene() override { return Win::D3D_OK; }
    Win::HRESULT DrawQuad(const Win::Matrix&, Win::PresentTexture&, Win::PresentVertexBuffer&) override
    {
        return Win::D3D_OK;
    }
    Win::HRESULT EndScene() override { return Win::D3D_OK; }
    Win::HRESULT Present() override { return Win::D3D_OK; }
};

std::vector<UI::Rect> Meters()
{
    std::vector<UI::Rect> rects;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t left = 600 + i * 40;
        rects.emplace_back(left, left + 23, 300, 599);
    }
    return rects;
}

// The present of one frame, its rectangles uploaded; a dummy window handle: the devices here need
// none.
void Run(benchmark::State& state, const std::vector<UI::Rect>& rects)
{
    auto* const window = reinterpret_cast<Win::HWND>(uintptr_t{1});
    UI::Direct3dDrawContext dc("Bench DrawContext", window, [](Win::HWND) { return std::make_unique<MemoryDevice>(); });
    dc.Resize(UI::Size(kWidth, kHeight), 1.0f);
    dc.Present(rects, window);
    int64_t pixels = 0;
    for (const UI::Rect& r : rects)
        pixels += r.Width() * r.Height();
    for (auto _ : state) {
        dc.Resize(UI::Size(kWidth, kHeight), 1.0f);
        dc.Present(rects, window);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void BM_PresentDirtyMeters(benchmark::State& state)
{
    Run(state, Meters());
}
BENCHMARK(BM_PresentDirtyMeters);

void BM_PresentWholeSurfaceReference(benchmark::State& state)
{
    Run(state, {UI::Rect(0, kWidth - 1, 0, kHeight - 1)});
}
BENCHMARK(BM_PresentWholeSurfaceReference);

}  // namespace
