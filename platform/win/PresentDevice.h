#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/win/Com.h"
#include "platform/win/Window.h"

// The presentation device of the editor's visible windows, as small as the presenter's calls: a
// device made for a window, a texture it fills a rectangle at a time, one screen-filling quad
// drawn between BeginScene and EndScene, and a present of the result. A device can be lost (the
// window or the memory behind the picture went) and then reset or made anew. Two devices are made
// here: over the X11 backend, a shared-memory image as the texture and its put as the present;
// headless, a bitmap blitted to the window's device context, so that the window's surface shows
// what was presented. UI thread of the window, like the window itself.
namespace Win {

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);

// Texel formats: 32-bit BGRA in memory (alpha in the top byte), and the same with the top byte
// unused.
constexpr uint32_t D3DFMT_UNKNOWN = 0;
constexpr uint32_t D3DFMT_A8R8G8B8 = 21;
constexpr uint32_t D3DFMT_X8R8G8B8 = 22;

// One vertex of the quad: a position in pixels and a texture coordinate, 20 bytes as the device
// takes them.
struct QuadVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(QuadVertex) == 20);
using Quad = std::array<QuadVertex, 4>;
// A row-major 4 x 4 transform, rows as the device multiplies them (row vector on the left).
using Matrix = std::array<float, 16>;

// Where a locked rectangle's texels are: its first texel and the bytes from one row to the next.
struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

class PresentTexture {
public:
    virtual ~PresentTexture() = default;
    // [ui-thread] The format of its texels; none when the device cannot describe it.
    virtual std::optional<uint32_t> GetFormat() const = 0;
    // [ui-thread] The texels of the rectangle (right and bottom outside), writable until
    // UnlockRect; a failure for a rectangle outside the texture or one already locked.
    virtual HRESULT LockRect(const RECT& rect, LockedRect& locked) = 0;
    virtual HRESULT UnlockRect() = 0;
};

// The four vertices of the quad, held by the device.
class PresentVertexBuffer {
public:
    virtual ~PresentVertexBuffer() = default;
};

class PresentDevice {
public:
    virtual ~PresentDevice() = default;

    // [ui-thread] D3D_OK while the device can draw and present; D3DERR_DEVICENOTRESET when it can
    // once Reset; D3DERR_DEVICELOST while it cannot (make a new one).
    virtual HRESULT TestCooperativeLevel() = 0;
    // [ui-thread] Presentation for the window's client size as it is now.
    virtual HRESULT Reset() = 0;
    // [ui-thread] The quad's vertex buffer; null when it cannot be had.
    virtual std::unique_ptr<PresentVertexBuffer> CreateVertexBuffer(const Quad& vertices) = 0;
    // [ui-thread] One level of width x height texels, asked for in a format (the texture may come
    // in another); null when it cannot be had. Textures and vertex buffers go before their device.
    virtual std::unique_ptr<PresentTexture> CreateTexture(int32_t width, int32_t height, uint32_t format) = 0;
    virtual HRESULT BeginScene() = 0;
    // [ui-thread, in a scene] The world transform (view and projection identity), lighting off,
    // the texture on stage 0 and the quad as a strip of two triangles.
    virtual HRESULT DrawQuad(const Matrix& world, PresentTexture& texture, PresentVertexBuffer& quad) = 0;
    virtual HRESULT EndScene() = 0;
    // [ui-thread] Shows the last scene in the window, without waiting for the display's retrace.
    virtual HRESULT Present() = 0;
};

// Makes a device for a window; null when none can be made for it.
using PresentDeviceFactory = std::function<std::unique_ptr<PresentDevice>(HWND window)>;

// [ui-thread] The device of this module's display: the X11 one when the X11 backend is on (null
// when the display has no shared-memory images or the window is not on it), else the headless
// one.
std::unique_ptr<PresentDevice> CreatePresentDevice(HWND window);
// [ui-thread] The headless device: its present blits the whole picture to the window's device
// context at the client area's top-left; null for a window that does not exist.
std::unique_ptr<PresentDevice> CreateHeadlessPresentDevice(HWND window);

}  // namespace Win
