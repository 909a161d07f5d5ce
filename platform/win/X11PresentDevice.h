#pragma once

#include <memory>

#include "platform/win/PresentDevice.h"

namespace Win {

// [ui-thread] The presentation device over the X11 backend's display: the texture is an MIT-SHM
// image whose segment's rows the lock hands out, the present puts it on the window's X11 window.
// The device is lost when the window goes, and needs a reset when the window's client size is no
// longer the one it was made or reset for. Null when the backend is not on, the display has no
// MIT-SHM or the window is not mirrored on it.
std::unique_ptr<PresentDevice> CreateX11PresentDevice(HWND window);

}  // namespace Win
