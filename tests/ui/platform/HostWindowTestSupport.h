#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace TestSupport {

// A borderless host window on one 1920 x 1080 monitor, open at the rectangle in the animation
// mode, its frame painting over the background colour when one is given; its first paint is done.
inline std::unique_ptr<UI::Native::HostWindowWindows> OpenPopupHostWindow(UI::Canvas& canvas,
                                                                          Util::ConfigFile& settings,
                                                                          const UI::Rect& rect,
                                                                          int32_t animationMode = 1,
                                                                          std::optional<uint32_t> background = {})
{
    Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
    UI::Native::HostWindowOptions options;
    options.popup = true;
    std::unique_ptr<UI::Native::HostWindowWindows> host(static_cast<UI::Native::HostWindowWindows*>(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, &settings)));
    host->SetAnimationMode(animationMode);
    if (background)
        host->GetFrame()->SetBackground(*background, true);
    host->GetFrame()->SetPaintEnabled(true);
    host->OpenAt(nullptr, nullptr, "Pellux", rect, true, options, false);
    Win::PumpMessages();
    return host;
}

// A pixel of the host's presented image, opaque.
inline uint32_t PresentedPixel(const UI::Native::HostWindowWindows& host, int32_t x, int32_t y)
{
    // 0 (transparent black, no colour of any scene) when nothing was presented or the point lies
    // outside: under an X display the host window presents to the server instead.
    const UI::Native::DIBSection* image = host.GetPresentedImage();
    if (image == nullptr || x < 0 || y < 0 || x >= image->width || y >= image->height)
        return 0u;
    return image->pixels[y * image->stride + x] | 0xFF000000u;
}

// Where a point of the host window's client area lies on the screen.
inline UI::Point ScreenPoint(const UI::Native::HostWindowWindows& host, const UI::Point& client)
{
    Win::POINT origin{0, 0};
    Win::ClientToScreen(host.GetNativeHandle(), &origin);
    return UI::Point(origin.x + client.x, origin.y + client.y);
}

// A mouse message at a point of the client area as a user makes it: the pointer goes to that
// place on the screen first, then the message is posted and handled.
inline void PostMouseAt(const UI::Native::HostWindowWindows& host, uint32_t message, Win::WPARAM wParam,
                        const UI::Point& client)
{
    const UI::Point screen = ScreenPoint(host, client);
    Win::SetCursorPos(screen.x, screen.y);
    Win::PostMessageW(host.GetNativeHandle(), message, wParam, Win::MAKELPARAM(client.x, client.y));
    Win::PumpMessages();
}

// A left-button drag from one client point to another: press, one move, release.
inline void PostDrag(const UI::Native::HostWindowWindows& host, const UI::Point& from, const UI::Point& to)
{
    PostMouseAt(host, Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, from);
    PostMouseAt(host, Win::WM_MOUSEMOVE, Win::MK_LBUTTON, to);
    PostMouseAt(host, Win::WM_LBUTTONUP, 0, to);
}

}  // namespace TestSupport
