#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "platform/win/Bitmap.h"
#include "platform/win/Window.h"
#include "ui/core/Geometry.h"

namespace Util {
class ConfigFile;
}

namespace UI {

class Canvas;
class Frame;

namespace Native {

class HostWindow;
class Menu;
class PopupMenu;
struct DIBSection;

// The window-style record of a host window, passed to the rectangle conversions. Nothing reads the
// sixth flag or the last four; they keep their places for the callers that set them.
struct HostWindowOptions {
    // A borderless pop-up, also a tool window.
    bool popup = false;
    bool toolWindow = false;
    bool resizable = true;
    bool minimizeBox = true;
    // Only with resizable.
    bool maximizeBox = true;
    bool sixthFlag = true;
    bool topmost = false;
    bool eighthFlag = false;
    bool ninthFlag = false;
    bool tenthFlag = false;
    bool eleventhFlag = false;

    friend bool operator==(const HostWindowOptions&, const HostWindowOptions&) = default;
};

// How the window core reaches the operating system. One object implements it per process
// (PlatformSupportFactoryWindows, over platform/win); code reaches it through Get(). It holds no
// state. The Windows object makes native menus over the platform's menus and blits DIB sections
// to device contexts; on a platform without them the menus are null.
class PlatformSupportFactoryImpl {
public:
    virtual ~PlatformSupportFactoryImpl();

    // [ui-thread] A new host window, the caller's; no native window exists yet.
    virtual HostWindow* CreateHostWindow(Canvas* canvas, const String& name, Frame* frame,
                                         Util::ConfigFile* settings) = 0;
    // [ui-thread] Called after a combo-box pop-up opened.
    virtual void AfterPopupOpened() {}
    // [ui-thread] The outer rectangle that has this client rectangle; the input when the platform
    // cannot convert.
    virtual Rect ClientToWindowRect(const Rect& client, bool hasMenu, const HostWindowOptions& options,
                                    const String& title) = 0;
    // [ui-thread] The client rectangle inside the outer one (each edge moved by the frame that
    // ClientToWindowRect adds); the input when the platform cannot convert.
    virtual Rect WindowToClientRect(const Rect& outer, bool hasMenu, const HostWindowOptions& options,
                                    const String& title) = 0;
    // [ui-thread]
    virtual bool HasFocus(Win::HWND window) = 0;
    virtual void SetFocus(Win::HWND window) = 0;
    // [ui-thread] The cursor in the frame's coordinates; (0, 0) when the frame has no native window.
    virtual Point GetCursorPosInFrame(Frame* frame) = 0;
    // [ui-thread] The frame's origin on the screen; (0, 0) without a native window.
    virtual Point GetFrameScreenOrigin(Frame* frame) = 0;
    // [ui-thread]
    virtual bool PostNativeMessage(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) = 0;
    virtual Win::LRESULT SendNativeMessage(Win::HWND window, uint32_t message, Win::WPARAM wParam,
                                           Win::LPARAM lParam) = 0;
    // The empty rectangle (0, -1, 0, -1).
    virtual Rect GetEmptyRect() { return Rect(); }
    // [ui-thread] The native window at a screen point.
    virtual Win::HWND WindowFromPoint(const Point& screen) = 0;
    // [ui-thread] The calling thread's active native window.
    virtual Win::HWND GetActiveNativeWindow() = 0;
    // [any-thread] The keys' physical state at the time of the call, not that of the message being
    // handled.
    virtual bool IsControlDown() = 0;
    virtual bool IsShiftDown() = 0;
    virtual bool IsSecondShiftDown() { return IsShiftDown(); }
    virtual bool IsAltDown() = 0;
    virtual bool IsWindowsKeyDown() = 0;
    virtual bool IsCapsLockOn() = 0;
    // Held, not toggled.
    virtual bool IsScrollLockDown() = 0;
    // [ui-thread] A new, empty menu bar or popup menu, the caller's; null where the platform has
    // none.
    virtual Menu* CreateMenu() { return nullptr; }
    virtual PopupMenu* CreatePopupMenu() { return nullptr; }

    // [ui-thread] Copies the source rectangle (device pixels) of the section to the device context
    // at destination + offset, as a plain copy; the window is not used. False when nothing could
    // be copied.
    virtual bool BlitDIBSectionToDC(const DIBSection& section, Win::HWND window, Win::DeviceContextHandle dc,
                                    const Point& destination, const Rect& source, const Point& offset) = 0;

    // [ui-thread] The inline text entry over a point of the frame (Frame::EditTextInline): true
    // when the user accepted, the text then holding what was entered.
    virtual bool EditTextInline(Frame* frame, const Point& centre, String& text, std::optional<int32_t> width,
                                const std::vector<char>& replacedCharacters, int32_t alignment) = 0;
    // [ui-thread] Its key-capture form (Frame::CaptureKeyInline): the outputs written only when a
    // key was captured.
    virtual bool CaptureKeyInline(Frame* frame, const Point& centre, bool& ctrl, bool& shift, bool& alt, bool& win,
                                  int32_t& key, std::optional<int32_t> width) = 0;

    // [any-thread] The same queries under the names the key-capture entry and the controls use.
    bool IsCtrlDown() { return IsControlDown(); }
    bool IsShiftDownAlt() { return IsSecondShiftDown(); }
    bool IsWinKeyDown() { return IsWindowsKeyDown(); }

    // [any-thread] The process's object: made when first asked for, deleted when the library
    // unloads, never replaced.
    static PlatformSupportFactoryImpl& Get();
};

// [any-thread] The process's object, as PlatformSupportFactoryImpl::Get gives it.
PlatformSupportFactoryImpl* GetPlatformSupport();

// [ui-thread] Through the process's object.
Rect ClientToWindowRect(const Rect& client, bool hasMenu, const HostWindowOptions& options, const String& title);
// [any-thread]
bool IsControlDown();
bool IsShiftDown();
bool IsAltDown();

// Between the window core's rectangles (inclusive corners) and the platform's (right and bottom
// outside).
Win::RECT ToNative(const Rect& rect);
Rect FromNative(const Win::RECT& rect);

}  // namespace Native

}  // namespace UI
