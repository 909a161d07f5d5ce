// The window tree: making and destroying windows, their parents, owners and children, their
// texts, styles and data, their states (enabled, caption, scale), and listing them.

#include "platform/win/Window.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "platform/system/LastError.h"
#include "platform/win/Coordinates.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Timer.h"
#include "platform/win/WindowPlacement.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/X11Opacity.h"

namespace Win {

// Works in two stages: under the system lock it finds the class, builds the window and links it
// into the tree, then it runs the window's procedure with the lock released. That split recurs
// through these calls, because a procedure, callback or backend may call back into functions here
// that take the same std::mutex, which one thread cannot lock twice.
HWND CreateWindowExW(uint32_t exStyle, const char* className, const char16_t* title, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND parent, HINSTANCE instance, void* param)
{
    if (className == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WindowSystem& system = ProcessWindows();
    HWND handle = nullptr;
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        std::string key = ClassKey(instance, className);
        auto found = system.classes.find(key);
        if (found == system.classes.end()) {
            // Classes of the program's module serve every module, as the platform's global ones.
            key = ClassKey(GetModuleHandleA(nullptr), className);
            found = system.classes.find(key);
        }
        if (found == system.classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        // HWND_MESSAGE is a marker value and no real window, so it must be sorted out before the
        // handle lookup, which would otherwise reject it as an invalid parent.
        const bool messageOnly = parent == HWND_MESSAGE;
        WindowSystem::Window* parentWindow = nullptr;
        if (!messageOnly && parent != nullptr) {
            parentWindow = system.Find(parent);
            // A parent already being destroyed is refused because DestroyWindow has by then copied
            // its list of children; a child added afterwards would not be destroyed with it.
            if (parentWindow == nullptr || parentWindow->destroying) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        }
        auto window = std::make_unique<WindowSystem::Window>();
        system.lastHandle += 4;
        handle = reinterpret_cast<HWND>(system.lastHandle);
        window->handle = handle;
        window->classKey = key;
        // The procedure is copied from the class now, so this window keeps it whatever later
        // happens to the class entry.
        window->proc = found->second.info.lpfnWndProc;
        window->thread = std::this_thread::get_id();
        window->threadId = system.OwnQueue()->threadId;
        window->messageOnly = messageOnly;
        // A message-only window loses WS_VISIBLE and WS_CHILD whatever the caller asked, so code
        // that tests the style does not take it for a shown window or a child.
        window->style = messageOnly ? (style & ~(WS_VISIBLE | WS_CHILD)) : style;
        window->exStyle = exStyle;
        if (title != nullptr)
            window->text = title;
        x = ClampCoordinate(x);
        y = ClampCoordinate(y);
        // A negative width or height counts as 0, so right is never less than left, nor bottom
        // less than top: with left at 10 and a width of -5, right is 10 too.
        window->rect =
            RECT{x, y, x + std::clamp(width, 0, kCoordinateLimit), y + std::clamp(height, 0, kCoordinateLimit)};
        window->restored = window->rect;
        // The same argument means two things: with WS_CHILD it is the parent, which also lists the
        // new window; without it, it is only the owner, and the owner keeps no list. A window
        // therefore starts with a parent or an owner, never both.
        if (parentWindow != nullptr && (style & WS_CHILD) != 0) {
            window->parent = parent;
            parentWindow->children.push_back(handle);
        } else if (parentWindow != nullptr) {
            window->owner = parent;
        }
        // A new top-level window starts at the front of the z-order. This has to come before the
        // emplace below, which moves the window out of the local pointer.
        if (IsTopLevel(*window))
            system.zOrder.insert(system.zOrder.begin(), handle);
        system.windows.emplace(WindowKey(handle), std::move(window));
    }
    const LPARAM createParam = reinterpret_cast<LPARAM>(param);
    // The window is already registered here, so its procedure can use the handle while handling
    // these messages. WM_CREATE is sent only if WM_NCCREATE gave a nonzero answer. Either refusal
    // runs the whole of DestroyWindow, so a procedure that refused still receives WM_DESTROY and
    // WM_NCDESTROY.
    if (system.Call(handle, WM_NCCREATE, 0, createParam) == 0 || system.Call(handle, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (DisplayBackend* backend = GetDisplayBackend(); backend != nullptr && parent != HWND_MESSAGE)
        backend->WindowCreated(handle);
    return handle;
}

// The window stays findable until both closing messages have been handled, and only then leaves
// the maps. The lock is taken twice, around the state changes, and is free while procedures,
// timers and the backend run.
bool DestroyWindow(HWND handle)
{
    WindowSystem& system = ProcessWindows();
    std::vector<HWND> children;
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        WindowSystem::Window* window = system.FindOrFail(handle);
        if (window == nullptr)
            return false;
        // Checked before anything changes, so a call from the wrong thread leaves the window as it
        // was.
        if (window->thread != std::this_thread::get_id()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        // A second call, say from the window's own WM_DESTROY handler, reports success and does
        // nothing; the outer call finishes the work. Without this the two would recurse without
        // end.
        if (window->destroying)
            return true;
        window->destroying = true;
        window->style &= ~WS_VISIBLE;
        // A copy is needed because each child's destruction erases that child from this window's
        // list, which would upset a loop over the list itself.
        children = window->children;
    }
    system.Call(handle, WM_DESTROY, 0, 0);
    for (HWND child : children)
        DestroyWindow(child);
    ProcessTimers().KillWindowTimers(handle);
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        // Every thread's queue is swept, not only the caller's. Active and focus are just cleared,
        // so this step sends the dying window no WM_ACTIVATE or WM_KILLFOCUS.
        for (auto& [thread, queue] : system.queues) {
            std::erase_if(queue->posted, [&](const MSG& message) { return message.hwnd == handle; });
            std::erase_if(queue->lowPriority, [&](const MSG& message) { return message.hwnd == handle; });
            if (queue->active == handle)
                queue->active = nullptr;
            if (queue->focus == handle)
                queue->focus = nullptr;
        }
        if (system.foreground == handle)
            system.foreground = nullptr;
        if (system.capture == handle)
            system.capture = nullptr;
        if (system.mouseTracked == handle)
            system.mouseTracked = nullptr;
    }
    // The backend is told while the handle can still be looked up. It also hears of windows never
    // announced to it through WindowCreated: message-only ones and those whose creation was
    // refused.
    if (DisplayBackend* backend = GetDisplayBackend())
        backend->WindowDestroyed(handle);
    system.Call(handle, WM_NCDESTROY, 0, 0);
    const std::lock_guard<std::mutex> lock(system.mutex);
    // Looked up afresh, as the lock was free during WM_NCDESTROY and a pointer from before could
    // be stale.
    if (WindowSystem::Window* window = system.Find(handle)) {
        if (WindowSystem::Window* parent = system.Find(window->parent))
            std::erase(parent->children, handle);
        // Pop-ups it owned lose their owner, as they would be destroyed with it on the platform;
        // their own procedures destroy them.
        for (auto& [key, other] : system.windows) {
            if (other->owner == handle)
                other->owner = nullptr;
        }
    }
    std::erase(system.zOrder, handle);
    // Frees the window, so no pointer got from Find for this handle may be used past this line.
    system.windows.erase(WindowKey(handle));
    // Messages posted during WM_NCDESTROY.
    for (auto& [thread, queue] : system.queues) {
        std::erase_if(queue->posted, [&](const MSG& message) { return message.hwnd == handle; });
        std::erase_if(queue->lowPriority, [&](const MSG& message) { return message.hwnd == handle; });
    }
    return true;
}

bool IsWindow(HWND handle)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    return system.Find(handle) != nullptr;
}

uint32_t GetWindowThreadProcessId(HWND handle)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* window = system.Find(handle);
    return window != nullptr ? window->threadId : 0;
}

uint32_t GetCurrentThreadId()
{
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

// Stores the value under the lock and returns the old one; an unknown index changes nothing.
// Writing a style only replaces the bits: no message is sent, and the display hears of it only
// when WS_EX_LAYERED goes from set to clear.
intptr_t SetWindowLongPtrW(HWND handle, int index, intptr_t value)
{
    intptr_t previous = 0;
    {
        WindowSystem& system = ProcessWindows();
        const std::lock_guard<std::mutex> lock(system.mutex);
        WindowSystem::Window* window = system.FindOrFail(handle);
        if (window == nullptr)
            return 0;
        switch (index) {
        case GWLP_USERDATA:
            previous = window->userData;
            window->userData = value;
            break;
        case GWL_STYLE:
            // The style is unsigned, so with a 64-bit intptr_t the top bit does not turn the
            // result negative: WS_POPUP alone reads back as 2147483648. On the way in, only the
            // low 32 bits of the value are kept.
            previous = static_cast<intptr_t>(window->style);
            window->style = static_cast<uint32_t>(value);
            break;
        case GWL_EXSTYLE:
            previous = static_cast<intptr_t>(window->exStyle);
            window->exStyle = static_cast<uint32_t>(value);
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    // A window that stops being layered is opaque again, on the display too.
    if (index == GWL_EXSTYLE && (static_cast<uint32_t>(previous) & WS_EX_LAYERED) != 0 &&
        (static_cast<uint32_t>(value) & WS_EX_LAYERED) == 0)
        ShowX11Opacity(handle, std::nullopt);
    return previous;
}

intptr_t GetWindowLongPtrW(HWND handle, int index)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* window = system.FindOrFail(handle);
    if (window == nullptr)
        return 0;
    switch (index) {
    case GWLP_USERDATA:
        return window->userData;
    case GWL_STYLE:
        return static_cast<intptr_t>(window->style);
    case GWL_EXSTYLE:
        return static_cast<intptr_t>(window->exStyle);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

// Its answers fit what CreateWindowExW checks: WM_NCCREATE needs a nonzero result to go on, while
// WM_CREATE falls to the default 0, which passes because only -1 refuses.
LRESULT DefWindowProcW(HWND handle, uint32_t message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_NCCREATE:
        return 1;
    case WM_NCACTIVATE: {
        // The caption shows what wParam asks; TRUE lets the activation change go ahead.
        WindowSystem& system = ProcessWindows();
        const std::lock_guard<std::mutex> lock(system.mutex);
        if (WindowSystem::Window* window = system.Find(handle); window != nullptr)
            window->captionActive = wParam != 0;
        return 1;
    }
    case WM_PAINT:
        // Nobody painted: the window is valid again, or WM_PAINT would come back for ever.
        ValidateRect(handle, nullptr);
        return 0;
    case WM_CLOSE:
        // When this returns the window is normally gone, so a procedure that passes WM_CLOSE on
        // must not count on its handle or per-window data afterwards.
        DestroyWindow(handle);
        return 0;
    default:
        return 0;
    }
}

HWND GetParent(HWND handle)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* window = system.Find(handle);
    return window != nullptr ? window->parent : nullptr;
}

HWND GetOwner(HWND handle)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* window = system.Find(handle);
    return window != nullptr ? window->owner : nullptr;
}

// Climbs the parents first, then the owners if asked. For a button in a dialog owned by a main
// window, GA_PARENT and GA_ROOT both give the dialog and GA_ROOTOWNER the main window. GA_PARENT
// on a top-level window gives null, and any other kind acts as GA_ROOT.
HWND GetAncestor(HWND handle, uint32_t kind)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    WindowSystem::Window* window = system.Find(handle);
    if (window == nullptr)
        return nullptr;
    if (kind == GA_PARENT)
        return window->parent;
    while (window->parent != nullptr) {
        // A parent that can no longer be found ends the climb, and the last window reached is the
        // answer.
        WindowSystem::Window* parent = system.Find(window->parent);
        if (parent == nullptr)
            break;
        window = parent;
    }
    if (kind == GA_ROOTOWNER) {
        // Owners are top-level windows, and an owner chain never loops: each was made before the
        // windows it owns.
        while (window->owner != nullptr) {
            WindowSystem::Window* owner = system.Find(window->owner);
            if (owner == nullptr)
                break;
            window = owner;
        }
    }
    return window->handle;
}

int GetWindowTextW(HWND handle, char16_t* text, int capacity)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* window = system.Find(handle);
    if (window == nullptr || text == nullptr || capacity <= 0) {
        // A usable buffer is made an empty string even on failure, so the caller never reads old
        // contents.
        if (text != nullptr && capacity > 0)
            text[0] = 0;
        SetLastError(window == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One unit is kept for the NUL: the title "Hello" with a capacity of 4 gives "Hel" and returns
    // 3. The cut counts UTF-16 units, so it can fall inside a surrogate pair.
    const size_t length = std::min(window->text.size(), static_cast<size_t>(capacity - 1));
    std::copy_n(window->text.data(), length, text);
    text[length] = 0;
    return static_cast<int>(length);
}

bool SetWindowTextW(HWND handle, const char16_t* text)
{
    WindowSystem& system = ProcessWindows();
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        WindowSystem::Window* window = system.FindOrFail(handle);
        if (window == nullptr)
            return false;
        // A null text clears the title. It is stored before the backend is called, which receives
        // only the handle.
        window->text = text != nullptr ? text : u"";
    }
    if (DisplayBackend* backend = GetDisplayBackend())
        backend->TitleChanged(handle);
    return true;
}

bool EnableWindow(HWND handle, bool enable)
{
    WindowSystem& system = ProcessWindows();
    bool wasDisabled = false;
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        WindowSystem::Window* window = system.FindOrFail(handle);
        if (window == nullptr)
            return false;
        wasDisabled = (window->style & WS_DISABLED) != 0;
        // The flags have opposite senses, so differing means nothing to do: an enabled window
        // (wasDisabled false) asked to enable (true) returns here, with no WM_ENABLE sent. Equal
        // values mean a real change.
        if (wasDisabled != enable)
            return wasDisabled;
        if (enable)
            window->style &= ~WS_DISABLED;
        else
            window->style |= WS_DISABLED;
    }
    // A disabled window's input goes to the window beneath it, on a display too.
    if (DisplayBackend* backend = GetDisplayBackend())
        backend->WindowPlaced(handle);
    // Sent after the style has changed, so a handler that asks IsWindowEnabled sees the new state.
    // For a window of another thread this waits until that thread pumps, so the lock must not be
    // held.
    SendMessageW(handle, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsCaptionActive(HWND handle)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* window = system.Find(handle);
    return window != nullptr && window->captionActive;
}

uint32_t GetDpiForWindow(HWND handle)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    // Walks from the window up through its parents to the first scale that is set: a child with 0
    // inside a parent with 144 gives 144. Owners are not consulted, so a pop-up without its own
    // scale gets the default.
    for (const WindowSystem::Window* window = system.Find(handle); window != nullptr;
         window = system.Find(window->parent)) {
        if (window->dpi != 0)
            return window->dpi;
    }
    return USER_DEFAULT_SCREEN_DPI;
}

bool SetWindowDpi(HWND handle, uint32_t dpi)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    WindowSystem::Window* window = system.Find(handle);
    if (window == nullptr)
        return false;
    // Only stores the number, with no message sent. Children left at 0 follow at once, as
    // GetDpiForWindow looks the value up on each call.
    window->dpi = dpi;
    return true;
}

bool IsWindowEnabled(HWND handle)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* window = system.Find(handle);
    // Looks at the window's own style alone; a disabled parent does not make its children count as
    // disabled here.
    return window != nullptr && (window->style & WS_DISABLED) == 0;
}

bool IsFrontmostTopLevel(HWND handle)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    return !system.zOrder.empty() && system.zOrder.front() == handle;
}

// Handles are collected under the lock and the callbacks run without it, so a callback may create
// or destroy windows. A window destroyed by an earlier callback is still passed on, so a callback
// should not assume that its handle is alive.
bool EnumThreadWindows(uint32_t threadId, const WNDENUMPROC& callback)
{
    WindowSystem& system = ProcessWindows();
    std::vector<HWND> listed;
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        for (HWND handle : system.zOrder) {
            const WindowSystem::Window* window = system.Find(handle);
            if (window != nullptr && window->threadId == threadId && !window->destroying)
                listed.push_back(handle);
        }
    }
    for (HWND handle : listed) {
        if (!callback(handle))
            break;
    }
    // Tells whether anything was listed, not whether the callback let the listing finish: stopping
    // at the first window still gives true.
    return !listed.empty();
}

// Takes a snapshot first, as EnumThreadWindows does. The order is that of creation because
// CreateWindowExW appends to the list. An unknown parent and one without children both give false.
bool EnumDirectChildWindows(HWND parent, const WNDENUMPROC& callback)
{
    WindowSystem& system = ProcessWindows();
    std::vector<HWND> listed;
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        if (const WindowSystem::Window* window = system.Find(parent)) {
            for (HWND handle : window->children) {
                const WindowSystem::Window* child = system.Find(handle);
                if (child != nullptr && !child->destroying)
                    listed.push_back(handle);
            }
        }
    }
    for (HWND handle : listed) {
        if (!callback(handle))
            break;
    }
    return !listed.empty();
}

}  // namespace Win
