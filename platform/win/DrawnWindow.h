#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/win/GlyphText.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPlacement.h"

// What the few windows the platform draws itself share (the popup menu's lists, the message box):
// pixels kept by the window's owner and shown on WM_PAINT, flat fills into them, the input
// messages their modal loops take for themselves, and the observer a test installs to play the
// user while a loop runs.
namespace Win {

// [any-thread] Fills the rectangle (right and bottom outside), clipped to the target.
inline void FillPixels(const PixelTarget& target, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       uint32_t color)
{
    for (int32_t y = std::max(0, top); y < std::min(target.height, bottom); ++y) {
        for (int32_t x = std::max(0, left); x < std::min(target.width, right); ++x)
            target.pixels[y * target.stride + x] = color;
    }
}

inline bool IsMouseMessage(uint32_t message)
{
    return message >= WM_MOUSEMOVE && message <= WM_MOUSEHWHEEL;
}

inline bool IsKeyMessage(uint32_t message)
{
    return message >= WM_KEYDOWN && message <= WM_SYSCHAR;
}

// The window procedure of a drawn window whose user data points at a `Drawn` with a `Present()`:
// a paint shows its pixels again, the background is never erased.
template <class Drawn>
LRESULT DrawnWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        if (const auto* drawn = reinterpret_cast<const Drawn*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            drawn->Present();
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(window, message, wParam, lParam);
}

// One process-wide observer of a drawn window's loop; any thread may swap it.
template <class Observer>
class ObserverSlot {
public:
    Observer Swap(Observer observer)
    {
        const std::lock_guard<std::mutex> held(mutex_);
        std::swap(observer_, observer);
        return observer;
    }
    Observer Get()
    {
        const std::lock_guard<std::mutex> held(mutex_);
        return observer_;
    }

private:
    std::mutex mutex_;
    Observer observer_;
};

}  // namespace Win
