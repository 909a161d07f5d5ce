#include "platform/win/X11BackendImpl.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/win/WindowSystem.h"

// Pointer and key events as the window system's messages, the keyboard focus and input grabs.
namespace Win::X11Detail {

namespace {

constexpr uint32_t kDoubleClickMs = 500;
constexpr int32_t kDoubleClickDistance = 4;
constexpr uint32_t CS_DBLCLKS = 0x0008;

}  // namespace

void X11Backend::FocusTaken(HWND window)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    TakeMissing();
    const auto found = windows_.find(window);
    // A host's window is the host's to focus; a disabled or hidden one takes no keys.
    if (found == windows_.end() || found->second.foreign || found->second.gone || !found->second.enabled ||
        !found->second.mapped)
        return;
    if (XFocus() == found->second.x) {
        focusAwaited_ = nullptr;
        return;
    }
    // Inside another program's window the keyboard stays that program's: its own keys (a
    // transport's space bar, a save shortcut) work after a click in the editor, which many a
    // toolkit would not take from a key event handed back to it; the server brings the editor
    // the keys typed over it (and a host may hand it keys), and what the editor does not use
    // goes back to the host. Only a window of ours that types (an inline entry, the console:
    // top-level windows) takes it; once the focus is back in the editor, the keyboard goes
    // back where it was.
    if (const HWND host = OtherProgramsRootOf(window); host != nullptr) {
        focusAwaited_ = nullptr;
        const ::Window focus = XFocus();
        const auto own = byX_.find(focus);
        const bool ours = own != byX_.end() && !IsForeign(own->second);
        // A window of ours that went with the keyboard left it to its parent, the root.
        const bool left = hostFocus_ && (focus == None || focus == root_);
        if (ours || left) {
            const ::Window back = hostFocus_ ? *hostFocus_ : XOf(host);
            if (back != 0 || hostFocus_) {
                XSetInputFocus(display_, back, RevertToParent, CurrentTime);
                XFlush(display_);
            }
        }
        hostFocus_.reset();
        return;
    }
    // Where the keyboard was (another client's window, or the pointer's), to give back when
    // the keys come home to an editor inside a host's window.
    if (const ::Window focus = XFocus(); !byX_.contains(focus))
        hostFocus_ = focus;
    // Until the server has it there: a window a window manager has still to show refuses it,
    // and keys typed meanwhile still reach the window that had it.
    focusAwaited_ = window;
    XSetInputFocus(display_, found->second.x, RevertToParent, CurrentTime);
    XFlush(display_);
}

bool X11Backend::Grab(HWND window)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const ::Window x = XOf(window);
    if (x == 0)
        return false;
    constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    // Owner events: our own windows get theirs as usual, every other one is reported to the
    // grabbing window, outside its area.
    const bool pointer = XGrabPointer(display_, x, True, kPointerEvents, GrabModeAsync, GrabModeAsync, None, None,
                                      CurrentTime) == GrabSuccess;
    const bool keyboard = XGrabKeyboard(display_, x, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    XFlush(display_);
    return pointer || keyboard;
}

void X11Backend::Ungrab()
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    XUngrabPointer(display_, CurrentTime);
    XUngrabKeyboard(display_, CurrentTime);
    XFlush(display_);
}

LRESULT X11Backend::HandKey(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    HWND same = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (const auto found = windows_.find(window); found != windows_.end())
            same = found->second.sameSystem;
    }
    if (same != nullptr && IsWindow(same))
        return SendMessageW(same, message, wParam, lParam);
    if (message == WM_CHAR || message == WM_SYSCHAR)
        return 0;
    SendKeyEvent(window, message, lParam);
    return 0;
}

void X11Backend::SendKeyEvent(HWND window, uint32_t message, LPARAM lParam)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const ::Window x = XOf(window);
    if (x == 0)
        return;
    const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const auto keycode = static_cast<unsigned>((static_cast<uint64_t>(lParam) >> 16) & 0xFF);
    if (keycode == 0)
        return;
    // A modifier alone stays: the key it modifies carries it in its state.
    if (IsModifierKey(XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), 0, 0)))
        return;
    const bool wasDown = std::find(handedDown_.begin(), handedDown_.end(), keycode) != handedDown_.end();
    if (press && !wasDown)
        handedDown_.push_back(keycode);
    if (!press) {
        if (!wasDown)
            return;
        std::erase(handedDown_, keycode);
    }
    XEvent event{};
    XKeyEvent& key = event.xkey;
    key.type = press ? KeyPress : KeyRelease;
    key.display = display_;
    key.window = x;
    key.root = root_;
    key.subwindow = None;
    key.same_screen = True;
    key.keycode = keycode;
    // Shift, Ctrl and Alt as the message found them (the server's events may have been read
    // well ahead of it); the locks as the last key event had them.
    key.state = ((GetKeyState(VK_SHIFT) & 0x8000) != 0 ? ShiftMask : 0u) |
                ((GetKeyState(VK_CONTROL) & 0x8000) != 0 ? ControlMask : 0u) |
                ((GetKeyState(VK_MENU) & 0x8000) != 0 ? Mod1Mask : 0u) |
                (lastKey_.state & ~static_cast<unsigned>(ShiftMask | ControlMask | Mod1Mask));
    if (lastKey_.keycode == keycode && (lastKey_.type == KeyPress) == press) {
        key.time = lastKey_.time;
        key.x_root = lastKey_.x_root;
        key.y_root = lastKey_.y_root;
        ::Window child = None;
        XTranslateCoordinates(display_, root_, x, key.x_root, key.y_root, &key.x, &key.y, &child);
    } else {
        key.time = CurrentTime;
    }
    XSendEvent(display_, x, True, press ? KeyPressMask : KeyReleaseMask, &event);
    XFlush(display_);
}

::Window X11Backend::XFocus()
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
}

void X11Backend::SyncModifier(int virtualKey, bool down)
{
    if (((GetKeyState(virtualKey) & 0x8000) != 0) != down)
        SetKeyDown(virtualKey, down);
}

void X11Backend::SyncModifiers(unsigned state)
{
    SyncModifier(VK_LSHIFT, (state & ShiftMask) != 0);
    SyncModifier(VK_CONTROL, (state & ControlMask) != 0);
    SyncModifier(VK_MENU, (state & Mod1Mask) != 0);
}

WPARAM X11Backend::MouseFlags(unsigned state)
{
    WPARAM flags = 0;
    if ((state & Button1Mask) != 0)
        flags |= MK_LBUTTON;
    if ((state & Button2Mask) != 0)
        flags |= MK_MBUTTON;
    if ((state & Button3Mask) != 0)
        flags |= MK_RBUTTON;
    if ((state & ShiftMask) != 0)
        flags |= MK_SHIFT;
    if ((state & ControlMask) != 0)
        flags |= MK_CONTROL;
    return flags;
}

void X11Backend::SetCursorPoint(int x, int y)
{
    // The display's pointer: no leave is derived from it, the display sends its own.
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    system.cursor = POINT{x, y};
}

bool X11Backend::WantsDoubleClicks(HWND window)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const WindowSystem::Window* record = system.Find(window);
    if (record == nullptr)
        return false;
    const auto found = system.classes.find(record->classKey);
    return found != system.classes.end() && (found->second.info.style & CS_DBLCLKS) != 0;
}

void X11Backend::Button(HWND window, const XButtonEvent& event, bool press)
{
    SyncModifiers(event.state);
    SetCursorPoint(event.x_root, event.y_root);
    WPARAM flags = MouseFlags(event.state);
    const LPARAM point = MAKELPARAM(event.x, event.y);
    if (event.button >= 4 && event.button <= 7) {
        if (!press)
            return;
        // One notch a press; the wheel's point is on the screen.
        constexpr int32_t kNotch = 120;
        const int32_t delta = event.button == 4 || event.button == 7 ? kNotch : -kNotch;
        const uint32_t message = event.button <= 5 ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
        PostInputMessageW(window, message, flags | (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16),
                          MAKELPARAM(event.x_root, event.y_root));
        return;
    }
    static constexpr uint32_t kDown[] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
    static constexpr uint32_t kUp[] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
    static constexpr uint32_t kDouble[] = {WM_LBUTTONDBLCLK, WM_MBUTTONDBLCLK, WM_RBUTTONDBLCLK};
    static constexpr WPARAM kFlag[] = {MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
    if (event.button < 1 || event.button > 3)
        return;
    const size_t index = event.button - 1;
    if (!press) {
        PostInputMessageW(window, kUp[index], flags & ~kFlag[index], point);
        return;
    }
    flags |= kFlag[index];
    uint32_t message = kDown[index];
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        const bool again = lastPress_.x == event.window && lastPress_.button == event.button &&
                           static_cast<uint32_t>(event.time - lastPress_.time) < kDoubleClickMs &&
                           std::abs(event.x - lastPress_.px) <= kDoubleClickDistance &&
                           std::abs(event.y - lastPress_.py) <= kDoubleClickDistance;
        if (again && WantsDoubleClicks(window)) {
            message = kDouble[index];
            lastPress_ = LastPress{};
        } else {
            lastPress_ = LastPress{event.window, event.button, event.time, event.x, event.y};
        }
        // A click in a window embedded in one of ours (or in our own program's) gives it the
        // keyboard, as our program's widgets do; inside another program's the keyboard stays
        // that program's.
        if (GetParent(window) != nullptr && OtherProgramsRootOf(window) == nullptr)
            XSetInputFocus(display_, event.window, RevertToParent, CurrentTime);
    }
    PostInputMessageW(window, message, flags, point);
}

void X11Backend::Key(HWND window, XKeyEvent& event, bool press)
{
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        lastKey_ = event;
    }
    SyncModifiers(event.state);
    KeySym keySym = 0;
    char latin[8];
    XLookupString(&event, latin, sizeof latin, &keySym, nullptr);
    // The key itself, without Shift, names the virtual key.
    const KeySym plain = XLookupKeysym(&event, 0);
    const X11Key key = VirtualKeyOfKeySym(plain != NoSymbol ? plain : keySym);
    if (key.virtualKey == static_cast<uint32_t>(VK_SHIFT))
        SetKeyDown(VK_LSHIFT, press);
    else if (key.virtualKey == static_cast<uint32_t>(VK_CONTROL) || key.virtualKey == static_cast<uint32_t>(VK_MENU))
        SetKeyDown(static_cast<int>(key.virtualKey), press);
    const bool alt = (event.state & Mod1Mask) != 0 || key.virtualKey == static_cast<uint32_t>(VK_MENU);
    const unsigned scan = static_cast<unsigned>(event.keycode) & 0xFF;
    LPARAM flags = static_cast<LPARAM>(1 | scan << 16 | (key.extended ? 1u << 24 : 0u) | (alt ? 1u << 29 : 0u));
    const bool wasDown = std::find(down_.begin(), down_.end(), event.keycode) != down_.end();
    if (press) {
        if (wasDown)
            flags |= LPARAM{1} << 30;
        else
            down_.push_back(event.keycode);
    } else {
        std::erase(down_, event.keycode);
        flags |= LPARAM{3} << 30;
    }
    const uint32_t message = alt ? (press ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (press ? WM_KEYDOWN : WM_KEYUP);
    window = KeyTarget(window);
    // A key for the window with the focus goes where the focus is when it is taken.
    const auto post = window == GetFocus() ? &PostFocusInputMessageW : &PostInputMessageW;
    // A key without a virtual key of its own (a letter of another script) still types.
    if (key.virtualKey != 0)
        post(window, message, key.virtualKey, flags);
    if (!press || alt || (event.state & ControlMask) != 0)
        return;
    // The characters follow the key down, one WM_CHAR per UTF-16 unit.
    for (const char16_t unit : TextOfKeySym(keySym))
        post(window, WM_CHAR, unit, flags);
}

HWND X11Backend::KeyTarget(HWND window)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (focusAwaited_ == nullptr || focusAwaited_ == window)
        return window;
    // The focus moved on (or went) meanwhile without the server's help.
    if (GetFocus() != focusAwaited_) {
        focusAwaited_ = nullptr;
        return window;
    }
    return focusAwaited_;
}

void X11Backend::FocusArrived(HWND window)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (focusAwaited_ == window)
        focusAwaited_ = nullptr;
}

void X11Backend::OfferAwaitedFocus(HWND window)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (focusAwaited_ != window || GetFocus() != window)
        return;
    const ::Window x = XOf(window);
    if (x == 0 || XFocus() == x)
        return;
    XSetInputFocus(display_, x, RevertToParent, CurrentTime);
    XFlush(display_);
}

LRESULT HandKeyToHost(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    X11Backend* backend = Backend();
    return backend != nullptr ? backend->HandKey(window, message, wParam, lParam) : 0;
}

}  // namespace Win::X11Detail
