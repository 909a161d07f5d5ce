#include "ui/platform/PlatformSupportFactoryWindows.h"

#include "platform/win/DeviceContext.h"
#include "ui/core/Frame.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"

namespace UI::Native {

PlatformSupportFactoryImpl& PlatformSupportFactoryImpl::Get()
{
    // Made on first use, before any host window, and gone when the library unloads.
    static PlatformSupportFactoryWindows platform;
    return platform;
}

Win::HWND NativeWindowOf(const Frame* frame)
{
    return frame != nullptr ? static_cast<Win::HWND>(const_cast<void*>(frame->GetNativeHandle())) : nullptr;
}

std::pair<uint32_t, uint32_t> PlatformSupportFactoryWindows::StylesOf(const HostWindowOptions& options)
{
    uint32_t style = 0;
    uint32_t exStyle = 0;
    if (options.popup) {
        style = Win::WS_POPUP;
        exStyle = Win::WS_EX_TOOLWINDOW;
    } else {
        if (options.toolWindow)
            exStyle |= Win::WS_EX_TOOLWINDOW;
        style = Win::WS_POPUPWINDOW | Win::WS_CLIPSIBLINGS | Win::WS_CLIPCHILDREN | Win::WS_DLGFRAME;
        if (options.resizable)
            style |= Win::WS_THICKFRAME;
        if (options.minimizeBox)
            style |= Win::WS_MINIMIZEBOX;
        if (options.resizable && options.maximizeBox)
            style |= Win::WS_MAXIMIZEBOX;
    }
    if (options.topmost)
        exStyle |= Win::WS_EX_TOPMOST;
    return {style, exStyle};
}

HostWindow* PlatformSupportFactoryWindows::CreateHostWindow(Canvas* canvas, const String& name, Frame* frame,
                                                            Util::ConfigFile* settings)
{
    return new HostWindowWindows(canvas, name, frame, settings);
}

Rect PlatformSupportFactoryWindows::ClientToWindowRect(const Rect& client, bool hasMenu,
                                                       const HostWindowOptions& options, const String&)
{
    const auto [style, exStyle] = StylesOf(options);
    Win::RECT rect = ToNative(client);
    if (!Win::AdjustWindowRectEx(&rect, style, hasMenu, exStyle))
        return client;
    return FromNative(rect);
}

Rect PlatformSupportFactoryWindows::WindowToClientRect(const Rect& outer, bool hasMenu,
                                                       const HostWindowOptions& options, const String&)
{
    const auto [style, exStyle] = StylesOf(options);
    // The frame the other conversion adds, taken off each edge.
    Win::RECT frame{};
    if (!Win::AdjustWindowRectEx(&frame, style, hasMenu, exStyle))
        return outer;
    return Rect(outer.x1 - frame.left, outer.x2 - frame.right, outer.y1 - frame.top, outer.y2 - frame.bottom);
}

bool PlatformSupportFactoryWindows::HasFocus(Win::HWND window)
{
    return window != nullptr && Win::GetFocus() == window;
}

void PlatformSupportFactoryWindows::SetFocus(Win::HWND window)
{
    Win::SetFocus(window);
}

Point PlatformSupportFactoryWindows::GetCursorPosInFrame(Frame* frame)
{
    const Win::HWND window = NativeWindowOf(frame);
    Win::POINT cursor;
    if (window == nullptr || !Win::GetCursorPos(&cursor))
        return Point(0, 0);
    Win::POINT origin;
    if (!Win::ClientToScreen(window, &origin))
        return Point(0, 0);
    const Point inWindow = FramePointOf(Point(cursor.x - origin.x, cursor.y - origin.y), frame->GetDisplayScale());
    return Point(inWindow.x - frame->GetOrigin().x - frame->GetRect().x1,
                 inWindow.y - frame->GetOrigin().y - frame->GetRect().y1);
}

Point PlatformSupportFactoryWindows::GetFrameScreenOrigin(Frame* frame)
{
    const Win::HWND window = NativeWindowOf(frame);
    Win::POINT origin;
    if (window == nullptr || !Win::ClientToScreen(window, &origin))
        return Point(0, 0);
    return Point(origin.x + frame->GetOrigin().x, origin.y + frame->GetOrigin().y);
}

bool PlatformSupportFactoryWindows::PostNativeMessage(Win::HWND window, uint32_t message, Win::WPARAM wParam,
                                                      Win::LPARAM lParam)
{
    return Win::PostMessageW(window, message, wParam, lParam);
}

Win::LRESULT PlatformSupportFactoryWindows::SendNativeMessage(Win::HWND window, uint32_t message, Win::WPARAM wParam,
                                                              Win::LPARAM lParam)
{
    return Win::SendMessageW(window, message, wParam, lParam);
}

Win::HWND PlatformSupportFactoryWindows::WindowFromPoint(const Point& screen)
{
    return Win::WindowFromPoint(Win::POINT{screen.x, screen.y});
}

Win::HWND PlatformSupportFactoryWindows::GetActiveNativeWindow()
{
    return Win::GetActiveWindow();
}

bool PlatformSupportFactoryWindows::IsControlDown()
{
    return Win::GetAsyncKeyState(Win::VK_CONTROL) < 0;
}

bool PlatformSupportFactoryWindows::IsShiftDown()
{
    return Win::GetAsyncKeyState(Win::VK_SHIFT) < 0;
}

bool PlatformSupportFactoryWindows::IsAltDown()
{
    return Win::GetAsyncKeyState(Win::VK_MENU) < 0;
}

bool PlatformSupportFactoryWindows::IsWindowsKeyDown()
{
    return Win::GetAsyncKeyState(Win::VK_LWIN) < 0 || Win::GetAsyncKeyState(Win::VK_RWIN) < 0;
}

bool PlatformSupportFactoryWindows::IsCapsLockOn()
{
    return (Win::GetKeyState(Win::VK_CAPITAL) & 1) != 0;
}

bool PlatformSupportFactoryWindows::IsScrollLockDown()
{
    return Win::GetAsyncKeyState(Win::VK_SCROLL) < 0;
}

bool PlatformSupportFactoryWindows::BlitDIBSectionToDC(const DIBSection& section, Win::HWND,
                                                       Win::DeviceContextHandle dc, const Point& destination,
                                                       const Rect& source, const Point& offset)
{
    if (section.pixels == nullptr || source.IsEmpty())
        return false;
    const Win::HDC memory = Win::CreateCompatibleDC(dc);
    if (memory == nullptr)
        return false;
    const Win::HGDIOBJ previous = Win::SelectObject(memory, section.bitmap);
    const bool copied =
        previous != nullptr &&
        Win::BitBlt(dc, destination.x + offset.x, destination.y + offset.y, static_cast<int32_t>(source.Width()),
                    static_cast<int32_t>(source.Height()), memory, source.x1, source.y1, Win::SRCCOPY);
    if (previous != nullptr)
        Win::SelectObject(memory, previous);
    Win::DeleteDC(memory);
    return copied;
}

bool PlatformSupportFactoryWindows::EditTextInline(Frame* frame, const Point& centre, String& text,
                                                   std::optional<int32_t> width,
                                                   const std::vector<char>& replacedCharacters, int32_t alignment)
{
    return Frame::EditTextInline(frame, centre, text, width, replacedCharacters, alignment);
}

bool PlatformSupportFactoryWindows::CaptureKeyInline(Frame* frame, const Point& centre, bool& ctrl, bool& shift,
                                                     bool& alt, bool& win, int32_t& key, std::optional<int32_t> width)
{
    return Frame::CaptureKeyInline(frame, centre, ctrl, shift, alt, win, key, width);
}

}  // namespace UI::Native
