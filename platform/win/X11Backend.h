#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/DisplayBackend.h"

// The display backend over an X11 server. Each native window is an X11 window of its client area:
// a child window is an X11 child of its parent's, a pop-up an override-redirect window, any other
// top-level window a managed one (its title, WM_DELETE_WINDOW as WM_CLOSE). The X11 events become
// the messages of the window's procedure: buttons, motion, the wheel, the pointer leaving, keys
// with their UTF-16 characters, focus, configure and expose. A host's own X11 window becomes a
// parent through AdoptX11Window.
namespace Win {

using X11WindowId = unsigned long;

// [any-thread] A backend on the named display; null when it cannot be opened. The first one sets
// Xlib's error handler for the whole process: an error of our own connections (a window that
// went) is never fatal; another connection's (the host's) goes to the handler set before ours.
DisplayBackend* MakeX11Backend(const char* displayName);
// [any-thread] An Xlib connection (a Display*) the library opened besides the backend's, whose
// errors are ours as well; false forgets it before it is closed.
void MarkOwnX11Connection(void* display, bool own);
// [at unload, no backend left] Xlib's error handler goes back to the one before, unless another
// was set since; nothing when none was set.
void RestoreX11ErrorHandler();

// [ui-thread] A window of the system standing for a foreign X11 window (a host's editor parent),
// so that native windows can be made inside it. Null when headless or the id is no window.
// DestroyWindow forgets it without touching the X11 window.
HWND AdoptX11Window(X11WindowId id);

// What AdoptX11Parent made of an X11 window offered as an editor's parent.
struct X11Parent {
    // The window that stands for it; null when refused or when the id is no X11 window.
    HWND window = nullptr;
    // Made by this call: its taker destroys it when done. A foreign window another taker already
    // adopted is shared, and stays that taker's to destroy.
    bool adoptedHere = false;
    // A window this system made (another editor's, the tool tip), the root window or an InputOnly
    // window: none can hold an editor.
    bool refused = false;
};
// [ui-thread] AdoptX11Window for a host's parent, refusing what cannot be one. An unmapped or
// small window is taken: hosts map late and resize later.
X11Parent AdoptX11Parent(X11WindowId id);
// [any-thread] The X11 window that mirrors the window; 0 for none (headless, message-only).
X11WindowId X11WindowOf(HWND window);
// [any-thread] A round trip to the server: every request made is done, and every event it sent
// is read and posted. False when headless.
bool SyncX11Display();

// [ui-thread] Every pointer and key event goes to the window (the backend's other windows still
// get their own), as a popup menu's list takes every click and key while it is shown. False when
// headless or the display refuses; ReleaseX11Input ends it.
bool GrabX11Input(HWND window);
void ReleaseX11Input();

// [any-thread] Whether the window's X11 window says it takes XDND drops; nothing when headless.
// Drop registrations keep it (RegisterDragDrop, RevokeDragDrop); a window made after its
// registration says so when it is made.
void AdvertiseX11Drops(HWND window, bool accepting);
// [ui-thread, between drags] The most bytes a drag's data may hold (64 MiB unless set; more is
// refused whole, never taken cut), so that a test need not make 64 MiB; answers the previous
// limit, 0 when headless.
size_t SetX11DropReadLimit(size_t bytes);

// The presenter's way to the display (X11PresentDevice.cpp).
// [any-thread] Whether this module's backend is the X11 one.
bool IsX11BackendOn();
// [any-thread] Whether the backend's connection broke (the X server went away): none of its windows
// shows any more, and its calls on the display return at once. A broken connection of the
// library's own (the backend's, an overlay's) never ends the process; a host's goes to the
// handler the host set.
bool X11DisplayLost();
// [any-thread] Runs `use` with the backend's Display*, under the lock that every use of the
// display takes; false (nothing run) when the X11 backend is not on.
bool WithX11Display(const std::function<void(void* display)>& use);

// What the backend makes of the keyboard (also for tests): the platform's virtual key of an X11
// key symbol (0 for none), whether it is an extended key, and the UTF-16 text it types (empty
// for none).
struct X11Key {
    uint32_t virtualKey = 0;
    bool extended = false;
};
X11Key VirtualKeyOfKeySym(unsigned long keySym);
std::u16string TextOfKeySym(unsigned long keySym);

}  // namespace Win
