/*
 * Opens the host windows of design tools. The second function fills in the options and a default
 * client rectangle, then passes both to the first, which turns the client rectangle into a window
 * rectangle in pixels and opens the host window with the canvas's main window as owner. The
 * minimum size and title are applied afterwards, to the window that is then open. Both functions
 * return early when a native handle exists, so a repeated call changes nothing.
 */
#include "design/ToolWindow.h"

#include "ui/canvas/Canvas.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace UI {

void OpenToolHostWindow(Native::HostWindow& host, Canvas& canvas, const Rect& client,
                        const Native::HostWindowOptions& options, const String& text)
{
    if (host.GetNativeHandle() != nullptr)
        return;
    // The client area's size in the display's pixels, at the canvas's scale that the window has.
    const Rect pixels = Rect::FromPointAndSize(
        Point(client.x1, client.y1),
        host.PixelSize(Size(static_cast<int32_t>(client.Width()), static_cast<int32_t>(client.Height()))));
    const Rect place = Native::PlatformSupportFactoryImpl::Get().ClientToWindowRect(pixels, false, options, text);
    const Win::HWND owner = Native::NativeWindowOf(canvas.GetMainFrame());
    if (canvas.GetSettingsStore())
        host.Open(nullptr, text, place, false, options, false, owner);
    else
        host.OpenAt(nullptr, owner, text, place, false, options, true);
}

void OpenCentredToolHostWindow(Window& tool, Size client, Size minimum, const char* title)
{
    Native::HostWindow* const host = tool.GetFrameHostWindow();
    Canvas* const canvas = tool.GetCanvas();
    if (host == nullptr || canvas == nullptr || host->GetNativeHandle() != nullptr)
        return;
    Native::HostWindowOptions options;
    options.toolWindow = true;
    options.resizable = true;
    options.minimizeBox = false;
    options.maximizeBox = false;
    constexpr int32_t kCentre = 400;
    // Rect takes x1, x2, y1, y2 with inclusive ends, hence the - 1. A 300 x 150 client area gives
    // x 250 to 549 and y 325 to 474.
    const Rect place(kCentre - client.width / 2, kCentre + client.width / 2 - 1, kCentre - client.height / 2,
                     kCentre + client.height / 2 - 1);
    OpenToolHostWindow(*host, *canvas, place, options, title);
    host->SetMinimumSize(minimum.width, minimum.height);
    host->SetTitle(title, false);
}

}  // namespace UI
