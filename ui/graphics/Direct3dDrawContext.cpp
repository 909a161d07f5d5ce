#include "ui/graphics/Direct3dDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "ui/platform/DIBSection.h"

namespace UI {

namespace {

Win::HWND NativeWindow(Win::WindowHandle window)
{
    return static_cast<Win::HWND>(const_cast<void*>(window));
}

// Four vertices in pixels for a surface of w x h, so that texel centres fall on pixel centres.
Win::Quad QuadFor(Size pixels)
{
    const float w = static_cast<float>(pixels.width);
    const float h = static_cast<float>(pixels.height);
    return Win::Quad{{
        {-0.5f, -0.5f, 0.0f, 0.0f, 1.0f},
        {-0.5f, h - 0.5f, 0.0f, 0.0f, 0.0f},
        {w - 0.5f, -0.5f, 0.0f, 1.0f, 1.0f},
        {w - 0.5f, h - 0.5f, 0.0f, 1.0f, 0.0f},
    }};
}

// Pixel coordinates to clip coordinates, the texture's first row at the top of the window.
Win::Matrix WorldFor(Size pixels)
{
    const float w = static_cast<float>(pixels.width);
    const float h = static_cast<float>(pixels.height);
    return Win::Matrix{2.0f / w, 0.0f, 0.0f, 0.0f, 0.0f,  2.0f / h,        0.0f, 0.0f,
                       0.0f,     0.0f, 1.0f, 0.0f, -1.0f, 2.0f / h - 1.0f, 0.0f, 1.0f};
}

}  // namespace

Direct3dDrawContext::Direct3dDrawContext(String name, Win::HWND window)
    : Direct3dDrawContext(std::move(name), window, &Win::CreatePresentDevice)
{
}

Direct3dDrawContext::Direct3dDrawContext(String name, Win::HWND window, Win::PresentDeviceFactory makeDevice)
    : MemoryDrawContext(std::move(name)), deviceState_(std::make_unique<DeviceState>()),
      makeDevice_(std::move(makeDevice))
{
    if (window != nullptr)
        deviceState_->enabled = CreateDevice(window);
}

Direct3dDrawContext::~Direct3dDrawContext()
{
    deviceState_->vertexBuffer.reset();
    deviceState_->texture.reset();
    deviceState_->device.reset();
    deviceState_.reset();
}

bool Direct3dDrawContext::CreateDevice(Win::HWND window)
{
    DeviceState& state = *deviceState_;
    state.texture.reset();
    state.vertexBuffer.reset();
    if (state.device != nullptr && state.device->TestCooperativeLevel() == Win::D3DERR_DEVICENOTRESET)
        return state.device->Reset() == Win::D3D_OK;
    // Lost, or usable: either way made anew, so that it follows the window as it is now.
    state.device.reset();
    if (makeDevice_)
        state.device = makeDevice_(window);
    return state.device != nullptr;
}

bool Direct3dDrawContext::CreateResources(Size pixelSize, Win::HWND window)
{
    DeviceState& state = *deviceState_;
    if (!state.enabled || !CreateDevice(window) || pixelSize.width <= 0 || pixelSize.height <= 0)
        return false;
    state.vertexBuffer = state.device->CreateVertexBuffer(QuadFor(pixelSize));
    if (state.vertexBuffer == nullptr)
        return false;
    state.texture = state.device->CreateTexture(pixelSize.width, pixelSize.height, Win::D3DFMT_A8R8G8B8);
    if (state.texture == nullptr)
        return false;
    // The surface's pixels are copied byte for byte: any other layout would show wrong colours.
    const std::optional<uint32_t> format = state.texture->GetFormat();
    state.enabled = format == Win::D3DFMT_A8R8G8B8;
    return state.enabled;
}

Rect Direct3dDrawContext::LogicalSurface() const
{
    const Size size = GetSize();
    if (size.width >= 0 && size.height >= 0)
        return Rect(0, size.width - 1, 0, size.height - 1);
    const Native::DIBSection* s = Drawable();
    if (s == nullptr)
        return Rect(0, -1, 0, -1);
    const double scale = GetScale();
    return Rect(0, static_cast<int32_t>(std::lround(s->width / scale)) - 1, 0,
                static_cast<int32_t>(std::lround(s->height / scale)) - 1);
}

bool Direct3dDrawContext::UpdateTexture(const Rect& rect)
{
    Win::PresentTexture* texture = deviceState_->texture.get();
    const Native::DIBSection* s = Drawable();
    if (texture == nullptr || s == nullptr)
        return false;
    const Rect surface = LogicalSurface();
    Rect cut(std::max(0, rect.x1), std::min(rect.x2, surface.x2), std::max(0, rect.y1), std::min(rect.y2, surface.y2));
    cut.x2 = std::max(cut.x2, cut.x1 - 1);
    cut.y2 = std::max(cut.y2, cut.y1 - 1);
    const Rect part = cut.Scale(GetScale()).Intersect(s->Bounds());
    // Nothing to copy is no failure.
    if (part.IsEmpty())
        return true;
    Win::LockedRect locked;
    if (texture->LockRect(Win::RECT{part.x1, part.y1, part.x2 + 1, part.y2 + 1}, locked) != Win::D3D_OK) {
        // The texture no longer holds what the surface shows: the next present rebuilds it whole.
        resetPending_ = true;
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(part.Width()) * 4;
    auto* target = static_cast<unsigned char*>(locked.bits);
    for (int32_t y = part.y1; y <= part.y2; ++y, target += locked.pitch)
        std::memcpy(target, s->pixels + int64_t{y} * s->stride + part.x1, rowBytes);
    if (texture->UnlockRect() != Win::D3D_OK) {
        resetPending_ = true;
        return false;
    }
    return true;
}

void Direct3dDrawContext::Present(const std::vector<Rect>& rects, Win::WindowHandle window, Win::DeviceContextHandle dc)
{
    if (!deviceState_->enabled) {
        MemoryDrawContext::Present(rects, window, dc);
        return;
    }
    if (resetPending_) {
        const Native::DIBSection* s = Drawable();
        const Size pixels = s != nullptr ? Size(s->width, s->height) : Size(0, 0);
        resetPending_ = !CreateResources(pixels, NativeWindow(window));
        if (!resetPending_)
            UpdateTexture(LogicalSurface());
        if (!deviceState_->enabled) {
            // The texture's format turned the device off: this frame already goes through GDI.
            MemoryDrawContext::Present(rects, window, dc);
            return;
        }
    } else if (deviceState_->texture != nullptr) {
        for (const Rect& rect : rects) {
            // Stale texels are never shown: the present ends here, to be rebuilt next time.
            if (!UpdateTexture(rect))
                return;
        }
    }
    if (!resetPending_)
        PresentRect(Rect(0, -1, 0, -1), window, dc);
    ForgetSize();
}

bool Direct3dDrawContext::DrawScene(Win::PresentDevice& device)
{
    const Native::DIBSection& s = *Drawable();
    return device.DrawQuad(WorldFor(Size(s.width, s.height)), *deviceState_->texture, *deviceState_->vertexBuffer) ==
           Win::D3D_OK;
}

void Direct3dDrawContext::PresentRect(const Rect& rect, Win::WindowHandle window, Win::DeviceContextHandle dc)
{
    DeviceState& state = *deviceState_;
    if (!state.enabled) {
        MemoryDrawContext::PresentRect(rect, window, dc);
        return;
    }
    Win::PresentDevice* device = state.device.get();
    if (Drawable() == nullptr || device == nullptr || state.texture == nullptr || state.vertexBuffer == nullptr)
        return;
    if (device->BeginScene() != Win::D3D_OK)
        return;
    // A scene once begun is ended, whatever failed inside it.
    const bool drawn = DrawScene(*device);
    if (device->EndScene() != Win::D3D_OK || !drawn)
        return;
    if (device->Present() != Win::D3DERR_DEVICELOST)
        return;
    // Lost: rebuilt at the next present at the latest; once at once, with everything uploaded.
    resetPending_ = true;
    if (recovering_)
        return;
    recovering_ = true;
    Present({LogicalSurface()}, window, dc);
    recovering_ = false;
}

void Direct3dDrawContext::AllocateSurface(Size size, float scale)
{
    MemoryDrawContext::AllocateSurface(size, scale);
    resetPending_ = true;
}

}  // namespace UI
