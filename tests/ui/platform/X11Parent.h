#pragma once

#include <cstdint>

#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/ui/platform/X11Client.h"
#include "ui/core/Geometry.h"
#include "ui/platform/HostWindowWindows.h"

namespace TestSupport {

// The host's side of a test under an X server: a client of its own, the top-level window it
// makes for the editor, and that window adopted by the backend as the editor's parent. The window
// has the keyboard, as a host's top level has it: the server brings the editor the keys typed
// over it. Declare it before the host window, which must go first.
class X11Parent {
public:
    X11Parent() = default;
    X11Parent(const X11Parent&) = delete;
    X11Parent& operator=(const X11Parent&) = delete;
    ~X11Parent()
    {
        if (handle_ != nullptr)
            Win::DestroyWindow(handle_);
        Win::PumpMessages();
        if (id_ != 0)
            X11Client::DestroyWindow(id_);
        if (open_)
            X11Client::Close();
        Win::ResetInputState();
    }

    // False without an X display (the test then skips) or when the client cannot connect.
    bool Open(int32_t width, int32_t height)
    {
        if (Win::GetDisplayBackend() == nullptr || !X11Client::Open())
            return false;
        open_ = true;
        id_ = X11Client::CreateWindow(width, height);
        X11Client::GiveFocus(id_);
        handle_ = Win::AdoptX11Window(id_);
        return handle_ != nullptr;
    }
    Win::HWND Handle() const { return handle_; }
    X11Client::WindowId Id() const { return id_; }

private:
    bool open_ = false;
    X11Client::WindowId id_ = 0;
    Win::HWND handle_ = nullptr;
};

// Everything each side asked for is done and what the server sent the editor is handled, `rounds`
// times over (a repaint that an event causes needs a second round to reach the server).
inline void SettleX11(int rounds = 1)
{
    for (int i = 0; i < rounds; ++i) {
        X11Client::Sync();
        Win::SyncX11Display();
        Win::PumpMessages();
    }
}

// Opens the host window inside the parent at the rectangle and lets its first paint reach the
// server: the X11 window that shows the editor, 0 when none opened.
inline X11Client::WindowId ShowInX11Parent(UI::Native::HostWindowWindows& host, const X11Parent& parent,
                                           const UI::Rect& rect)
{
    host.OpenAt(parent.Handle(), nullptr, "Editor", rect, true, UI::Native::HostWindowOptions(), false);
    if (host.GetNativeHandle() == nullptr)
        return 0;
    const X11Client::WindowId x = Win::X11WindowOf(host.GetNativeHandle());
    SettleX11();
    host.RequestUpdate();
    SettleX11();
    return x;
}

// A press or release of `button` at a point of the host window's client area, sent by the second
// client with the screen point the server would give it, then settled twice (the event, then the
// repaint it causes).
inline void SendX11Button(const UI::Native::HostWindowWindows& host, X11Client::WindowId x, bool press, unsigned button,
                          int32_t clientX, int32_t clientY)
{
    Win::POINT origin{0, 0};
    Win::ClientToScreen(host.GetNativeHandle(), &origin);
    X11Client::SendButton(x, press, button, clientX, clientY, origin.x + clientX, origin.y + clientY);
    SettleX11(2);
}

}  // namespace TestSupport
