#pragma once

#include "QxBase/Util/String.h"
#include "ui/core/Geometry.h"

namespace UI {

class Canvas;

namespace Native {
class HostWindow;
struct HostWindowOptions;
}  // namespace Native

// [ui-thread] Opens a design tool's host window hidden, owned by the canvas's main window (how this
// canvas gives its tool windows an owner): with the canvas's settings store at the geometry stored
// under the window's name, else at the window rectangle around the client rectangle. Nothing when
// the window is open already.
void OpenToolHostWindow(Native::HostWindow& host, Canvas& canvas, const Rect& client,
                        const Native::HostWindowOptions& options, const String& text);

}  // namespace UI
