/*
 * Hands out cursor handles, remembers which one is shown, and keeps the single pending request for
 * a mouse-leave message. Cursors sit in one table under its own mutex: system ones are made at
 * first request and shared, pictures are copied from the caller's bit planes and owned until
 * destroyed. SetCursor records the shown cursor there and tells the display backend of a change.
 * Mouse tracking is separate state, kept in the window system under that system's mutex:
 * TrackMouseEvent arms it and NotifyMouseLeft uses it up.
 */
#include "platform/win/Cursor.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>

#include "platform/win/WindowSystem.h"

namespace Win {

namespace {

struct CursorTable {
    std::mutex mutex;
    std::map<uint16_t, std::unique_ptr<CursorObject>> system;
    // Owning, though the pointers are raw: whatever leaves this set must be deleted, as
    // DestroyCursor and FreeModuleCursors do.
    std::set<const CursorObject*> pictures;
    // Not owning; null when no cursor is set.
    HCURSOR shown = nullptr;
};

// This module's cursors; never destroyed, so that a cursor shown at exit stays valid. In static
// storage, not on the heap: what it holds FreeModuleCursors frees as the module unloads.
CursorTable& Cursors()
{
    alignas(CursorTable) static unsigned char storage[sizeof(CursorTable)];
    static CursorTable* const table = new (storage) CursorTable;
    return *table;
}

// The accepted ids have gaps, so a plain range test would not do: 32515 passes, 32516 and 32647 do
// not.
bool IsSystemId(uint16_t id)
{
    switch (id) {
    case 32512:
    case 32513:
    case 32514:
    case 32515:
    case 32642:
    case 32643:
    case 32644:
    case 32645:
    case 32646:
    case 32649:
        return true;
    default:
        return false;
    }
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, const char* name)
{
    const auto id = reinterpret_cast<uintptr_t>(name);
    // The size test must come before the narrowing cast: 0x17F00 would otherwise be cut to 0x7F00
    // (32512) and pass as a system id.
    if (instance != nullptr || id > 0xFFFF || !IsSystemId(static_cast<uint16_t>(id))) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    CursorTable& table = Cursors();
    const std::lock_guard<std::mutex> lock(table.mutex);
    // Creates an empty entry for a new id, filled just below; later calls with that id get the
    // same object.
    std::unique_ptr<CursorObject>& cursor = table.system[static_cast<uint16_t>(id)];
    if (!cursor) {
        cursor = std::make_unique<CursorObject>();
        cursor->systemId = static_cast<uint16_t>(id);
        cursor->width = 32;
        cursor->height = 32;
    }
    return cursor.get();
}

HCURSOR CreateCursor(HINSTANCE, int32_t xHotSpot, int32_t yHotSpot, int32_t width, int32_t height, const void* andPlane,
                     const void* xorPlane)
{
    constexpr int32_t kLargest = 256;
    if (width <= 0 || height <= 0 || width > kLargest || height > kLargest || xHotSpot < 0 || yHotSpot < 0 ||
        xHotSpot >= width || yHotSpot >= height || andPlane == nullptr || xorPlane == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto cursor = std::make_unique<CursorObject>();
    cursor->hotX = xHotSpot;
    cursor->hotY = yHotSpot;
    cursor->width = width;
    cursor->height = height;
    // Rows are padded to 16 bits, as the platform's monochrome bitmaps are.
    const size_t bytes = static_cast<size_t>((width + 15) / 16 * 2) * static_cast<size_t>(height);
    const auto* andBytes = static_cast<const uint8_t*>(andPlane);
    const auto* xorBytes = static_cast<const uint8_t*>(xorPlane);
    // Each plane must hold the full padded size: a cursor 17 wide and 10 high has rows of (17 +
    // 15) / 16 * 2 = 4 bytes, so 40 bytes are read from each.
    cursor->andPlane.assign(andBytes, andBytes + bytes);
    cursor->xorPlane.assign(xorBytes, xorBytes + bytes);
    CursorTable& table = Cursors();
    const std::lock_guard<std::mutex> lock(table.mutex);
    return *table.pictures.insert(cursor.release()).first;
}

bool DestroyCursor(HCURSOR cursor)
{
    CursorTable& table = Cursors();
    // Declared outside the locked block, so that the object is deleted after the mutex is
    // released.
    std::unique_ptr<const CursorObject> gone;
    {
        const std::lock_guard<std::mutex> lock(table.mutex);
        // System cursors are shared between callers, so destroying one succeeds and changes
        // nothing.
        for (const auto& [id, object] : table.system) {
            if (object.get() == cursor)
                return true;
        }
        // Looked up by address without reading the object, so an unknown handle fails cleanly.
        const auto found = table.pictures.find(cursor);
        if (found == table.pictures.end()) {
            SetLastError(ERROR_INVALID_CURSOR_HANDLE);
            return false;
        }
        // Still shown: the display keeps it until another is set, as the platform does.
        if (cursor == table.shown)
            return true;
        table.pictures.erase(found);
        gone.reset(cursor);
    }
    return true;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    CursorTable& table = Cursors();
    HCURSOR previous = nullptr;
    {
        const std::lock_guard<std::mutex> lock(table.mutex);
        previous = table.shown;
        table.shown = cursor;
    }
    // Told outside the lock, so a backend that calls GetCursor in turn does not deadlock. Setting
    // the same cursor again is not reported.
    if (previous != cursor) {
        if (DisplayBackend* backend = GetDisplayBackend())
            backend->CursorChanged(cursor);
    }
    return previous;
}

// Handles given out earlier dangle after this; the emptied table itself stays usable.
void FreeModuleCursors()
{
    CursorTable& table = Cursors();
    const std::lock_guard<std::mutex> lock(table.mutex);
    table.system.clear();
    for (const CursorObject* picture : table.pictures)
        delete picture;
    table.pictures.clear();
    table.shown = nullptr;
}

HCURSOR GetCursor()
{
    CursorTable& table = Cursors();
    const std::lock_guard<std::mutex> lock(table.mutex);
    return table.shown;
}

// Includes a picture that DestroyCursor left in place because it was shown.
size_t CountPictureCursors()
{
    CursorTable& table = Cursors();
    const std::lock_guard<std::mutex> lock(table.mutex);
    return table.pictures.size();
}

bool TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (track == nullptr || track->cbSize != sizeof(TRACKMOUSEEVENT) ||
        (track->dwFlags & ~(TME_LEAVE | TME_CANCEL)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    if (system.FindOrFail(track->hwndTrack) == nullptr)
        return false;
    // Without TME_LEAVE there is nothing to arm or cancel, even if TME_CANCEL is set.
    if ((track->dwFlags & TME_LEAVE) == 0)
        return true;
    if ((track->dwFlags & TME_CANCEL) != 0) {
        // A window can cancel only its own request, not one another window has made since.
        if (system.mouseTracked == track->hwndTrack)
            system.mouseTracked = nullptr;
    } else {
        // One slot for the whole process: a new request replaces that of any other window.
        system.mouseTracked = track->hwndTrack;
    }
    return true;
}

HWND GetMouseTracked()
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    return system.mouseTracked;
}

void NotifyMouseLeft(HWND window)
{
    {
        WindowSystem& system = ProcessWindows();
        const std::lock_guard<std::mutex> lock(system.mutex);
        if (window == nullptr || system.mouseTracked != window)
            return;
        // Each request yields one message at most; the window must call TrackMouseEvent again for
        // the next.
        system.mouseTracked = nullptr;
    }
    PostMessageW(window, WM_MOUSELEAVE, 0, 0);
}

}  // namespace Win
