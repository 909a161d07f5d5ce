#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/LastError.h"
#include "platform/system/Resource.h"

// The window system, headless: window classes, windows with their geometry, styles and user data,
// one message queue per thread with posted and sent messages, window timers, activation, focus,
// capture, the cursor and the keyboard's state. Nothing draws and nothing needs a display; what a
// user would do (move the mouse, press a key) tests set through the calls at the end.
//
// A window belongs to the thread that created it: its procedure runs only there, when that thread
// pumps its queue (or at once, for a message the thread sends itself). A thread that ends takes its
// windows with it and answers every message sent to it with 0. A program shares its window system
// with the libraries it loads when it exports QxWinShareWindows and QxWinShareTimers, as the
// target platform's is the process's; a library built with another layout of either keeps its own.
namespace Win {

struct NativeWindowTag;
using HWND = NativeWindowTag*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND, uint32_t, WPARAM, LPARAM);
using HINSTANCE = ModuleHandle;

// Right and bottom lie outside the rectangle, as the platform's rectangles do.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct MSG {
    HWND hwnd = nullptr;
    uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t time = 0;
};

// The parent of a message-only window.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<intptr_t>(-3));
// Z-order positions of SetWindowPos.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<intptr_t>(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-2));

constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_ENABLE = 0x000A;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr uint32_t WM_NCCREATE = 0x0081;
constexpr uint32_t WM_NCDESTROY = 0x0082;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_MOUSEHWHEEL = 0x020E;
constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
constexpr uint32_t WM_EXITSIZEMOVE = 0x0232;
// The host window's procedure: painting, activation of the caption, dialog keys, owner drawing,
// system keys and the middle button.
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_DRAWITEM = 0x002B;
constexpr uint32_t WM_MEASUREITEM = 0x002C;
constexpr uint32_t WM_NCACTIVATE = 0x0086;
constexpr uint32_t WM_GETDLGCODE = 0x0087;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
// Fonts, menus and the non-client area as the edit box meets them; the edit box's selection.
constexpr uint32_t WM_CANCELMODE = 0x001F;
constexpr uint32_t WM_SETFONT = 0x0030;
constexpr uint32_t WM_GETFONT = 0x0031;
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_NCRBUTTONDOWN = 0x00A4;
constexpr uint32_t EM_GETSEL = 0x00B0;
constexpr uint32_t EM_SETSEL = 0x00B1;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_ENTERIDLE = 0x0121;
// The command of a menu item, an accelerator or a control: the id in the low word, the
// notification in the high word; lParam 0 for a menu.
constexpr uint32_t WM_COMMAND = 0x0111;
// A control's notification and a dialog's first message, for the common dialogs' hooks.
constexpr uint32_t WM_NOTIFY = 0x004E;
constexpr uint32_t WM_INITDIALOG = 0x0110;
// A client asks a window for its accessible object.
constexpr uint32_t WM_GETOBJECT = 0x003D;
// WM_GETDLGCODE's answer: every key goes to the window.
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_APP = 0x8000;

// The button and key flags in a mouse message's WPARAM.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// A mouse message's point (client coordinates; screen ones for the wheel) and a wheel delta.
constexpr LPARAM MAKELPARAM(int32_t low, int32_t high)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(high) & 0xFFFFu) << 16 | (static_cast<uint32_t>(low) & 0xFFFFu));
}
constexpr int32_t GET_X_LPARAM(LPARAM lParam)
{
    return static_cast<int16_t>(static_cast<uint32_t>(lParam) & 0xFFFFu);
}
constexpr int32_t GET_Y_LPARAM(LPARAM lParam)
{
    return static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFFu);
}
constexpr int32_t GET_WHEEL_DELTA_WPARAM(WPARAM wParam)
{
    return static_cast<int16_t>((static_cast<uint64_t>(wParam) >> 16) & 0xFFFFu);
}

// WM_ACTIVATE's low word.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;
// WM_SIZE's kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

constexpr uint32_t WS_OVERLAPPED = 0x00000000;
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_MINIMIZE = 0x20000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr uint32_t WS_MAXIMIZE = 0x01000000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_DLGFRAME = 0x00400000;
constexpr uint32_t WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32_t WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
// Drawn with the alpha of SetLayeredWindowAttributes (platform/win/WindowPlacement.h).
constexpr uint32_t WS_EX_LAYERED = 0x00080000;

// The headless frame: every border and bar has a fixed size, as at 100 % display scale.
constexpr int32_t kSizingFrame = 8;
constexpr int32_t kDialogFrame = 3;
constexpr int32_t kThinBorder = 1;
constexpr int32_t kCaptionHeight = 23;
constexpr int32_t kToolCaptionHeight = 17;
constexpr int32_t kMenuBarHeight = 20;

// Indices of Get/SetWindowLongPtr.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

// ShowWindow's commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos's flags.
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_NOREDRAW = 0x0008;
constexpr uint32_t SWP_NOACTIVATE = 0x0010;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080;

// GetAncestor's kinds.
constexpr uint32_t GA_PARENT = 1;
constexpr uint32_t GA_ROOT = 2;
constexpr uint32_t GA_ROOTOWNER = 3;

// PeekMessage's removal.
constexpr uint32_t PM_NOREMOVE = 0;
constexpr uint32_t PM_REMOVE = 1;

// The platform's error codes that the window calls leave.
constexpr uint32_t ERROR_ACCESS_DENIED = 5;
// ERROR_NOT_ENOUGH_MEMORY and ERROR_INVALID_PARAMETER: platform/system/LastError.h.
constexpr uint32_t ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr uint32_t ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr uint32_t ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr uint32_t ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr uint32_t ERROR_CANNOT_FIND_WND_CLASS = 1407;

// ---- classes ----

struct WNDCLASSEXA {
    uint32_t cbSize = 0;
    uint32_t style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int32_t cbClsExtra = 0;
    int32_t cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    const void* hIcon = nullptr;
    const void* hCursor = nullptr;
    const void* hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
    const void* hIconSm = nullptr;
};

// [any-thread] The module handle of the program (the host process), for a null name; null with
// ERROR_INVALID_PARAMETER for any other, as modules here are found by their own handles.
HINSTANCE GetModuleHandleA(const char* name);

// [any-thread] Registers the class under its module and name (ASCII case ignored); its atom, 0
// when a class of that name exists (ERROR_CLASS_ALREADY_EXISTS) or a field is missing.
uint16_t RegisterClassExA(const WNDCLASSEXA& windowClass);
// [any-thread] False when there is no such class (ERROR_CLASS_DOES_NOT_EXIST) or a window of it
// exists (ERROR_CLASS_HAS_WINDOWS).
bool UnregisterClassA(const char* name, HINSTANCE instance);
// [any-thread] Fills `out` with the class as it was registered (the class name pointer is the
// caller's `name`); false when there is none (ERROR_CLASS_DOES_NOT_EXIST).
bool GetClassInfoExA(HINSTANCE instance, const char* name, WNDCLASSEXA* out);

// [any-thread] Makes sure the class of that name under the program's module has `proc`: registers
// it, or registers it again (keeping its other fields) when a module that was unloaded left it with
// another procedure. False when that cannot be done (a window of the old class still exists).
bool EnsureWindowClass(const char* name, WNDPROC proc);

// ---- windows ----

// [any-thread] A window of the calling thread; null when the class does not exist, the parent is
// no window or the procedure refused WM_NCCREATE or WM_CREATE. `parent` HWND_MESSAGE makes a
// message-only window: it takes messages and timers but is never listed, shown or found at a
// point. The title is UTF-16. WM_NCCREATE and WM_CREATE carry `param` in their LPARAM.
HWND CreateWindowExW(uint32_t exStyle, const char* className, const char16_t* title, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND parent, HINSTANCE instance, void* param);
// [its thread] Sends WM_DESTROY (the window first, then its children), destroys the children, the
// window's timers and its waiting messages, then sends WM_NCDESTROY. False from another thread
// (ERROR_ACCESS_DENIED) or for no window.
bool DestroyWindow(HWND window);
// [any-thread]
bool IsWindow(HWND window);
// [any-thread] The thread id of the window's thread (GetCurrentThreadId of that thread); 0 for
// no window.
uint32_t GetWindowThreadProcessId(HWND window);
// [any-thread] The calling thread's id, as the kernel numbers it: the same in every module.
uint32_t GetCurrentThreadId();

// [any-thread] The previous value; 0 with the last error set for no window, 0 with the last error
// left as it was when the previous value was 0 (callers clear it first to tell the two apart).
intptr_t SetWindowLongPtrW(HWND window, int index, intptr_t value);
// [any-thread]
intptr_t GetWindowLongPtrW(HWND window, int index);

// [its thread] What a window procedure does not handle: WM_CLOSE destroys the window,
// WM_NCCREATE answers 1, everything else 0.
LRESULT DefWindowProcW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

// [any-thread] The parent for a child window, else null (the owner is GetWindow's).
HWND GetParent(HWND window);
// [any-thread] The owner given at creation (the parent argument of a pop-up), else null.
HWND GetOwner(HWND window);
// [any-thread] GA_PARENT: the parent; GA_ROOT: the top-level window above it (itself for one);
// GA_ROOTOWNER: from there along the owners to the first window that has none.
HWND GetAncestor(HWND window, uint32_t kind);

// [any-thread] At most `capacity` - 1 UTF-16 units and a NUL; the title's length copied.
int GetWindowTextW(HWND window, char16_t* text, int capacity);
// [any-thread]
bool SetWindowTextW(HWND window, const char16_t* text);

// [any-thread] Screen coordinates.
bool GetWindowRect(HWND window, RECT* rect);
// [any-thread] (0, 0, client width, client height).
bool GetClientRect(HWND window, RECT* rect);
// [any-thread] Client coordinates of the window to screen coordinates.
bool ClientToScreen(HWND window, POINT* point);
// [any-thread] Screen coordinates to the window's client coordinates.
bool ScreenToClient(HWND window, POINT* point);
// [any-thread] Grows a client rectangle to the window rectangle of the style: the frame of the
// style's borders, its caption and a menu bar when `menu` is true.
bool AdjustWindowRectEx(RECT* rect, uint32_t style, bool menu, uint32_t exStyle);

// [its thread] Moves and sizes (coordinates relative to the parent's client area for a child),
// changes the z-order among top-level windows, shows or hides; WM_MOVE and WM_SIZE follow a change.
bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
// [its thread]
bool MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
// [its thread] Whether the window was visible before.
bool ShowWindow(HWND window, int command);
// [any-thread] Visible and every ancestor visible.
bool IsWindowVisible(HWND window);
// [any-thread]
bool IsIconic(HWND window);
// [any-thread]
bool IsZoomed(HWND window);
// [any-thread] The rectangle the window has when it is neither minimised nor maximised.
bool GetRestoredRect(HWND window, RECT* rect);
// [its thread] Raises the window to the top of the z-order.
bool BringWindowToTop(HWND window);

// [any-thread] Whether the window was disabled before; WM_ENABLE when it changes.
bool EnableWindow(HWND window, bool enable);
// [any-thread]
bool IsWindowEnabled(HWND window);
// [any-thread] Whether the window is the top-level window in front of all others.
bool IsFrontmostTopLevel(HWND window);
// [any-thread] Whether the caption is drawn active: what the last WM_NCACTIVATE that reached
// DefWindowProcW asked for. Activation sends WM_NCACTIVATE (lParam: the window on the other side)
// before WM_ACTIVATE, to the window losing it, then to the one getting it.
bool IsCaptionActive(HWND window);

// [any-thread] The dots per inch the window's content is drawn at: 96 at 100 % display scale. A
// window takes its parent's until it is given its own; 96 for no window. The stand-in has no
// monitor of its own scale: whoever draws a window at a scale says so (SetWindowDpi), and the
// windows the platform draws itself (the message box) follow it.
constexpr uint32_t USER_DEFAULT_SCREEN_DPI = 96;
uint32_t GetDpiForWindow(HWND window);
// [any-thread] 0 gives the window back its parent's. False for no window.
bool SetWindowDpi(HWND window, uint32_t dpi);

using WNDENUMPROC = std::function<bool(HWND)>;
// [any-thread] The visible or hidden top-level windows of the thread (no child, no message-only
// window), front to back, until the callback answers false; false when the thread has none.
bool EnumThreadWindows(uint32_t threadId, const WNDENUMPROC& callback);
// [any-thread] The window's own children (not theirs), in the order they were made, until the
// callback answers false; false when it has none.
bool EnumDirectChildWindows(HWND parent, const WNDENUMPROC& callback);

// [any-thread] The deepest visible window under the screen point, front to back; null over none.
HWND WindowFromPoint(POINT point);

// ---- activation, focus, capture ----

// [any-thread] The process's foreground window (the one the user types into).
HWND GetForegroundWindow();
// [its thread] Activates the window's top-level window and makes it the foreground window.
bool SetForegroundWindow(HWND window);
// [any-thread] The calling thread's active top-level window.
HWND GetActiveWindow();
// [its thread] WM_ACTIVATE to the old (WA_INACTIVE) and the new (WA_ACTIVE); the previous one.
HWND SetActiveWindow(HWND window);
// [any-thread] The calling thread's focus window.
HWND GetFocus();
// [its thread] WM_KILLFOCUS to the old, WM_SETFOCUS to the new; the previous one. Null removes it.
HWND SetFocus(HWND window);
// [any-thread]
HWND GetCapture();
// [its thread] The previous capture window, which gets WM_CAPTURECHANGED.
HWND SetCapture(HWND window);
// [its thread]
bool ReleaseCapture();

// ---- the cursor and the keyboard ----

// [any-thread]
bool GetCursorPos(POINT* point);
// [any-thread] Moves the cursor, as the user does.
bool SetCursorPos(int32_t x, int32_t y);

constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;

// [any-thread] Bit 15 set while the key is down, bit 0 while it is toggled on.
int16_t GetKeyState(int virtualKey);
// [any-thread] The physical state now: as GetKeyState here, where input is not queued.
int16_t GetAsyncKeyState(int virtualKey);
// [any-thread] The user presses or releases a key; releasing after a press toggles it. VK_SHIFT
// follows VK_LSHIFT and VK_RSHIFT.
void SetKeyDown(int virtualKey, bool down);
// [any-thread] Sets the toggle state directly (Caps Lock on at start, say).
void SetKeyToggled(int virtualKey, bool toggled);
// [any-thread] Every key up and untoggled, the cursor at (0, 0): a test's clean keyboard.
void ResetInputState();

// ---- messages ----

// [any-thread] Queues the message for the window's thread; false for no window
// (ERROR_INVALID_WINDOW_HANDLE) or a thread that ended. A null window posts to the calling thread.
bool PostMessageW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// [any-thread] As PostMessageW, for work that yields to everything else the thread has to do: it
// is taken only while no posted message, paint or due timer waits, and a pump (PumpMessages)
// dispatches only those that waited when it came to them, so one posted again from its own
// handler waits for the next pump. For background work that reschedules itself in shares.
bool PostLowPriorityMessageW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// [any-thread] Queues a message without a window for the thread.
bool PostThreadMessageW(uint32_t threadId, uint32_t message, WPARAM wParam, LPARAM lParam);
// [its thread] Posts WM_QUIT to the calling thread.
void PostQuitMessage(int exitCode);
// [any-thread] Calls the window's procedure and answers its result. On the window's thread it is a
// direct call; from another thread the message waits until the window's thread pumps, and the
// sender handles messages sent to it meanwhile. 0 for no window (ERROR_INVALID_WINDOW_HANDLE) and
// at once when the window's thread ends before it answered.
LRESULT SendMessageW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

// [any-thread, the queue's own] Handles every message sent to the calling thread, then takes the
// first posted message for `window` (null: any) within [first, last] (both 0: any). Only while no
// posted message waits, a due window timer gives WM_TIMER (and a due timer of Win::SetTimer one
// without a window). False when nothing matched.
bool PeekMessageW(MSG* message, HWND window, uint32_t first, uint32_t last, uint32_t remove);
// [the queue's own] PeekMessageW with removal, waiting until a message comes; false for WM_QUIT.
bool GetMessageW(MSG* message, HWND window, uint32_t first, uint32_t last);
// [the queue's own] Calls the message's window procedure (or the timer's callback for a timer
// message without a window); its result.
LRESULT DispatchMessageW(const MSG& message);
// [any-thread] Key messages would become characters here; there are none to translate.
bool TranslateMessage(const MSG& message);

// [the queue's own] Handles everything that waits on the calling thread's queue, the way a message
// loop does until its queue is empty: sent messages, posted messages, then each due timer once
// (at the current tick), then what those posted, then the low-priority messages that wait then,
// each once, and what they posted. A WM_QUIT is taken and dropped: a loop that ends
// on it uses GetMessageW. The number of messages dispatched.
size_t PumpMessages();

// [the queue's own] Waits until a message is posted or sent to the calling thread, or until its
// first timer has been due for `slackMs` (so that timers due close together run in one pump,
// which also keeps them in step), `maxMs` at the most; returns at once when a message waits
// already. Events of a display wake nothing: a loop that waits here reads them by a timer or
// after the wait.
void WaitMessageOrTimer(uint32_t maxMs, uint32_t slackMs);

// [any-thread] Messages waiting in the thread's queue, posted and sent.
size_t CountQueuedMessages(uint32_t threadId);

// ---- timers of windows ----

// [its thread] Window timer `id` of the window: WM_TIMER with the id every interval (from the
// current tick), when nothing else waits. Setting it again restarts it. The id; 0 for no window.
uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t intervalMs);
// [any-thread]
bool KillTimer(HWND window, uintptr_t id);

// ---- monitors ----

struct MonitorHandle;
using HMONITOR = MonitorHandle*;

struct MONITORINFO {
    RECT rcMonitor;
    RECT rcWork;
    bool primary = false;
};

constexpr uint32_t MONITOR_DEFAULTTONULL = 0;
constexpr uint32_t MONITOR_DEFAULTTOPRIMARY = 1;
constexpr uint32_t MONITOR_DEFAULTTONEAREST = 2;

// [any-thread] The monitor that holds most of the rectangle; with none, by the flag: null, the
// primary one, or the nearest.
HMONITOR MonitorFromRect(const RECT& rect, uint32_t flags);
// [any-thread]
HMONITOR MonitorFromWindow(HWND window, uint32_t flags);
// [any-thread] False for no monitor.
bool GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);

struct MonitorLayout {
    RECT monitor;
    RECT work;
};
// [any-thread] The displays headless (tests set them), the first the primary one; an empty list
// means no monitor information. The default is one 1920 x 1080 display with a 40-pixel task bar
// at the bottom. With a display the monitor calls answer from the display itself (the X server's
// RandR monitors, else its screen, each with what a window manager's _NET_WORKAREA leaves of it),
// as it last told them, and this list is not asked.
void SetMonitors(std::vector<MonitorLayout> monitors);

// ---- registered messages ----

// [any-thread] The registry of the process window system (see WindowMessage.h).
class WindowMessageRegistry;
WindowMessageRegistry& ProcessWindowMessages();

// ---- the whole system ----

class WindowSystem;
// [any-thread] The process's window system, the program's when it offers one of this layout
// through QxWinShareWindows.
WindowSystem& ProcessWindows();

// [any-thread] Windows that exist, message-only ones included (for tests of leaks).
size_t CountWindows();

struct SharedObjectOffer;

}  // namespace Win

// The program's window system offered to the modules it loads, with its layout version and size. A
// program that pumps messages for a loaded library exports it
// ("LINKER:--export-dynamic-symbol=QxWinShareWindows").
extern "C" __attribute__((visibility("default"))) const Win::SharedObjectOffer* QxWinShareWindows();
