#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"

// Mouse cursors and the mouse's leaving of a window. A cursor is the system's shared one of an
// IDC_ name or a monochrome picture of AND and XOR planes (CreateCursor); the one set with
// SetCursor is what a display backend shows. The cursors live in this module's copy of the platform.
namespace Win {

// The system cursors, by the numbers the platform gives their names.
inline const char* const IDC_ARROW = reinterpret_cast<const char*>(uintptr_t{32512});
inline const char* const IDC_IBEAM = reinterpret_cast<const char*>(uintptr_t{32513});
inline const char* const IDC_WAIT = reinterpret_cast<const char*>(uintptr_t{32514});
inline const char* const IDC_CROSS = reinterpret_cast<const char*>(uintptr_t{32515});
inline const char* const IDC_SIZENWSE = reinterpret_cast<const char*>(uintptr_t{32642});
inline const char* const IDC_SIZENESW = reinterpret_cast<const char*>(uintptr_t{32643});
inline const char* const IDC_SIZEWE = reinterpret_cast<const char*>(uintptr_t{32644});
inline const char* const IDC_SIZENS = reinterpret_cast<const char*>(uintptr_t{32645});
inline const char* const IDC_SIZEALL = reinterpret_cast<const char*>(uintptr_t{32646});
inline const char* const IDC_HAND = reinterpret_cast<const char*>(uintptr_t{32649});

// A resource name given as a number (MAKEINTRESOURCE).
inline const char* MAKEINTRESOURCEA(uint16_t id)
{
    return reinterpret_cast<const char*>(uintptr_t{id});
}

constexpr uint32_t ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr uint32_t ERROR_INVALID_CURSOR_HANDLE = 1402;

struct CursorObject {
    // The IDC_ number of a system cursor; 0 for a picture.
    uint16_t systemId = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Rows from the top, each (width + 15) / 16 * 2 bytes, most significant bit leftmost.
    std::vector<uint8_t> andPlane;
    std::vector<uint8_t> xorPlane;
};

// [any-thread] With no module, the system cursor of an IDC_ name (one shared object per name,
// never destroyed); null for an unknown one. From a module: its cursor resource, which no module
// carries here: null with ERROR_RESOURCE_NAME_NOT_FOUND.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
// [any-thread] A picture cursor; null with ERROR_INVALID_PARAMETER for a size that is not
// positive or at most 256, a hot spot outside it, or a missing plane.
HCURSOR CreateCursor(HINSTANCE instance, int32_t xHotSpot, int32_t yHotSpot, int32_t width, int32_t height,
                     const void* andPlane, const void* xorPlane);
// [any-thread] Frees a picture cursor; true, doing nothing, for a system one; false for a handle
// that is no live cursor (ERROR_INVALID_CURSOR_HANDLE). The cursor shown stays valid until replaced.
bool DestroyCursor(HCURSOR cursor);
// [ui-thread] The cursor shown from now on; the previous one.
HCURSOR SetCursor(HCURSOR cursor);
// [any-thread]
HCURSOR GetCursor();
// [any-thread] Picture cursors made and not destroyed, for tests of leaks.
size_t CountPictureCursors();

// ---- the mouse leaving a window ----

constexpr uint32_t TME_LEAVE = 0x00000002;
constexpr uint32_t TME_CANCEL = 0x80000000;

struct TRACKMOUSEEVENT {
    uint32_t cbSize = sizeof(TRACKMOUSEEVENT);
    uint32_t dwFlags = 0;
    HWND hwndTrack = nullptr;
    uint32_t dwHoverTime = 0;
};

// [its thread] TME_LEAVE: WM_MOUSELEAVE is posted to the window once the cursor goes off it
// (SetCursorPos, or the display's pointer), and the tracking ends; TME_CANCEL with TME_LEAVE ends
// it silently. One window is tracked at a time. False for no window or an unknown flag.
bool TrackMouseEvent(TRACKMOUSEEVENT* track);
// [any-thread] The window whose leave is awaited; null for none.
HWND GetMouseTracked();
// [any-thread] The pointer left the window on the display: WM_MOUSELEAVE when it is tracked.
void NotifyMouseLeft(HWND window);

}  // namespace Win
