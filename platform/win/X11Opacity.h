#pragma once

#include <cstdint>
#include <optional>

#include "platform/win/Window.h"

// The layered-window alpha as the X11 desktop has it: compositing window managers dim a
// top-level window by its _NET_WM_WINDOW_OPACITY.
namespace Win {

// [any-thread, without the window system's lock] Sets the property to the alpha (none: deletes
// it, the window is opaque) on the top-level X11 window that holds the window's own: the nearest
// one a window manager manages (it has WM_STATE), else the one just below the root. For a window
// standing for a foreign one (a host's editor parent) that is the host's. Nothing when headless
// or the window has no X11 window.
void ShowX11Opacity(HWND window, std::optional<uint8_t> alpha);

}  // namespace Win
