#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/Window.h"

// Where the window system meets a real display. Headless (no backend) is the default: windows
// exist only as records and tests play the user. A backend mirrors each window on the display,
// turns the display's events into the messages a window procedure expects, and shows the pixels a
// window presents. One backend per module: it lives in the module's own copy of the platform (its
// code goes when the module unloads), and only the windows made through that copy are mirrored.
namespace Win {

struct CursorObject;
using HCURSOR = const CursorObject*;

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    // [its thread] A window was made (after WM_CREATE). A message-only window is never passed.
    virtual void WindowCreated(HWND window) = 0;
    // [its thread] The window is going (before WM_NCDESTROY); its children went first.
    virtual void WindowDestroyed(HWND window) = 0;
    // [its thread] Its rectangle, visibility or z-order changed.
    virtual void WindowPlaced(HWND window) = 0;
    // [any-thread]
    virtual void TitleChanged(HWND window) = 0;
    // [ui-thread] The cursor shown over the window under the mouse; null hides it.
    virtual void CursorChanged(HCURSOR cursor) = 0;
    // [its thread] The window took the keyboard focus (SetFocus): the display's focus follows.
    virtual void FocusTaken(HWND window) { (void)window; }
    // [any-thread] The top-level window of this module (or the window standing for a foreign
    // one) that the display shows on top at the screen point; null when the display shows none
    // of them there or cannot tell, and the window system's records answer. Takes no lock of
    // the window system's.
    virtual HWND TopLevelAt(POINT point)
    {
        (void)point;
        return nullptr;
    }
    // [its thread] Shows the part (client coordinates, right and bottom outside) of 32-bit
    // top-down BGRA pixels whose top-left pixel is the client area's; false when it cannot.
    virtual bool Present(HWND window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                         const RECT& part) = 0;
    // [its thread] Fills the part (client coordinates, right and bottom outside) with one opaque
    // colour, 0xRRGGBB; false when it cannot.
    virtual bool Fill(HWND window, uint32_t color, const RECT& part)
    {
        (void)window;
        (void)color;
        (void)part;
        return false;
    }
    // [any-thread] Turns every event the display has sent into posted messages; how many.
    virtual size_t Poll() = 0;
    // [any-thread] Whether the backend needs polling while a thread waits for messages.
    virtual bool WantsPolling() const = 0;
    // [any-thread] The display's monitors, the primary one first, each with its work area, as
    // the display last told them; false when it tells none and the window system's own list
    // answers. Takes no lock but its own, which it holds for nothing else: the window system asks
    // under its own lock.
    virtual bool Monitors(std::vector<MonitorLayout>& monitors) const
    {
        (void)monitors;
        return false;
    }
    // [any-thread] Asks the display for its monitors now, for a caller outside every loop that
    // would have read the display's news of them; Monitors then tells what it said.
    virtual void RefreshMonitors() {}
    // [at unload] Whether it still mirrors a window: such a window may still go, and whoever made
    // it may still be inside the backend, so the backend must stay.
    virtual bool MirrorsWindows() const { return false; }
};

// [any-thread] PostMessageW for input the display reported, after the backend set its modifier
// keys with SetKeyDown: when the window's thread takes the message, GetKeyState answers for those
// keys as they were with it (the platform's keyboard state follows the input a thread has taken),
// though the display's later input has been read meanwhile.
bool PostInputMessageW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// [any-thread] PostInputMessageW for a key the display reported for the window that has the
// keyboard focus: it goes to the window that has the focus in that window's thread when the thread
// takes it, as keyboard input does (keys typed right after a key that moved the focus follow it);
// to `window` itself when that thread then has no focus window.
bool PostFocusInputMessageW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

// [any-thread] This module's backend: on first use, the X11 one when DISPLAY names a display that
// opens and QX_HEADLESS is not set; else none. Null when headless. When the module unloads (or the
// process ends) a backend that mirrors no window any more is deleted, and this answers null.
DisplayBackend* GetDisplayBackend();
// [any-thread] Polls this module's backend, when there is one: for a module whose display the
// thread's loop does not read (a loaded library's, or the program's while a library's loop runs).
void PollDisplayBackend();
// [any-thread] Replaces this module's backend (null: headless); for tests, before any window
// exists. The previous one is deleted.
void SetDisplayBackend(DisplayBackend* backend);

// [its thread] Shows pixels in the window through the backend; false when headless or it fails.
// The draw contexts' blit to a window's device context lands here.
bool PresentPixels(HWND window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                   const RECT& part);
// [its thread] Fills the part of the window with one colour through the backend, without pixels
// of that size (as FillRect with a solid brush); false when headless or it fails.
bool FillWindowPart(HWND window, uint32_t color, const RECT& part);

}  // namespace Win
