#pragma once

#include <cstdint>

#include "platform/win/Bitmap.h"
#include "platform/win/Window.h"

// Device contexts, as far as the editor presents through them: a window's context draws into the
// window's surface, a memory context into the bitmap selected into it, and BitBlt copies pixels
// from a memory context to either. A window shows what its surface shows: the headless host
// window keeps an image, a display backend puts the pixels on its own window; the callers see only
// the calls below. UI thread of the window, as the target platform's own rules for a window's
// context are.
namespace Win {

using HDC = DeviceContextHandle;
using HGDIOBJ = void*;

// The only raster operation made here: the source replaces the destination.
constexpr uint32_t SRCCOPY = 0x00CC0020u;

// What a window's device context draws into. Whoever shows the window (the headless host, a
// display backend) registers one for it and removes it before the window or the surface goes.
class WindowSurface {
public:
    virtual ~WindowSurface() = default;
    // [ui-thread] Copies width x height pixels (0xAARRGGBB, top-down rows, `stride` pixels apart,
    // the first at `pixels`) to (x, y) of the window's client area; the surface clips to itself.
    virtual void PutPixels(int32_t x, int32_t y, const uint32_t* pixels, int32_t stride, int32_t width,
                           int32_t height) = 0;
};

// [ui-thread] The surface of a live window, or none with null; false for a window that does not
// exist (the last error set). A window without a surface shows nothing.
bool SetWindowSurface(HWND window, WindowSurface* surface);

// [ui-thread] The window's device context; null for a window that does not exist. Null stands for
// the screen, which headless shows nothing. Each one goes back with ReleaseDC.
HDC GetDC(HWND window);
// [ui-thread] 1 when the context was the window's and is released, else 0.
int ReleaseDC(HWND window, HDC dc);

// [ui-thread] A memory context with no bitmap of its own selected; null when dc is not a live
// context (null stands for the screen and is accepted). Deleted with DeleteDC.
HDC CreateCompatibleDC(HDC dc);
// [ui-thread] Selects a bitmap into a memory context and answers the one it replaces (a stock
// placeholder the first time); null for a window's context, a context or bitmap that is not live.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// [ui-thread] False for a context that is not a live memory context (nothing is deleted then).
bool DeleteDC(HDC dc);

// [ui-thread] Copies width x height pixels from (sourceX, sourceY) of the source's bitmap to
// (x, y) of the destination: a window's surface or a memory context's bitmap. The source must be
// a memory context holding a bitmap; both sides are clipped to their bitmaps. Only SRCCOPY is
// made; anything else, or a context that cannot take part, answers false with the last error set.
bool BitBlt(HDC destination, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX,
            int32_t sourceY, uint32_t rasterOperation);

// [any-thread] Device contexts made and not yet released or deleted, for tests that check nothing
// leaks.
int LiveDeviceContextCount();

}  // namespace Win
