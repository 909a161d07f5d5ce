#include "platform/win/X11Backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/Cursor.h"
#include "platform/win/WindowPlacement.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/X11BackendImpl.h"
#include "platform/win/X11Clipboard.h"
#include "platform/win/X11Drop.h"

// The backend's life on its connection, its reading of the server's events, and the module's calls.
namespace Win {

namespace X11Detail {

namespace {

// The property on each X11 window the backend makes that names its window in this process's window
// system: the process, the window system and the window. A library sharing the program's window
// system reads it on the program's windows it is embedded in.
constexpr const char* kOwnWindowProperty = "_QX_WINDOW_SYSTEM_HANDLE";

}  // namespace

X11Backend::X11Backend(Display* display) : display_(display)
{
    screen_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screen_);
    visual_ = DefaultVisual(display_, screen_);
    depth_ = DefaultDepth(display_, screen_);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    netWmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8String_ = XInternAtom(display_, "UTF8_STRING", False);
    netWorkArea_ = XInternAtom(display_, "_NET_WORKAREA", False);
    netCurrentDesktop_ = XInternAtom(display_, "_NET_CURRENT_DESKTOP", False);
    ownWindow_ = XInternAtom(display_, kOwnWindowProperty, False);
    drops_ = std::make_unique<X11DropTarget>(display_, mutex_);
    clipboard_ = std::make_unique<X11Clipboard>(display_, mutex_);
    Missing().display.store(display_);
    // The monitors follow the server's changes: RandR's (a change of a monitor alone, such as
    // a client's RandR monitor, is told as the root window's configure), and a window
    // manager's work area (a property of the root window) or its current desktop.
    int error = 0;
    if (XRRQueryExtension(display_, &randrEvent_, &error) != 0 &&
        XRRQueryVersion(display_, &randrMajor_, &randrMinor_) != 0) {
        XRRSelectInput(display_, root_, RRScreenChangeNotifyMask);
    } else {
        randrEvent_ = -1;
    }
    XSelectInput(display_, root_, PropertyChangeMask | StructureNotifyMask);
    monitors_ = ReadMonitors();
    XFlush(display_);
}

X11Backend::~X11Backend()
{
    clipboard_.reset();
    drops_.reset();
    Missing().display.store(nullptr);
    for (const auto& [handle, cursor] : cursors_)
        XFreeCursor(display_, cursor);
    XCloseDisplay(display_);
}

size_t X11Backend::Poll()
{
    std::vector<XEvent> events;
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        bool layoutChanged = false;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (ChangesLayout(event))
                layoutChanged = true;
            else
                events.push_back(event);
        }
        TakeMissing();
        if (layoutChanged)
            RefreshMonitors();
    }
    // ---- XDND: drops polled on another thread reach the target on its own ----
    drops_->RunWaiting();
    for (XEvent& event : events)
        Translate(event);
    return events.size();
}

void X11Backend::WithDisplay(const std::function<void(void*)>& use)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    use(display_);
}

void X11Backend::Sync()
{
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        XSync(display_, False);
    }
    Poll();
}

void X11Backend::Advertise(HWND window, bool accepting)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (const ::Window x = XOf(window); x != 0)
        drops_->Advertise(x, accepting);
}

size_t X11Backend::SetDropReadLimit(size_t bytes)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return drops_->SetReadLimit(bytes);
}

void X11Backend::Translate(XEvent& event)
{
    // ---- the clipboard: its own window, and the requestors of its transfers ----
    if (clipboard_->HandleEvent(event))
        return;
    if (FollowAncestor(event))
        return;
    const HWND window = WindowOf(event.xany.window);
    // Events of windows that went meanwhile, or that were never ours.
    if (window == nullptr || !IsWindow(window))
        return;
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
        Button(window, event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify:
        SyncModifiers(event.xmotion.state);
        SetCursorPoint(event.xmotion.x_root, event.xmotion.y_root);
        PostInputMessageW(window, WM_MOUSEMOVE, MouseFlags(event.xmotion.state),
                          MAKELPARAM(event.xmotion.x, event.xmotion.y));
        break;
    case EnterNotify: {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        hover_ = event.xcrossing.window;
        XDefineCursor(display_, hover_, XCursorOf(shownCursor_));
        break;
    }
    case LeaveNotify:
        // Over a disabled child (the overlay that covers the editor, say) the pointer is still
        // in the window beneath it.
        if (event.xcrossing.mode == NotifyNormal &&
            !(event.xcrossing.detail == NotifyInferior && IsDisabledX(event.xcrossing.subwindow)))
            NotifyMouseLeft(window);
        break;
    case KeyPress:
    case KeyRelease:
        Key(window, event.xkey, event.type == KeyPress);
        break;
    // Only while the server's focus is still where the event says: a focus change that a later
    // one has overtaken (a click's focus, then an inline entry's) must not undo the later one.
    case FocusIn:
        FocusArrived(window);
        if (event.xfocus.mode == NotifyNormal && GetFocus() != window && XFocus() == event.xfocus.window)
            SetFocus(window);
        break;
    case FocusOut:
        if (event.xfocus.mode == NotifyNormal && GetFocus() == window && XFocus() != event.xfocus.window)
            SetFocus(nullptr);
        break;
    case MapNotify:
        if (event.xmap.window == event.xmap.event) {
            OfferAwaitedFocus(window);
            ShowForeign(window, true);
        }
        break;
    case UnmapNotify:
        // Only while the server still has it unmapped: a reparenting unmaps a window and maps
        // it again at once, and the map's own notice may not come here.
        if (event.xunmap.window == event.xunmap.event && !MappedNow(event.xunmap.window))
            ShowForeign(window, false);
        break;
    case Expose: {
        OfferAwaitedFocus(window);
        const RECT part{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                        event.xexpose.y + event.xexpose.height};
        InvalidateRect(window, &part, false);
        break;
    }
    case ConfigureNotify:
        Configure(window, event.xconfigure);
        break;
    case ReparentNotify:
        // A host's window moved into another (a toolkit's embedding, a manager's frame).
        if (event.xreparent.window == event.xreparent.event && IsForeign(window)) {
            {
                const std::lock_guard<std::recursive_mutex> lock(mutex_);
                WatchAncestors(window);
            }
            FollowOnScreen(window);
        }
        break;
    case DestroyNotify:
        // Only the window's own report: a parent hears of its children too.
        if (event.xdestroywindow.window == event.xdestroywindow.event)
            MarkGone(window, event.xany.serial);
        break;
    case SelectionNotify:
        drops_->HandleEvent(window, event);
        break;
    case ClientMessage:
        // ---- XDND ----
        if (drops_->HandleEvent(window, event))
            break;
        if (event.xclient.message_type == protocols_ && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_)
            PostMessageW(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

X11Backend* Backend()
{
    return dynamic_cast<X11Backend*>(GetDisplayBackend());
}

}  // namespace X11Detail

using X11Detail::Backend;
using X11Detail::X11Backend;

HWND AdoptX11Window(X11WindowId id)
{
    X11Backend* backend = Backend();
    return backend != nullptr && id != 0 ? backend->Adopt(id) : nullptr;
}

X11Parent AdoptX11Parent(X11WindowId id)
{
    X11Backend* backend = Backend();
    return backend != nullptr && id != 0 ? backend->AdoptParent(id) : X11Parent{};
}

X11WindowId X11WindowOf(HWND window)
{
    X11Backend* backend = Backend();
    return backend != nullptr ? backend->XOf(window) : 0;
}

bool SyncX11Display()
{
    X11Backend* backend = Backend();
    if (backend == nullptr)
        return false;
    backend->Sync();
    return true;
}

void AdvertiseX11Drops(HWND window, bool accepting)
{
    if (X11Backend* backend = Backend())
        backend->Advertise(window, accepting);
}

size_t SetX11DropReadLimit(size_t bytes)
{
    X11Backend* backend = Backend();
    return backend != nullptr ? backend->SetDropReadLimit(bytes) : 0;
}

bool GrabX11Input(HWND window)
{
    X11Backend* backend = Backend();
    return backend != nullptr && backend->Grab(window);
}

void ReleaseX11Input()
{
    if (X11Backend* backend = Backend())
        backend->Ungrab();
}

bool IsX11BackendOn()
{
    return Backend() != nullptr;
}

bool WithX11Display(const std::function<void(void*)>& use)
{
    X11Backend* backend = Backend();
    if (backend == nullptr)
        return false;
    backend->WithDisplay(use);
    return true;
}

}  // namespace Win
