// What the host window makes of the display it runs on: a host's X11 parent window, the animation
// mode of a new native window and the poll of a loaded library's display.
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "ui/core/SimpleTimer.h"
#include "ui/platform/HostWindowWindows.h"

namespace UI::Native {

HostWindowWindows::HostParent HostWindowWindows::AdoptHostParent(uint64_t id)
{
    // Only a record this call adopted is its taker's to destroy: a foreign window another editor
    // adopted stays that editor's, and a window of our own is never a parent.
    Win::X11Parent x11;
    if (Win::IsX11BackendOn())
        x11 = Win::AdoptX11Parent(static_cast<Win::X11WindowId>(id));
    HostParent parent;
    if (x11.refused) {
        parent.refused = true;
        return parent;
    }
    parent.adopted = x11.adoptedHere ? x11.window : nullptr;
    parent.window = x11.window != nullptr ? x11.window : reinterpret_cast<Win::HWND>(static_cast<uintptr_t>(id));
    if (x11.window == nullptr && !Win::IsWindow(parent.window))
        return HostParent{nullptr, nullptr, true};
    return parent;
}

int32_t HostWindowWindows::DefaultAnimationMode()
{
    return Win::IsX11BackendOn() ? 0 : 2;
}

std::unique_ptr<SimpleTimer> HostWindowWindows::MakeDisplayPoll(uint32_t intervalMs)
{
    if (!Win::IsX11BackendOn())
        return nullptr;
    return std::make_unique<SimpleTimer>(&Win::PollDisplayBackend, intervalMs, false, nullptr, 0);
}

}  // namespace UI::Native
