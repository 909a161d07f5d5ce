#pragma once

#include <cstdint>

#include "platform/win/Window.h"

// Placement, size limits and painting of a window: what the host window's procedure asks of the
// window system beyond Window.h.
namespace Win {

struct WINDOWPLACEMENT {
    uint32_t length = 0;
    uint32_t flags = 0;
    // SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED or SW_SHOWNORMAL (also for a hidden window).
    uint32_t showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    // The restored rectangle, as GetWindowRect gives it.
    RECT rcNormalPosition;
};

// [any-thread] False for no window.
bool GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
// [its thread] Stores the restored rectangle and shows the window by showCmd.
bool SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);

// WM_GETMINMAXINFO's record, in window (outer) sizes.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// ---- painting ----

// What BeginPaint hands out: a token for the window's device context while it paints.
struct PaintToken;
using PaintDC = const PaintToken*;

struct PAINTSTRUCT {
    PaintDC hdc = nullptr;
    bool fErase = false;
    // Client coordinates, right and bottom outside; empty when nothing was invalid.
    RECT rcPaint;
};

// [any-thread] Adds the part (client coordinates; null: the whole client area) to the window's
// update region, kept as its bounding rectangle. While a region waits, the window's thread gets
// WM_PAINT when no posted message is waiting. False for no window.
bool InvalidateRect(HWND window, const RECT* part, bool erase);
// [any-thread] Takes the part (null: all) off the update region.
bool ValidateRect(HWND window, const RECT* part);
// [any-thread] Whether an update region waits; its bounds go to `part` when given.
bool GetUpdateRect(HWND window, RECT* part, bool erase);
// [its thread] Takes the update region: its bounds go to rcPaint and the window is valid again.
// Null for no window.
PaintDC BeginPaint(HWND window, PAINTSTRUCT* paint);
// [its thread]
bool EndPaint(HWND window, const PAINTSTRUCT* paint);

// RedrawWindow's flags.
constexpr uint32_t RDW_INVALIDATE = 0x0001;
constexpr uint32_t RDW_NOERASE = 0x0020;
constexpr uint32_t RDW_ALLCHILDREN = 0x0080;
constexpr uint32_t RDW_UPDATENOW = 0x0100;

// [its thread] With RDW_INVALIDATE adds the part (null: all) to the update region, and with
// RDW_ALLCHILDREN every descendant's whole client area to theirs; RDW_UPDATENOW then sends
// WM_PAINT to each of them that has a region waiting. Every call is counted with its flags.
// False for no window.
bool RedrawWindow(HWND window, const RECT* part, uint32_t flags);
struct RedrawRecord {
    uint32_t count = 0;
    uint32_t lastFlags = 0;
};
// [any-thread] The window's RedrawWindow calls; nothing for no window.
RedrawRecord GetRedrawRecord(HWND window);

// SetLayeredWindowAttributes' flags.
constexpr uint32_t LWA_ALPHA = 0x00000002;
// [any-thread] Keeps the alpha and flags for a window with WS_EX_LAYERED; false (and nothing
// kept) for no window or one without the style. The colour key is not used.
bool SetLayeredWindowAttributes(HWND window, uint32_t colorKey, uint8_t alpha, uint32_t flags);
// [any-thread] False for no window or one without WS_EX_LAYERED.
bool GetLayeredWindowAttributes(HWND window, uint32_t* colorKey, uint8_t* alpha, uint32_t* flags);

}  // namespace Win
