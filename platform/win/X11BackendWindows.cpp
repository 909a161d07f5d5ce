/*
 * Keeps an X11 window in step with each window of the window system that it mirrors, and carries
 * moves made on the display back. windows_ leads from the handle to the entry with the X window,
 * byX_ leads from the X window back to the handle, and both change together under the recursive
 * mutex_. Creation, placement, title and destruction go out as X requests, while Configure turns a
 * display event into SetWindowPos. X windows reported missing are collected in a separate list;
 * TakeMissing marks their entries as gone before the id is used again, and a gone entry stays
 * until its window is destroyed.
 */
#include "platform/win/X11BackendImpl.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/Ole.h"
#include "platform/win/Utf8.h"
#include "platform/win/WindowPlacement.h"
#include "platform/win/WindowSystem.h"

// The X11 windows that mirror the window system's own: made, placed, titled, destroyed.
namespace Win::X11Detail {

// An adopted window returns early, before an X window would be made for it. A child whose parent
// has no X window gets none either, since there is nothing to create it in.
void X11Backend::WindowCreated(HWND window)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (TakeAdopted(window)) {
        clipboard_->SetPumped(true);
        return;
    }
    const Geometry geometry = GeometryOf(window);
    const HWND parent = GetParent(window);
    const ::Window xParent = parent != nullptr ? XOf(parent) : root_;
    if (parent != nullptr && xParent == 0)
        return;
    const uint32_t style = static_cast<uint32_t>(GetWindowLongPtrW(window, GWL_STYLE));
    // Only a frameless pop-up (a menu, a list, a tip) bypasses the window manager; a pop-up
    // with a dialog or sizing frame is a tool or dialog window that the manager places and
    // keeps above its owner.
    const bool popup = parent == nullptr && (style & WS_POPUP) != 0 && (style & (WS_DLGFRAME | WS_THICKFRAME)) == 0;
    XSetWindowAttributes attributes{};
    attributes.event_mask = static_cast<long>(EventMaskOf(style));
    attributes.override_redirect = popup ? True : False;
    // With no background the server leaves exposed areas as they are until they are drawn, which
    // avoids a flash of plain colour.
    attributes.background_pixmap = None;
    // The serial of the creation request, read just before it is sent. MarkGone ignores reports
    // with a lower serial, as those concern requests made before this window existed.
    const unsigned long since = NextRequest(display_);
    const ::Window x =
        XCreateWindow(display_, xParent, geometry.x, geometry.y, geometry.width, geometry.height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWEventMask | CWOverrideRedirect | CWBackPixmap, &attributes);
    if (x == 0)
        return;
    // Must be stored before Map below, which reaches its entry through windows_[window]. The
    // enabled flag lets WindowPlaced select events anew only when it changes.
    windows_[window] = Entry{x, false, false, (style & WS_DISABLED) == 0, false, since};
    byX_[x] = window;
    const std::array<long, 5> own = OwnWindowTag(window);
    XChangeProperty(display_, x, ownWindow_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(own.data()), static_cast<int>(own.size()));
    clipboard_->SetPumped(true);
    // Protocols, position hints and the owner link come before Map, because a window manager reads
    // them when the window asks to be mapped.
    if (parent == nullptr && !popup) {
        XSetWMProtocols(display_, x, &deleteWindow_, 1);
        PlaceAsAsked(x, geometry);
        if (const HWND owner = GetOwner(window); owner != nullptr && XOf(owner) != 0)
            XSetTransientForHint(display_, x, XOf(owner));
    }
    StoreTitle(window, x);
    // ---- XDND: a window registered while it was being made ----
    if (RegisteredDropTarget(window))
        drops_->Advertise(x, true);
    Map(window, (style & WS_VISIBLE) != 0);
    XFlush(display_);
}

void X11Backend::WindowDestroyed(HWND window)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Done first, so that an X window which has already vanished is seen as gone below and is not
    // destroyed a second time.
    TakeMissing();
    const auto found = windows_.find(window);
    if (found == windows_.end())
        return;
    drops_->WindowDestroyed(window);
    // Taken out of the entry before it is erased, since ForgetAncestors runs after the erasure.
    const std::vector<::Window> ancestors = std::move(found->second.ancestors);
    // MarkGone has already cleared byX_ and hover_ for this window and there is no X window left
    // to destroy; only the entry remains.
    if (found->second.gone) {
        windows_.erase(found);
        ForgetAncestors(ancestors);
        clipboard_->SetPumped(!windows_.empty());
        return;
    }
    // A foreign X window is not this backend's to destroy: just the entries about it are dropped.
    if (!found->second.foreign)
        XDestroyWindow(display_, found->second.x);
    byX_.erase(found->second.x);
    if (hover_ == found->second.x)
        hover_ = 0;
    if (focusAwaited_ == window)
        focusAwaited_ = nullptr;
    windows_.erase(found);
    ForgetAncestors(ancestors);
    // ---- the clipboard: with its last window the backend's events are no longer taken ----
    clipboard_->SetPumped(!windows_.empty());
    XFlush(display_);
}

// Does nothing for a foreign or gone window, nor while Configure is applying a place that came
// from the display: sending that back would answer the window manager's move with another move.
void X11Backend::WindowPlaced(HWND window)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    TakeMissing();
    const auto found = windows_.find(window);
    if (found == windows_.end() || found->second.foreign || found->second.gone || placingFromDisplay_ == window)
        return;
    const Geometry geometry = GeometryOf(window);
    XMoveResizeWindow(display_, found->second.x, geometry.x, geometry.y, geometry.width, geometry.height);
    const uint32_t style = static_cast<uint32_t>(GetWindowLongPtrW(window, GWL_STYLE));
    if (const bool enabled = (style & WS_DISABLED) == 0; enabled != found->second.enabled) {
        found->second.enabled = enabled;
        // XSelectInput replaces this client's whole mask for the window, hence the full mask and
        // not just the input bits.
        XSelectInput(display_, found->second.x, static_cast<long>(EventMaskOf(style)));
    }
    // A minimized window keeps WS_VISIBLE, so both bits decide whether the X window is mapped.
    Map(window, (style & WS_VISIBLE) != 0 && (style & WS_MINIMIZE) == 0);
    // A top-level window brought to the front (SetWindowPos, BringWindowToTop) goes to the top
    // of the server's stack too; without a window manager nothing else would raise it.
    if (GetParent(window) == nullptr && IsFrontmostTopLevel(window))
        XRaiseWindow(display_, found->second.x);
    XFlush(display_);
}

void X11Backend::TitleChanged(HWND window)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (const ::Window x = XOf(window); x != 0) {
        StoreTitle(window, x);
        XFlush(display_);
    }
}

HWND X11Backend::TopLevelAt(POINT point)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Down the server's windows at the point from the root (through a window manager's
    // frames): the first one of ours, or one we stand for, is the top-level window there.
    constexpr int kMostLevels = 8;
    ::Window from = root_;
    // Under a reparenting window manager the root's child is a frame that byX_ does not know; the
    // next level then finds our window inside it. The limit bounds the number of round trips.
    for (int level = 0; level < kMostLevels; ++level) {
        int x = 0;
        int y = 0;
        ::Window child = None;
        // The point is given in root coordinates at each level, so x and y are not carried on;
        // only the child matters.
        if (XTranslateCoordinates(display_, root_, from, point.x, point.y, &x, &y, &child) == 0 || child == None)
            return nullptr;
        if (const auto found = byX_.find(child); found != byX_.end())
            return found->second;
        from = child;
    }
    return nullptr;
}

bool X11Backend::MirrorsWindows() const
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return !windows_.empty();
}

::Window X11Backend::XOf(HWND window)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Without this a window that has just vanished would still yield its old id. Callers get 0 for
    // unknown and gone windows alike.
    TakeMissing();
    const auto found = windows_.find(window);
    return found != windows_.end() && !found->second.gone ? found->second.x : 0;
}

// The process id alone does not tell apart two window systems within one process, so the address
// of the window system goes with it. Addresses are split into a low and a high half: 0x123456789
// becomes 0x23456789 and 0x1.
std::array<long, 5> X11Backend::OwnWindowTag(HWND window)
{
    const auto system = reinterpret_cast<uint64_t>(&ProcessWindows());
    const auto handle = reinterpret_cast<uint64_t>(window);
    // Format 32 holds 32 bits in each long.
    return {static_cast<long>(getpid()), static_cast<long>(system & 0xFFFFFFFFu), static_cast<long>(system >> 32),
            static_cast<long>(handle & 0xFFFFFFFFu), static_cast<long>(handle >> 32)};
}

// A disabled window selects no input, so the server passes clicks and keys on to the nearest
// ancestor that selects them. Exposure, focus and structure events are still needed to paint and
// track it.
unsigned long X11Backend::EventMaskOf(uint32_t style)
{
    constexpr unsigned long kOwn = ExposureMask | FocusChangeMask | StructureNotifyMask;
    constexpr unsigned long kInput = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                                     LeaveWindowMask | KeyPressMask | KeyReleaseMask;
    return (style & WS_DISABLED) != 0 ? kOwn : kOwn | kInput;
}

X11Backend::Geometry X11Backend::GeometryOf(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    POINT origin;
    ClientToScreen(window, &origin);
    // X places a child relative to its parent: client origins of (130, 90) and (100, 50) on the
    // screen give (30, 40).
    if (const HWND parent = GetParent(window)) {
        POINT parentOrigin;
        ClientToScreen(parent, &parentOrigin);
        origin.x -= parentOrigin.x;
        origin.y -= parentOrigin.y;
    }
    // X11 has no window without area.
    return Geometry{origin.x, origin.y, static_cast<unsigned>(std::max(1, client.right - client.left)),
                    static_cast<unsigned>(std::max(1, client.bottom - client.top))};
}

void X11Backend::PlaceAsAsked(::Window x, const Geometry& geometry)
{
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;
    // Managers tend to honour a position marked as the user's where they would replace a
    // program's. Static gravity makes it the place of the client area, not of the frame: with y at
    // 100 and a title bar 30 high, the frame starts at 70.
    hints->flags = USPosition | PPosition | PWinGravity;
    hints->x = geometry.x;
    hints->y = geometry.y;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(display_, x, hints);
    XFree(hints);
}

void X11Backend::Map(HWND window, bool visible)
{
    // The window must already have an entry, since operator[] would otherwise insert an empty one.
    Entry& entry = windows_[window];
    // The flag holds what was last requested, so repeated calls send nothing.
    if (visible == entry.mapped)
        return;
    entry.mapped = visible;
    if (visible)
        XMapWindow(display_, entry.x);
    else
        XUnmapWindow(display_, entry.x);
}

void X11Backend::StoreTitle(HWND window, ::Window x)
{
    char16_t text[1024];
    const int length = GetWindowTextW(window, text, 1024);
    const std::string utf8 = Utf8FromUtf16(std::u16string_view(text, static_cast<size_t>(std::max(0, length))));
    // The title is stored twice: as UTF-8 for managers that read the newer property, and through
    // XStoreName for those that know just the old one.
    XChangeProperty(display_, x, netWmName_, utf8String_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    XStoreName(display_, x, utf8.c_str());
}

HWND X11Backend::WindowOf(::Window x)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto found = byX_.find(x);
    return found != byX_.end() ? found->second : nullptr;
}

// An X window that is not in byX_ counts as not disabled.
bool X11Backend::IsDisabledX(::Window x)
{
    const HWND window = WindowOf(x);
    return window != nullptr && !IsWindowEnabled(window);
}

// Asks the server, because an entry's mapped flag tells only what was requested. A window that is
// mapped inside an unmapped ancestor counts as mapped.
bool X11Backend::MappedNow(::Window x)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, x, &attributes) != 0 && attributes.map_state != IsUnmapped;
}

void X11Backend::Configure(HWND window, const XConfigureEvent& event)
{
    // A host's window is the host's to place and size: the window that stands for it takes
    // its size and its place on the screen (the event's place is in its parent's, a window
    // manager's frame, say), so that the pointer's screen point lands where it is.
    if (IsForeign(window)) {
        int rootX = 0;
        int rootY = 0;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            ::Window child = None;
            if (XTranslateCoordinates(display_, event.window, root_, 0, 0, &rootX, &rootY, &child) == 0)
                return;
        }
        RECT outer;
        GetWindowRect(window, &outer);
        // Compared first, so that an event which changes nothing does not lead to another
        // SetWindowPos.
        if (outer.left != rootX || outer.top != rootY || outer.right - outer.left != event.width ||
            outer.bottom - outer.top != event.height)
            SetWindowPos(window, nullptr, rootX, rootY, event.width, event.height, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // Only a managed top-level window is moved or sized by others (its manager, the user).
    if (GetParent(window) != nullptr || !event.send_event)
        return;
    // The event a manager sends itself carries screen coordinates, unlike the server's own, which
    // are relative to the frame. That makes it comparable with the client's origin on the screen.
    RECT client;
    GetClientRect(window, &client);
    POINT origin;
    ClientToScreen(window, &origin);
    if (origin.x == event.x && origin.y == event.y && client.right == event.width && client.bottom == event.height)
        return;
    RECT outer;
    GetWindowRect(window, &outer);
    // The event describes the client area but SetWindowPos takes the outer rectangle, so
    // differences are applied. If the client grows from 800 to 900, dw is 100 and an outer width
    // of 816 becomes 916.
    const int32_t dx = event.x - origin.x;
    const int32_t dy = event.y - origin.y;
    const int32_t dw = event.width - client.right;
    const int32_t dh = event.height - client.bottom;
    {
        // Makes WindowPlaced skip this window until the mark is cleared. The lock is let go in
        // between, so SetWindowPos runs without this function holding it.
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        placingFromDisplay_ = window;
    }
    SetWindowPos(window, nullptr, outer.left + dx, outer.top + dy, outer.right - outer.left + dw,
                 outer.bottom - outer.top + dh, SWP_NOZORDER | SWP_NOACTIVATE);
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    placingFromDisplay_ = nullptr;
}

void X11Backend::MarkGone(HWND window, unsigned long serial)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto found = windows_.find(window);
    // A lower serial than the creation's belongs to an earlier use of the same id, so the present
    // window is left alone.
    if (found == windows_.end() || found->second.gone || serial < found->second.since)
        return;
    // The entry itself stays until WindowDestroyed, while the id leaves byX_ at once because the
    // server may give it to another window.
    found->second.gone = true;
    found->second.mapped = false;
    byX_.erase(found->second.x);
    if (hover_ == found->second.x)
        hover_ = 0;
    drops_->WindowDestroyed(window);
    // The exchange leaves the entry's list empty, so WindowDestroyed does not forget the same
    // ancestors again.
    ForgetAncestors(std::exchange(found->second.ancestors, {}));
}

void X11Backend::TakeMissing()
{
    std::vector<std::pair<::Window, unsigned long>> ids;
    {
        MissingWindows& missing = Missing();
        const std::lock_guard<std::mutex> lock(missing.lock);
        if (missing.ids.empty())
            return;
        // Swapped out so that the list's own lock is free again before MarkGone runs; ids that
        // byX_ does not know are dropped below.
        ids.swap(missing.ids);
    }
    for (const auto& [x, serial] : ids) {
        if (const HWND window = WindowOf(x))
            MarkGone(window, serial);
    }
}

}  // namespace Win::X11Detail
