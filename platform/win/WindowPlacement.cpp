/*
 * Keeps each window's pending paint area as one rectangle in the shared WindowSystem record,
 * beside its restored placement, redraw count and layered attributes. InvalidateRect grows that
 * rectangle and wakes the window's thread; ValidateRect and BeginPaint empty it, and RedrawWindow
 * drives the same path over a whole window tree. The system mutex is not recursive, so a function
 * here holds it only around its own record access and lets go before calling another that locks.
 */
#include "platform/win/WindowPlacement.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/win/WindowSystem.h"
#include "platform/win/X11Opacity.h"

namespace Win {

namespace {

// Right and bottom lie outside the rectangle, so equal edges already mean empty, and inverted ones
// count as empty too: {5, 5, 5, 9} covers nothing.
bool IsEmpty(const RECT& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

RECT Union(const RECT& a, const RECT& b)
{
    // An empty operand must not take part in the min and max: {0, 0, 0, 0} joined with {30, 40,
    // 50, 60} would otherwise stretch to {0, 0, 50, 60}.
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The client area; the caller does not hold the mutex, which GetClientRect takes.
RECT WholeClient(HWND handle)
{
    RECT client;
    GetClientRect(handle, &client);
    return client;
}

// A token distinct per window, valid while it paints; nothing reads through it.
PaintDC TokenOf(HWND handle)
{
    return reinterpret_cast<PaintDC>(handle);
}

}  // namespace

bool GetWindowPlacement(HWND handle, WINDOWPLACEMENT* placement)
{
    if (placement == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    RECT rect;
    // Doubles as the check that the window exists, before anything is written to the caller's
    // record.
    if (!GetWindowRect(handle, &rect))
        return false;
    RECT restored;
    GetRestoredRect(handle, &restored);
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    // Minimized is tested first, so a window that is both minimized and maximized reports
    // SW_SHOWMINIMIZED.
    placement->showCmd = IsIconic(handle) ? SW_SHOWMINIMIZED : IsZoomed(handle) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = restored;
    return true;
}

bool SetWindowPlacement(HWND handle, const WINDOWPLACEMENT* placement)
{
    if (placement == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!IsWindow(handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    const RECT& normal = placement->rcNormalPosition;
    // A window in its normal state is moved at once. A minimized or maximized one keeps its
    // present rectangle, and only the stored restored rectangle changes.
    if (!IsIconic(handle) && !IsZoomed(handle)) {
        SetWindowPos(handle, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        WindowSystem& system = ProcessWindows();
        const std::lock_guard<std::mutex> lock(system.mutex);
        // Looked up again under the lock, since the window can go between the IsWindow check and
        // here.
        if (WindowSystem::Window* window = system.Find(handle))
            window->restored = normal;
    }
    ShowWindow(handle, static_cast<int>(placement->showCmd));
    return true;
}

bool InvalidateRect(HWND handle, const RECT* part, bool)
{
    // Fetched before the lock below: GetClientRect takes the same mutex, and calling it later
    // would deadlock.
    const RECT client = WholeClient(handle);
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    WindowSystem::Window* window = system.FindOrFail(handle);
    if (window == nullptr)
        return false;
    RECT added = part != nullptr ? *part : client;
    // Clips to the client area: with a client of {0, 0, 100, 80}, a part {90, 70, 120, 100}
    // becomes {90, 70, 100, 80}. A part wholly outside comes out inverted, which IsEmpty catches,
    // so the call succeeds without marking or waking anything.
    added = RECT{std::max(added.left, client.left), std::max(added.top, client.top),
                 std::min(added.right, client.right), std::min(added.bottom, client.bottom)};
    if (IsEmpty(added))
        return true;
    // The bounds may cover more than was asked: {10, 10, 20, 20} joined with {90, 70, 100, 80}
    // gives {10, 10, 100, 80}.
    window->update = Union(window->update, added);
    window->invalid = true;
    // The thread may be waiting for a message.
    const auto queue = system.queues.find(window->thread);
    if (queue != system.queues.end())
        queue->second->wake.notify_all();
    return true;
}

bool ValidateRect(HWND handle, const RECT* part)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    WindowSystem::Window* window = system.FindOrFail(handle);
    if (window == nullptr)
        return false;
    const RECT& update = window->update;
    // Only a part that covers the bounds empties them: a region kept as one rectangle cannot
    // lose a piece from the middle.
    if (part == nullptr || (part->left <= update.left && part->top <= update.top && part->right >= update.right &&
                            part->bottom >= update.bottom)) {
        // With an update of {10, 10, 50, 50}, a part {0, 0, 50, 50} clears it, while {10, 10, 50,
        // 30} leaves all of it waiting and still returns true.
        window->update = RECT{};
        window->invalid = false;
    }
    return true;
}

bool GetUpdateRect(HWND handle, RECT* part, bool)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* window = system.FindOrFail(handle);
    if (window == nullptr)
        return false;
    // Written even when nothing waits, as an empty rectangle; left untouched when there is no
    // window.
    if (part != nullptr)
        *part = window->update;
    return !IsEmpty(window->update);
}

PaintDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    if (paint == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    WindowSystem::Window* window = system.FindOrFail(handle);
    if (window == nullptr) {
        *paint = PAINTSTRUCT{};
        return nullptr;
    }
    paint->hdc = TokenOf(handle);
    paint->fErase = false;
    // Copying and clearing happen under one lock, so an InvalidateRect from another thread lands
    // either in this paint or in a fresh region for the next one, and is not lost.
    paint->rcPaint = window->update;
    window->update = RECT{};
    window->invalid = false;
    return paint->hdc;
}

// Changes no state, since BeginPaint has already emptied the region; it only checks that the
// record carries this window's token.
bool EndPaint(HWND handle, const PAINTSTRUCT* paint)
{
    return paint != nullptr && paint->hdc == TokenOf(handle);
}

namespace {

// The window and, when asked, its descendants, parents first; empty for no window.
std::vector<HWND> RedrawSet(HWND handle, bool children)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    std::vector<HWND> set;
    if (system.Find(handle) == nullptr)
        return set;
    set.push_back(handle);
    // The list grows while it is walked, which gives breadth-first order: a window with children A
    // and B, where A has child C, yields window, A, B, C. Indexing stays valid when the insertion
    // reallocates, where an iterator would not.
    for (std::size_t next = 0; children && next < set.size(); ++next) {
        if (const WindowSystem::Window* window = system.Find(set[next]))
            set.insert(set.end(), window->children.begin(), window->children.end());
    }
    return set;
}

}  // namespace

bool RedrawWindow(HWND handle, const RECT* part, uint32_t flags)
{
    // A snapshot of handles, so that no lock is held while the steps below invalidate and send
    // messages.
    const std::vector<HWND> set = RedrawSet(handle, (flags & RDW_ALLCHILDREN) != 0);
    if (set.empty()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    {
        WindowSystem& system = ProcessWindows();
        const std::lock_guard<std::mutex> lock(system.mutex);
        if (WindowSystem::Window* window = system.Find(handle)) {
            ++window->redrawCount;
            window->lastRedrawFlags = flags;
        }
    }
    if ((flags & RDW_INVALIDATE) != 0) {
        InvalidateRect(handle, part, (flags & RDW_NOERASE) == 0);
        // Starts at 1 because the window itself has just been given `part`, which is in its own
        // client coordinates and means nothing to its descendants.
        for (std::size_t index = 1; index < set.size(); ++index)
            InvalidateRect(set[index], nullptr, (flags & RDW_NOERASE) == 0);
    }
    if ((flags & RDW_UPDATENOW) != 0) {
        for (const HWND window : set) {
            // Asked afresh for each window just before sending: an earlier WM_PAINT may have
            // validated or destroyed a later one, which is then skipped. Without RDW_INVALIDATE
            // this still paints regions that were already waiting.
            if (GetUpdateRect(window, nullptr, false))
                SendMessageW(window, WM_PAINT, 0, 0);
        }
    }
    return true;
}

RedrawRecord GetRedrawRecord(HWND handle)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    // Uses Find rather than FindOrFail, so asking about a missing window leaves the last error
    // alone.
    const WindowSystem::Window* window = system.Find(handle);
    return window != nullptr ? RedrawRecord{window->redrawCount, window->lastRedrawFlags} : RedrawRecord{};
}

bool SetLayeredWindowAttributes(HWND handle, uint32_t, uint8_t alpha, uint32_t flags)
{
    {
        WindowSystem& system = ProcessWindows();
        const std::lock_guard<std::mutex> lock(system.mutex);
        WindowSystem::Window* window = system.FindOrFail(handle);
        if (window == nullptr)
            return false;
        if ((window->exStyle & WS_EX_LAYERED) == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        // The alpha is stored even without LWA_ALPHA, but the display is then given no opacity
        // value.
        window->layeredAlpha = alpha;
        window->layeredFlags = flags;
    }
    // The display's backend takes locks of its own that it may hold while asking the window system.
    ShowX11Opacity(handle, (flags & LWA_ALPHA) != 0 ? std::optional<uint8_t>(alpha) : std::nullopt);
    return true;
}

bool GetLayeredWindowAttributes(HWND handle, uint32_t* colorKey, uint8_t* alpha, uint32_t* flags)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* window = system.FindOrFail(handle);
    // A missing window sets the last error through FindOrFail; a missing style returns false
    // without setting it.
    if (window == nullptr || (window->exStyle & WS_EX_LAYERED) == 0)
        return false;
    if (colorKey != nullptr)
        *colorKey = 0;
    if (alpha != nullptr)
        *alpha = window->layeredAlpha;
    if (flags != nullptr)
        *flags = window->layeredFlags;
    return true;
}

}  // namespace Win
