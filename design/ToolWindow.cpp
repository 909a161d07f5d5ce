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
    const Rect place = Native::PlatformSupportFactoryImpl::Get().ClientToWindowRect(client, false, options, text);
    const Win::HWND owner = Native::NativeWindowOf(canvas.GetMainFrame());
    if (canvas.GetSettingsStore())
        host.Open(nullptr, text, place, false, options, false, owner);
    else
        host.OpenAt(nullptr, owner, text, place, false, options, true);
}

}  // namespace UI
