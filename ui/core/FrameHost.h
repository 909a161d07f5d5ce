#pragma once

#include "platform/system/Clipboard.h"

namespace UI {

class Canvas;

namespace Native {
class HostWindow;
}

// What a frame is shown through: its canvas, the host window that carries it and the native
// window it paints into. The frame keeps them here, apart from its own header, so that a reader
// of only these (the designer's decision, which every canvas tick runs inline) needs no frame.
struct FrameHost {
    Canvas* canvas = nullptr;
    Native::HostWindow* hostWindow = nullptr;
    Win::WindowHandle nativeHandle = nullptr;
};

}  // namespace UI
