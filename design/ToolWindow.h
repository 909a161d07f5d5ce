#pragma once

#include "QxBase/Util/String.h"
#include "ui/core/Geometry.h"

namespace UI {

class Canvas;
class Window;

namespace Native {
class HostWindow;
struct HostWindowOptions;
}  // namespace Native

// [ui-thread] Opens a design tool's host window hidden, owned by the canvas's main window (how this
// canvas gives its tool windows an owner): with the canvas's settings store at the geometry stored
// under the window's name, else at the window rectangle around the client rectangle: its top-left
// corner on the screen, its size in the frame's units (the display scale's times that in pixels).
// Nothing when the window is open already.
void OpenToolHostWindow(Native::HostWindow& host, Canvas& canvas, const Rect& client,
                        const Native::HostWindowOptions& options, const String& text);

// [ui-thread] How a tool that places its own window opens its frame's host window: as a resizable
// tool window without minimise and maximise buttons, its client area of the size centred on the
// screen point (400, 400) unless a geometry is stored, no smaller than the minimum, titled. Nothing
// when the window is open already or the tool has no host window or canvas.
void OpenCentredToolHostWindow(Window& tool, Size client, Size minimum, const char* title);

}  // namespace UI
