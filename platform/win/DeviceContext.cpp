/*
 * Keeps every live device context in one mutex-guarded registry and checks each handle by looking
 * it up there, so a stale or foreign handle is refused without being dereferenced. Contexts come
 * from GetDC or CreateCompatibleDC and leave through ReleaseDC or DeleteDC respectively; the two
 * ways out do not mix. BitBlt works on copies of the contexts, clips in the source bitmap, then
 * either hands the pixels to the surface registered for the window or clips again and copies into
 * the destination's bitmap. Neither surfaces nor bitmaps are owned here.
 */
#include "platform/win/DeviceContext.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/system/LastError.h"

namespace Win {

namespace {

struct Context {
    // Null for the screen's context and for memory contexts.
    HWND window = nullptr;
    // Tells a memory context from the screen's, since both have a null window.
    bool memory = false;
    // A memory context's bitmap; the stock placeholder until one is selected.
    HGDIOBJ selected = nullptr;
};

// What a memory context holds before a bitmap is selected into it; never a live bitmap.
char stockBitmap;

struct Contexts {
    std::mutex mutex;
    // Keyed by the handle given out, the context's address.
    std::unordered_map<void*, std::unique_ptr<Context>> live;
    // Borrowed pointers, one per window at most. An entry stays until SetWindowSurface is called
    // with null for that window.
    std::unordered_map<HWND, WindowSurface*> surfaces;
};

Contexts& Registry()
{
    static Contexts contexts;
    return contexts;
}

HDC Register(std::unique_ptr<Context> context)
{
    // The address is taken first, because the move leaves the pointer null.
    HDC handle = context.get();
    std::lock_guard lock(Registry().mutex);
    Registry().live.emplace(handle, std::move(context));
    return handle;
}

// A copy of the live context, so that nothing is read after the lock is let go.
bool Find(HDC dc, Context& out)
{
    std::lock_guard lock(Registry().mutex);
    const auto found = Registry().live.find(dc);
    if (found == Registry().live.end())
        return false;
    out = *found->second;
    return true;
}

// Lets a function set the last error and answer false in one return statement.
bool Fail(uint32_t error)
{
    SetLastError(error);
    return false;
}

struct Pixels {
    uint32_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// Finds where a bitmap's pixels are and how large it is. The placeholder is turned away before
// GetObjectW, as it has an address but no pixels.
bool PixelsOf(HGDIOBJ bitmap, Pixels& out)
{
    BITMAP description;
    if (bitmap == &stockBitmap || GetObjectW(bitmap, sizeof description, &description) == 0)
        return false;
    out = Pixels{static_cast<uint32_t*>(description.bmBits), description.bmWidth, description.bmHeight};
    return true;
}

}  // namespace

bool SetWindowSurface(HWND window, WindowSurface* surface)
{
    // Removing a surface needs a live window as well, so it has to happen before the window goes.
    if (!IsWindow(window))
        return Fail(ERROR_INVALID_WINDOW_HANDLE);
    std::lock_guard lock(Registry().mutex);
    if (surface != nullptr)
        Registry().surfaces[window] = surface;
    else
        Registry().surfaces.erase(window);
    return true;
}

HDC GetDC(HWND window)
{
    if (window != nullptr && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto context = std::make_unique<Context>();
    context->window = window;
    return Register(std::move(context));
}

int ReleaseDC(HWND window, HDC dc)
{
    std::lock_guard lock(Registry().mutex);
    const auto found = Registry().live.find(dc);
    // Without the memory test, a null window would match a memory context and release it here. The
    // last error is left alone on failure.
    if (found == Registry().live.end() || found->second->memory || found->second->window != window)
        return 0;
    Registry().live.erase(found);
    return 1;
}

HDC CreateCompatibleDC(HDC dc)
{
    Context compatible;
    // The given context is only checked for being live; nothing of it passes to the new one.
    if (dc != nullptr && !Find(dc, compatible)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto context = std::make_unique<Context>();
    context->memory = true;
    context->selected = &stockBitmap;
    return Register(std::move(context));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    Pixels pixels;
    // The placeholder is accepted so that a caller can put back what the first selection returned.
    if (object != &stockBitmap && !PixelsOf(object, pixels)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::lock_guard lock(Registry().mutex);
    const auto found = Registry().live.find(dc);
    if (found == Registry().live.end() || !found->second->memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::exchange(found->second->selected, object);
}

bool DeleteDC(HDC dc)
{
    std::lock_guard lock(Registry().mutex);
    const auto found = Registry().live.find(dc);
    if (found == Registry().live.end() || !found->second->memory)
        return Fail(ERROR_INVALID_HANDLE);
    // The bitmap still selected is not deleted with the context; it remains the caller's.
    Registry().live.erase(found);
    return true;
}

bool BitBlt(HDC destination, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX,
            int32_t sourceY, uint32_t rasterOperation)
{
    if (rasterOperation != SRCCOPY)
        return Fail(ERROR_INVALID_PARAMETER);
    Context from;
    Context to;
    Pixels sourcePixels;
    // The bitmap is looked up again on each call, so a context still holding the placeholder fails
    // here.
    if (!Find(source, from) || !Find(destination, to) || !from.memory || !PixelsOf(from.selected, sourcePixels))
        return Fail(ERROR_INVALID_HANDLE);
    // Cut the source to its bitmap and move the destination with it.
    const int32_t left = std::max(sourceX, 0);
    const int32_t top = std::max(sourceY, 0);
    // The sums are made in 64 bits, so a large offset plus a large width cannot overflow. With
    // sourceX -3, width 10 and x 5, left is 0 and right is 7 in a wide enough bitmap: 7 pixels go
    // to x 8.
    const int32_t right = std::min(int64_t{sourceX} + width, int64_t{sourcePixels.width});
    const int32_t bottom = std::min(int64_t{sourceY} + height, int64_t{sourcePixels.height});
    x += left - sourceX;
    y += top - sourceY;
    width = right - left;
    height = bottom - top;
    // Nothing of the source is left to copy, which counts as success whatever the destination is.
    if (width <= 0 || height <= 0)
        return true;
    const uint32_t* first = sourcePixels.bits + int64_t{top} * sourcePixels.width + left;
    if (!to.memory) {
        if (to.window == nullptr)
            return true;
        if (!IsWindow(to.window))
            return Fail(ERROR_INVALID_WINDOW_HANDLE);
        WindowSurface* surface = nullptr;
        {
            // Only the lookup is locked. PutPixels runs after the lock is let go, so a surface may
            // call back into these functions without blocking on the mutex.
            std::lock_guard lock(Registry().mutex);
            const auto found = Registry().surfaces.find(to.window);
            if (found != Registry().surfaces.end())
                surface = found->second;
        }
        if (surface != nullptr)
            surface->PutPixels(x, y, first, sourcePixels.width, width, height);
        return true;
    }
    Pixels target;
    if (!PixelsOf(to.selected, target))
        return Fail(ERROR_INVALID_HANDLE);
    // The second clip, now against the destination bitmap. With x -2, targetLeft is 0 and each
    // line is read from 2 pixels further in.
    const int32_t targetLeft = std::max(x, 0);
    const int32_t targetTop = std::max(y, 0);
    const int32_t targetRight = std::min(int64_t{x} + width, int64_t{target.width});
    const int32_t targetBottom = std::min(int64_t{y} + height, int64_t{target.height});
    for (int32_t row = targetTop; row < targetBottom; ++row) {
        // Stops before an empty or negative span would turn into a huge size_t length.
        if (targetRight <= targetLeft)
            break;
        const uint32_t* line = first + int64_t{row - y} * sourcePixels.width + (targetLeft - x);
        // memmove: a bitmap may be selected into both contexts.
        std::memmove(target.bits + int64_t{row} * target.width + targetLeft, line,
                     static_cast<size_t>(targetRight - targetLeft) * 4);
    }
    return true;
}

int LiveDeviceContextCount()
{
    std::lock_guard lock(Registry().mutex);
    return static_cast<int>(Registry().live.size());
}

}  // namespace Win
