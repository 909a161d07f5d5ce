// Geometry and placement: window and client rectangles, moving, sizing, showing, minimising and
// maximising, the stacking order's changes, and which window lies under a point.

#include "platform/win/Window.h"

#include <algorithm>

#include "platform/system/LastError.h"
#include "platform/win/Coordinates.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/WindowSystem.h"

namespace Win {

namespace {

// The frame around the client area that the style gives.
RECT Insets(uint32_t style, uint32_t exStyle, bool menu)
{
    int32_t border = 0;
    if ((style & WS_THICKFRAME) != 0)
        border = kSizingFrame;
    else if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0)
        border = kDialogFrame;
    else if ((style & WS_BORDER) != 0)
        border = kThinBorder;
    RECT insets{border, border, border, border};
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets.top += (exStyle & WS_EX_TOOLWINDOW) != 0 ? kToolCaptionHeight : kCaptionHeight;
    if (menu && (style & WS_CHILD) == 0)
        insets.top += kMenuBarHeight;
    return insets;
}

bool Contains(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The window's screen rectangle, under the mutex.
RECT ScreenRect(WindowSystem& system, const WindowSystem::Window& window);

POINT ClientOrigin(WindowSystem& system, const WindowSystem::Window& window)
{
    const RECT screen = ScreenRect(system, window);
    const RECT insets = Insets(window.style, window.exStyle, false);
    return POINT{ClampCoordinate(int64_t{screen.left} + insets.left),
                 ClampCoordinate(int64_t{screen.top} + insets.top)};
}

RECT ScreenRect(WindowSystem& system, const WindowSystem::Window& window)
{
    if (window.parent == nullptr)
        return window.rect;
    const WindowSystem::Window* parent = system.Find(window.parent);
    if (parent == nullptr)
        return window.rect;
    const POINT origin = ClientOrigin(system, *parent);
    // Each level adds at most the limit again: held to it, a deep chain never leaves 32 bits.
    return RECT{ClampCoordinate(int64_t{window.rect.left} + origin.x),
                ClampCoordinate(int64_t{window.rect.top} + origin.y),
                ClampCoordinate(int64_t{window.rect.right} + origin.x),
                ClampCoordinate(int64_t{window.rect.bottom} + origin.y)};
}

RECT ClientRect(const WindowSystem::Window& window)
{
    if ((window.style & WS_MINIMIZE) != 0)
        return RECT{};
    const RECT insets = Insets(window.style, window.exStyle, false);
    const int32_t width = (window.rect.right - window.rect.left) - insets.left - insets.right;
    const int32_t height = (window.rect.bottom - window.rect.top) - insets.top - insets.bottom;
    return RECT{0, 0, std::max(0, width), std::max(0, height)};
}

LPARAM SizeParam(const RECT& client)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(client.bottom) & 0xFFFF) << 16 |
                               (static_cast<uint32_t>(client.right) & 0xFFFF));
}

struct Change {
    bool moved = false;
    bool sized = false;
    WPARAM sizeKind = SIZE_RESTORED;
    LPARAM moveParam = 0;
    LPARAM sizeParam = 0;
    bool shown = false;
    bool hidden = false;
};

void Announce(HWND handle, const Change& change)
{
    if (change.shown || change.hidden)
        SendMessageW(handle, WM_SHOWWINDOW, change.shown ? 1 : 0, 0);
    if (change.moved)
        SendMessageW(handle, WM_MOVE, 0, change.moveParam);
    if (change.sized)
        SendMessageW(handle, WM_SIZE, change.sizeKind, change.sizeParam);
}

// Records a new rectangle; what changed. Under the mutex.
Change Place(WindowSystem& system, WindowSystem::Window& window, const RECT& rect)
{
    Change change;
    const RECT oldClient = ClientRect(window);
    const bool moved = rect.left != window.rect.left || rect.top != window.rect.top;
    window.rect = rect;
    if ((window.style & (WS_MINIMIZE | WS_MAXIMIZE)) == 0)
        window.restored = rect;
    const RECT client = ClientRect(window);
    if (moved) {
        change.moved = true;
        const POINT origin = ClientOrigin(system, window);
        change.moveParam = static_cast<LPARAM>((static_cast<uint32_t>(origin.y) & 0xFFFF) << 16 |
                                               (static_cast<uint32_t>(origin.x) & 0xFFFF));
    }
    if (!(client == oldClient)) {
        change.sized = true;
        change.sizeParam = SizeParam(client);
        change.sizeKind = (window.style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED;
    }
    return change;
}

void Activate(HWND handle)
{
    SetActiveWindow(handle);
}

// Runs `read` on the window under the mutex; false, with the platform's error, for no window or
// nowhere to put the answer.
template <class Read>
bool ReadWindow(HWND handle, const void* out, Read&& read)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    WindowSystem::Window* window = system.Find(handle);
    if (window == nullptr || out == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    read(system, *window);
    return true;
}

}  // namespace

bool GetWindowRect(HWND handle, RECT* rect)
{
    return ReadWindow(handle, rect, [&](WindowSystem& system, const WindowSystem::Window& window) {
        *rect = ScreenRect(system, window);
    });
}

bool GetClientRect(HWND handle, RECT* rect)
{
    return ReadWindow(handle, rect,
                      [&](WindowSystem&, const WindowSystem::Window& window) { *rect = ClientRect(window); });
}

bool ClientToScreen(HWND handle, POINT* point)
{
    return ReadWindow(handle, point, [&](WindowSystem& system, const WindowSystem::Window& window) {
        const POINT origin = ClientOrigin(system, window);
        point->x += origin.x;
        point->y += origin.y;
    });
}

bool ScreenToClient(HWND handle, POINT* point)
{
    return ReadWindow(handle, point, [&](WindowSystem& system, const WindowSystem::Window& window) {
        const POINT origin = ClientOrigin(system, window);
        point->x -= origin.x;
        point->y -= origin.y;
    });
}

bool AdjustWindowRectEx(RECT* rect, uint32_t style, bool menu, uint32_t exStyle)
{
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const RECT insets = Insets(style, exStyle, menu);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return true;
}

bool SetWindowPos(HWND handle, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags)
{
    WindowSystem& system = ProcessWindows();
    Change change;
    bool activate = false;
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        WindowSystem::Window* window = system.FindOrFail(handle);
        if (window == nullptr)
            return false;
        RECT rect = window->rect;
        x = ClampCoordinate(x);
        y = ClampCoordinate(y);
        width = std::clamp(width, 0, kCoordinateLimit);
        height = std::clamp(height, 0, kCoordinateLimit);
        if ((flags & SWP_NOMOVE) == 0) {
            rect.right = x + (rect.right - rect.left);
            rect.bottom = y + (rect.bottom - rect.top);
            rect.left = x;
            rect.top = y;
        }
        if ((flags & SWP_NOSIZE) == 0) {
            rect.right = rect.left + width;
            rect.bottom = rect.top + height;
        }
        change = Place(system, *window, rect);
        if ((flags & SWP_SHOWWINDOW) != 0 && (window->style & WS_VISIBLE) == 0 && !window->messageOnly) {
            window->style |= WS_VISIBLE;
            change.shown = true;
        }
        if ((flags & SWP_HIDEWINDOW) != 0 && (window->style & WS_VISIBLE) != 0) {
            window->style &= ~WS_VISIBLE;
            change.hidden = true;
        }
        if ((flags & SWP_NOZORDER) == 0 && IsTopLevel(*window)) {
            std::erase(system.zOrder, handle);
            if (insertAfter == HWND_TOPMOST)
                window->exStyle |= WS_EX_TOPMOST;
            else if (insertAfter == HWND_NOTOPMOST)
                window->exStyle &= ~WS_EX_TOPMOST;
            auto at = system.zOrder.begin();
            if (insertAfter == HWND_BOTTOM) {
                at = system.zOrder.end();
            } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
                at = std::find(system.zOrder.begin(), system.zOrder.end(), insertAfter);
                at = at == system.zOrder.end() ? system.zOrder.begin() : at + 1;
            }
            system.zOrder.insert(at, handle);
            activate = (flags & SWP_NOACTIVATE) == 0;
        }
    }
    if (DisplayBackend* backend = GetDisplayBackend())
        backend->WindowPlaced(handle);
    Announce(handle, change);
    if (activate)
        Activate(handle);
    return true;
}

bool MoveWindow(HWND handle, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint)
{
    return SetWindowPos(handle, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

bool ShowWindow(HWND handle, int command)
{
    WindowSystem& system = ProcessWindows();
    Change change;
    bool wasVisible = false;
    bool activate = false;
    {
        const std::lock_guard<std::mutex> lock(system.mutex);
        WindowSystem::Window* window = system.FindOrFail(handle);
        if (window == nullptr)
            return false;
        wasVisible = (window->style & WS_VISIBLE) != 0;
        if (window->messageOnly)
            return wasVisible;
        if (command == SW_HIDE) {
            window->style &= ~WS_VISIBLE;
            change.hidden = wasVisible;
            for (auto& [thread, queue] : system.queues) {
                if (queue->active == handle)
                    queue->active = nullptr;
            }
        } else {
            window->style |= WS_VISIBLE;
            change.shown = !wasVisible;
            RECT rect = window->rect;
            const bool topLevel = IsTopLevel(*window);
            switch (command) {
            case SW_SHOWMAXIMIZED:
                if ((window->style & WS_MAXIMIZE) == 0) {
                    if ((window->style & WS_MINIMIZE) == 0)
                        window->restored = window->rect;
                    window->style = (window->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
                    rect = topLevel ? WorkAreaFor(system, window->restored) : window->rect;
                }
                activate = topLevel;
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
                if ((window->style & WS_MINIMIZE) == 0) {
                    if ((window->style & WS_MAXIMIZE) == 0)
                        window->restored = window->rect;
                    window->style |= WS_MINIMIZE;
                    change.sized = true;
                    change.sizeKind = SIZE_MINIMIZED;
                }
                activate = command == SW_SHOWMINIMIZED && topLevel;
                break;
            case SW_SHOWNORMAL:
            case SW_RESTORE:
                if ((window->style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0) {
                    window->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
                    rect = window->restored;
                    window->rect = RECT{};
                }
                activate = topLevel;
                break;
            case SW_SHOW:
                activate = topLevel;
                break;
            default:
                break;
            }
            if ((window->style & WS_MINIMIZE) == 0) {
                const Change placed = Place(system, *window, rect);
                change.moved = placed.moved;
                change.moveParam = placed.moveParam;
                if (placed.sized) {
                    change.sized = true;
                    change.sizeKind = placed.sizeKind;
                    change.sizeParam = placed.sizeParam;
                }
            }
        }
    }
    if (DisplayBackend* backend = GetDisplayBackend())
        backend->WindowPlaced(handle);
    Announce(handle, change);
    if (activate)
        Activate(handle);
    return wasVisible;
}

bool IsWindowVisible(HWND handle)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    for (const WindowSystem::Window* window = system.Find(handle); window != nullptr;
         window = system.Find(window->parent)) {
        if ((window->style & WS_VISIBLE) == 0)
            return false;
        if (window->parent == nullptr)
            return true;
    }
    return false;
}

bool IsIconic(HWND handle)
{
    return (static_cast<uint32_t>(GetWindowLongPtrW(handle, GWL_STYLE)) & WS_MINIMIZE) != 0;
}

bool IsZoomed(HWND handle)
{
    return (static_cast<uint32_t>(GetWindowLongPtrW(handle, GWL_STYLE)) & WS_MAXIMIZE) != 0;
}

bool GetRestoredRect(HWND handle, RECT* rect)
{
    return ReadWindow(handle, rect,
                      [&](WindowSystem&, const WindowSystem::Window& window) { *rect = window.restored; });
}

bool BringWindowToTop(HWND handle)
{
    return SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

HWND WindowFromPoint(POINT point)
{
    // On a display, the display knows which window lies on top there: a host's window and this
    // module's window that stands for it are two records of one window, and only the second
    // holds what this module put inside it. Asked before the lock: the backend takes its own.
    DisplayBackend* const backend = GetDisplayBackend();
    const HWND shown = backend != nullptr ? backend->TopLevelAt(point) : nullptr;
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    auto shows = [&](const WindowSystem::Window& window) {
        return (window.style & WS_VISIBLE) != 0 && (window.style & WS_MINIMIZE) == 0 &&
               Contains(ScreenRect(system, window), point);
    };
    // The latest child lies on top of its siblings. A disabled child takes no input: the point
    // belongs to what lies beneath it (a sibling below, or its parent).
    auto deepest = [&](WindowSystem::Window* window) {
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (auto child = window->children.rbegin(); child != window->children.rend(); ++child) {
                WindowSystem::Window* inner = system.Find(*child);
                if (inner != nullptr && shows(*inner) && (inner->style & WS_DISABLED) == 0) {
                    window = inner;
                    deeper = true;
                    break;
                }
            }
        }
        return window->handle;
    };
    if (WindowSystem::Window* window = shown != nullptr ? system.Find(shown) : nullptr;
        window != nullptr && !window->destroying && window->parent == nullptr && shows(*window))
        return deepest(window);
    for (HWND handle : system.zOrder) {
        WindowSystem::Window* window = system.Find(handle);
        if (window != nullptr && shows(*window))
            return deepest(window);
    }
    return nullptr;
}

}  // namespace Win
