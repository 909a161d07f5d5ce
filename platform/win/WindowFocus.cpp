// Activation, the foreground window, the keyboard focus and the mouse capture, and the messages
// that tell windows they gained or lost them.

#include "platform/win/Window.h"

#include "platform/system/LastError.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/WindowSystem.h"

namespace Win {

HWND GetForegroundWindow()
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    return system.foreground;
}

bool SetForegroundWindow(HWND handle)
{
    const HWND root = GetAncestor(handle, GA_ROOT);
    if (root == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    SetActiveWindow(root);
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    system.foreground = root;
    return true;
}

HWND GetActiveWindow()
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    return system.OwnQueue()->active;
}

namespace {

// Moves one of the calling thread's window slots (the active or the focus window) to `handle`, when
// `allowed` takes it, and tells the one that lost it and the one that got it; the previous one.
template <class Allowed>
HWND MoveThreadSlot(HWND WindowSystem::Queue::*slot, HWND handle, Allowed&& allowed, uint32_t lost, uint32_t got,
                    bool handleAsWParam)
{
    WindowSystem& system = ProcessWindows();
    HWND previous = nullptr;
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        WindowSystem::Window* window = system.Find(handle);
        if (handle != nullptr && (window == nullptr || !allowed(*window))) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        WindowSystem::Queue* queue = system.OwnQueue();
        previous = queue->*slot;
        if (previous == handle)
            return previous;
        queue->*slot = handle;
        if (slot == &WindowSystem::Queue::active && handle != nullptr) {
            system.foreground = handle;
            std::erase(system.zOrder, handle);
            system.zOrder.insert(system.zOrder.begin(), handle);
        }
    }
    // WM_ACTIVATE carries the other window in its LPARAM, the focus messages in their WPARAM.
    auto tell = [&](HWND to, uint32_t message, WPARAM kind, HWND other) {
        if (to == nullptr)
            return;
        if (handleAsWParam)
            SendMessageW(to, message, reinterpret_cast<WPARAM>(other), 0);
        else
            SendMessageW(to, message, kind, reinterpret_cast<LPARAM>(other));
    };
    // The captions change before the activation, each told the window on the other side.
    const bool activation = slot == &WindowSystem::Queue::active;
    if (activation && previous != nullptr)
        SendMessageW(previous, WM_NCACTIVATE, 0, reinterpret_cast<LPARAM>(handle));
    tell(previous, lost, WA_INACTIVE, handle);
    if (activation && handle != nullptr)
        SendMessageW(handle, WM_NCACTIVATE, 1, reinterpret_cast<LPARAM>(previous));
    tell(handle, got, WA_ACTIVE, previous);
    return previous;
}

}  // namespace

HWND SetActiveWindow(HWND handle)
{
    return MoveThreadSlot(
        &WindowSystem::Queue::active, handle, [](const WindowSystem::Window& window) { return IsTopLevel(window); },
        WM_ACTIVATE, WM_ACTIVATE, false);
}

HWND GetFocus()
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    return system.OwnQueue()->focus;
}

HWND SetFocus(HWND handle)
{
    const std::thread::id self = std::this_thread::get_id();
    const HWND previous = MoveThreadSlot(
        &WindowSystem::Queue::focus, handle, [&](const WindowSystem::Window& window) { return window.thread == self; },
        WM_KILLFOCUS, WM_SETFOCUS, true);
    // Keys come from the display's focus window: it must be the one that has the focus here.
    if (DisplayBackend* backend = GetDisplayBackend(); backend != nullptr && handle != nullptr && GetFocus() == handle)
        backend->FocusTaken(handle);
    return previous;
}

HWND GetCapture()
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    return system.capture;
}

HWND SetCapture(HWND handle)
{
    WindowSystem& system = ProcessWindows();
    HWND previous = nullptr;
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        if (system.Find(handle) == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        previous = system.capture;
        system.capture = handle;
    }
    if (previous != nullptr && previous != handle)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
    return previous;
}

bool ReleaseCapture()
{
    WindowSystem& system = ProcessWindows();
    HWND previous = nullptr;
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        previous = system.capture;
        system.capture = nullptr;
    }
    if (previous != nullptr)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return true;
}

}  // namespace Win
