#include "ui/core/PlatformSupport.h"

namespace UI::Native {

PlatformSupportFactoryImpl::~PlatformSupportFactoryImpl() = default;

PlatformSupportFactoryImpl* GetPlatformSupport()
{
    return &PlatformSupportFactoryImpl::Get();
}

Rect ClientToWindowRect(const Rect& client, bool hasMenu, const HostWindowOptions& options, const String& title)
{
    return PlatformSupportFactoryImpl::Get().ClientToWindowRect(client, hasMenu, options, title);
}

bool IsControlDown()
{
    return PlatformSupportFactoryImpl::Get().IsControlDown();
}

bool IsShiftDown()
{
    return PlatformSupportFactoryImpl::Get().IsShiftDown();
}

bool IsAltDown()
{
    return PlatformSupportFactoryImpl::Get().IsAltDown();
}

Win::RECT ToNative(const Rect& rect)
{
    return Win::RECT{rect.x1, rect.y1, rect.x2 + 1, rect.y2 + 1};
}

Rect FromNative(const Win::RECT& rect)
{
    return Rect(rect.left, rect.right - 1, rect.top, rect.bottom - 1);
}

}  // namespace UI::Native
