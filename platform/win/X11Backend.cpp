#include "platform/win/X11Backend.h"

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/system/TickCount.h"
#include "platform/win/Cursor.h"
#include "platform/win/Ole.h"
#include "platform/win/Utf8.h"
#include "platform/win/WindowPlacement.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/X11Clipboard.h"
#include "platform/win/X11Drop.h"
#include "platform/win/X11LegacyKeySyms.h"

namespace Win {

namespace {

// The windows the backend's display reported missing in an error, until the backend takes them:
// the server destroyed them (a host destroyed its window with the editor inside, say) before
// the window system did, and a host that does not pump the library's queue never lets the
// destruction's own event be read.
struct MissingWindows {
    std::mutex lock;
    std::atomic<Display*> display{nullptr};
    // Each with the serial number of the request that failed.
    std::vector<std::pair<::Window, unsigned long>> ids;
};

MissingWindows& Missing()
{
    static MissingWindows missing;
    return missing;
}

// The connections besides the backend's that the library opened itself (the overlay's): their
// errors are ours too. A few fixed slots, read without a lock by the error handler.
constexpr size_t kOwnConnectionSlots = 8;
std::array<std::atomic<Display*>, kOwnConnectionSlots>& OwnConnections()
{
    static std::array<std::atomic<Display*>, kOwnConnectionSlots> connections{};
    return connections;
}

bool IsOwnConnection(Display* display)
{
    if (display == nullptr)
        return false;
    if (display == Missing().display.load())
        return true;
    for (const std::atomic<Display*>& slot : OwnConnections()) {
        if (slot.load() == display)
            return true;
    }
    return false;
}

// The handlers in place before this module's, while this module's are set.
struct ErrorHandlerSet {
    std::atomic<bool> set{false};
    std::atomic<XErrorHandler> previous{nullptr};
    std::atomic<XIOErrorHandler> previousIO{nullptr};
};

ErrorHandlerSet& HandlerSet()
{
    static ErrorHandlerSet handler;
    return handler;
}

// Xlib's error handler is the process's, the host's connections' too. Errors of our own
// connections are never fatal (requests about windows that went meanwhile), and for the backend's
// display such a window is noted as gone; any other connection's error goes to the handler that
// was in place before ours, as though ours were not there.
int IgnoreError(Display* display, XErrorEvent* error)
{
    if (!IsOwnConnection(display)) {
        const XErrorHandler previous = HandlerSet().previous.load();
        return previous != nullptr && previous != &IgnoreError ? previous(display, error) : 0;
    }
    MissingWindows& missing = Missing();
    if (display == missing.display.load() && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        const std::lock_guard<std::mutex> lock(missing.lock);
        // Bounded: the backend takes them at its next call.
        if (missing.ids.size() < 256)
            missing.ids.emplace_back(error->resourceid, error->serial);
    }
    return 0;
}

// Set once the backend's connection broke (the server went away): nothing shows any more.
std::atomic<bool>& DisplayLost()
{
    static std::atomic<bool> lost{false};
    return lost;
}

// Xlib's handler of a broken connection is the process's too, and the one it starts with ends the
// process with exit(): from inside any call of ours, with our threads (an overlay's renderer, the
// processing side) still running under the destructors that exit() runs. A connection of ours that
// breaks is only noted; its later calls return at once, and the editor ends as its host decides.
// A host's own connections go to the handler that was in place before ours.
int OnBrokenConnection(Display* display)
{
    if (!IsOwnConnection(display)) {
        const XIOErrorHandler previous = HandlerSet().previousIO.load();
        return previous != nullptr && previous != &OnBrokenConnection ? previous(display) : 0;
    }
    if (display == Missing().display.load())
        DisplayLost().store(true);
    return 0;
}

// What Xlib does after the handler above returns: by default, exit(). On our own connections
// nothing: the connection stays broken, and each call on it returns.
void KeepRunning(Display* display, void* unused)
{
    (void)display;
    (void)unused;
}

constexpr uint32_t kDoubleClickMs = 500;
constexpr int32_t kDoubleClickDistance = 4;
constexpr uint32_t CS_DBLCLKS = 0x0008;

// The class of the windows that stand for foreign X11 windows: they answer nothing themselves.
constexpr const char* kForeignClass = "QxForeignX11Window";

// The property on each X11 window the backend makes that names its window in this process's window
// system: the process, the window system and the window. A library sharing the program's window
// system reads it on the program's windows it is embedded in.
constexpr const char* kOwnWindowProperty = "_QX_WINDOW_SYSTEM_HANDLE";

LRESULT HandKeyToHost(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

LRESULT ForeignProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // A close asked of a host's window is the host's to decide.
    if (message == WM_CLOSE)
        return 0;
    // A key the editor inside did not use: the host's window gets it, the way an embedded editor
    // hands keys back.
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
        message == WM_CHAR || message == WM_SYSCHAR)
        return HandKeyToHost(window, message, wParam, lParam);
    // The host sized its window: what it embeds keeps its place and reaches the new right and
    // bottom edges, as an editor that fills its host's window should.
    if (message == WM_SIZE) {
        RECT client;
        GetClientRect(window, &client);
        EnumDirectChildWindows(window, [&client](HWND child) {
            RECT outer;
            GetWindowRect(child, &outer);
            POINT origin{outer.left, outer.top};
            ScreenToClient(GetParent(child), &origin);
            const int32_t width = client.right - origin.x;
            const int32_t height = client.bottom - origin.y;
            if (width > 0 && height > 0 && (width != outer.right - outer.left || height != outer.bottom - outer.top))
                SetWindowPos(child, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return true;
        });
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

uint32_t FontCursorOf(uint16_t systemId)
{
    switch (systemId) {
    case 32513:
        return XC_xterm;
    case 32514:
        return XC_watch;
    case 32515:
        return XC_crosshair;
    case 32642:
        return XC_bottom_right_corner;
    case 32643:
        return XC_bottom_left_corner;
    case 32644:
        return XC_sb_h_double_arrow;
    case 32645:
        return XC_sb_v_double_arrow;
    case 32646:
        return XC_fleur;
    case 32649:
        return XC_hand2;
    default:
        return XC_left_ptr;
    }
}

class X11Backend final : public DisplayBackend {
public:
    explicit X11Backend(Display* display) : display_(display)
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

    ~X11Backend() override
    {
        clipboard_.reset();
        drops_.reset();
        Missing().display.store(nullptr);
        for (const auto& [handle, cursor] : cursors_)
            XFreeCursor(display_, cursor);
        XCloseDisplay(display_);
    }

    void WindowCreated(HWND window) override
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
        attributes.background_pixmap = None;
        const unsigned long since = NextRequest(display_);
        const ::Window x =
            XCreateWindow(display_, xParent, geometry.x, geometry.y, geometry.width, geometry.height, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWEventMask | CWOverrideRedirect | CWBackPixmap, &attributes);
        if (x == 0)
            return;
        windows_[window] = Entry{x, false, false, (style & WS_DISABLED) == 0, false, since};
        byX_[x] = window;
        const std::array<long, 5> own = OwnWindowTag(window);
        XChangeProperty(display_, x, ownWindow_, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(own.data()), static_cast<int>(own.size()));
        clipboard_->SetPumped(true);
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

    void WindowDestroyed(HWND window) override
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        TakeMissing();
        const auto found = windows_.find(window);
        if (found == windows_.end())
            return;
        drops_->WindowDestroyed(window);
        const std::vector<::Window> ancestors = std::move(found->second.ancestors);
        if (found->second.gone) {
            windows_.erase(found);
            ForgetAncestors(ancestors);
            clipboard_->SetPumped(!windows_.empty());
            return;
        }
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

    void WindowPlaced(HWND window) override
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
            XSelectInput(display_, found->second.x, static_cast<long>(EventMaskOf(style)));
        }
        Map(window, (style & WS_VISIBLE) != 0 && (style & WS_MINIMIZE) == 0);
        // A top-level window brought to the front (SetWindowPos, BringWindowToTop) goes to the top
        // of the server's stack too; without a window manager nothing else would raise it.
        if (GetParent(window) == nullptr && IsFrontmostTopLevel(window))
            XRaiseWindow(display_, found->second.x);
        XFlush(display_);
    }

    void FocusTaken(HWND window) override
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

    void TitleChanged(HWND window) override
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (const ::Window x = XOf(window); x != 0) {
            StoreTitle(window, x);
            XFlush(display_);
        }
    }

    void CursorChanged(HCURSOR cursor) override
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        shownCursor_ = cursor;
        if (hover_ != 0) {
            XDefineCursor(display_, hover_, XCursorOf(cursor));
            XFlush(display_);
        }
    }

    bool Present(HWND window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                 const RECT& part) override
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        const ::Window x = XOf(window);
        // The frame's pixels are 32-bit BGRA: the usual 24-bit true-colour layout, byte for byte.
        if (x == 0 || depth_ != 24 || visual_->red_mask != 0xFF0000 || visual_->blue_mask != 0xFF || stride < width)
            return false;
        const int32_t left = std::max(0, part.left);
        const int32_t top = std::max(0, part.top);
        const int32_t right = std::min(width, part.right);
        const int32_t bottom = std::min(height, part.bottom);
        if (right <= left || bottom <= top)
            return true;
        XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                     reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)),
                                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, stride * 4);
        if (image == nullptr)
            return false;
        XPutImage(display_, x, DefaultGC(display_, screen_), image, left, top, left, top,
                  static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
        // The pixels stay the caller's.
        image->data = nullptr;
        XDestroyImage(image);
        XFlush(display_);
        return true;
    }

    bool Fill(HWND window, uint32_t color, const RECT& part) override
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        const ::Window x = XOf(window);
        if (x == 0 || depth_ != 24 || visual_->red_mask != 0xFF0000 || visual_->blue_mask != 0xFF)
            return false;
        // The protocol's coordinates are 16-bit; no window is larger than the largest of them.
        constexpr int32_t kLargest = 32767;
        const int32_t left = std::clamp<int32_t>(part.left, 0, kLargest);
        const int32_t top = std::clamp<int32_t>(part.top, 0, kLargest);
        const int32_t right = std::clamp<int32_t>(part.right, 0, kLargest);
        const int32_t bottom = std::clamp<int32_t>(part.bottom, 0, kLargest);
        if (right <= left || bottom <= top)
            return true;
        // The default GC's foreground matters to nobody else here: Present only puts images.
        XSetForeground(display_, DefaultGC(display_, screen_), color);
        XFillRectangle(display_, x, DefaultGC(display_, screen_), left, top, static_cast<unsigned>(right - left),
                       static_cast<unsigned>(bottom - top));
        XFlush(display_);
        return true;
    }

    size_t Poll() override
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

    bool WantsPolling() const override { return true; }

    void RefreshMonitors() override
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        std::vector<MonitorLayout> monitors = ReadMonitors();
        const std::lock_guard<std::mutex> layout(monitorsMutex_);
        monitors_ = std::move(monitors);
    }

    bool Monitors(std::vector<MonitorLayout>& monitors) const override
    {
        const std::lock_guard<std::mutex> lock(monitorsMutex_);
        monitors = monitors_;
        return !monitors.empty();
    }

    HWND TopLevelAt(POINT point) override
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Down the server's windows at the point from the root (through a window manager's
        // frames): the first one of ours, or one we stand for, is the top-level window there.
        constexpr int kMostLevels = 8;
        ::Window from = root_;
        for (int level = 0; level < kMostLevels; ++level) {
            int x = 0;
            int y = 0;
            ::Window child = None;
            if (XTranslateCoordinates(display_, root_, from, point.x, point.y, &x, &y, &child) == 0 || child == None)
                return nullptr;
            if (const auto found = byX_.find(child); found != byX_.end())
                return found->second;
            from = child;
        }
        return nullptr;
    }

    bool MirrorsWindows() const override
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return !windows_.empty();
    }

    HWND Adopt(::Window x)
    {
        XWindowAttributes attributes;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            if (XGetWindowAttributes(display_, x, &attributes) == 0)
                return nullptr;
            if (const auto found = byX_.find(x); found != byX_.end())
                return found->second;
        }
        if (!EnsureWindowClass(kForeignClass, &ForeignProc))
            return nullptr;
        ::Window child = 0;
        int rootX = 0;
        int rootY = 0;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            XTranslateCoordinates(display_, x, root_, 0, 0, &rootX, &rootY, &child);
            adopting_ = x;
        }
        // Made as a top-level window without a frame, so that its client area is the X11 window.
        const HWND window = CreateWindowExW(0, kForeignClass, u"", WS_POPUP | WS_VISIBLE, rootX, rootY,
                                            attributes.width, attributes.height, nullptr, nullptr, nullptr);
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        adopting_ = 0;
        return window;
    }

    X11Parent AdoptParent(::Window x)
    {
        X11Parent parent;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, x, &attributes) == 0)
                return parent;
            if (x == attributes.root || attributes.c_class == InputOnly) {
                parent.refused = true;
                return parent;
            }
            if (const auto found = byX_.find(x); found != byX_.end()) {
                parent.refused = !IsForeign(found->second);
                parent.window = parent.refused ? nullptr : found->second;
                // The record may have heard of an unmapping of an earlier window of the same id.
                if (!parent.refused && attributes.map_state != IsUnmapped)
                    ShowForeign(found->second, true);
                return parent;
            }
        }
        parent.window = Adopt(x);
        parent.adoptedHere = parent.window != nullptr;
        return parent;
    }

    // 0 for a window the server destroyed: whatever asks for the id makes no request with it.
    ::Window XOf(HWND window)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        TakeMissing();
        const auto found = windows_.find(window);
        return found != windows_.end() && !found->second.gone ? found->second.x : 0;
    }

    // The presenter's requests on the display, under the same lock as the backend's own.
    void WithDisplay(const std::function<void(void*)>& use)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        use(display_);
    }

    void Sync()
    {
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            XSync(display_, False);
        }
        Poll();
    }

    // ---- XDND ----
    void Advertise(HWND window, bool accepting)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (const ::Window x = XOf(window); x != 0)
            drops_->Advertise(x, accepting);
    }

    size_t SetDropReadLimit(size_t bytes)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return drops_->SetReadLimit(bytes);
    }

    // ---- input grabs (popup menus) ----
    bool Grab(HWND window)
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
        const bool keyboard =
            XGrabKeyboard(display_, x, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        XFlush(display_);
        return pointer || keyboard;
    }

    void Ungrab()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        XUngrabPointer(display_, CurrentTime);
        XUngrabKeyboard(display_, CurrentTime);
        XFlush(display_);
    }

    // WindowCreated for the window that stands for a foreign one: it takes the X11 window.
    bool TakeAdopted(HWND window)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (adopting_ == 0 || !IsForeign(window))
            return false;
        windows_[window] = Entry{adopting_, true, true, true, false, NextRequest(display_)};
        windows_[window].sameSystem = SameSystemWindowOf(adopting_);
        byX_[adopting_] = window;
        XSelectInput(display_, adopting_, StructureNotifyMask);
        WatchAncestors(window);
        return true;
    }

    // [under the lock] The foreign window's ancestors below the root (a host's top-level window, a
    // window manager's frame) are heard of too: when one moves, the window moves on the screen,
    // and when one is unmapped, the window no longer shows, without a word to the window itself.
    // Walked again when one of them, or the window, gets another parent.
    void WatchAncestors(HWND window)
    {
        const auto found = windows_.find(window);
        if (found == windows_.end() || !found->second.foreign || found->second.gone)
            return;
        // Deeper than any toolkit's nesting in a manager's frame.
        constexpr size_t kMostAncestors = 32;
        std::vector<::Window> chain;
        for (::Window at = found->second.x; chain.size() < kMostAncestors;) {
            ::Window root = 0;
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display_, at, &root, &parent, &children, &count) == 0)
                break;
            if (children != nullptr)
                XFree(children);
            if (parent == 0 || parent == root_)
                break;
            chain.push_back(parent);
            at = parent;
        }
        // Selected before the caller reads their state: a change after the selection is told.
        for (const ::Window x : chain) {
            if (!byX_.contains(x))
                XSelectInput(display_, x, StructureNotifyMask);
        }
        std::vector<::Window> dropped = std::move(found->second.ancestors);
        std::erase_if(dropped,
                      [&chain](::Window x) { return std::find(chain.begin(), chain.end(), x) != chain.end(); });
        found->second.ancestors = std::move(chain);
        ForgetAncestors(dropped);
    }

    // [under the lock] Stops hearing of the windows that no foreign window's chain holds any more.
    void ForgetAncestors(const std::vector<::Window>& dropped)
    {
        for (const ::Window x : dropped) {
            const bool held = byX_.contains(x) || std::any_of(windows_.begin(), windows_.end(), [x](const auto& entry) {
                                  const std::vector<::Window>& chain = entry.second.ancestors;
                                  return std::find(chain.begin(), chain.end(), x) != chain.end();
                              });
            if (!held)
                XSelectInput(display_, x, NoEventMask);
        }
    }

    // [under the lock] The foreign windows whose chain of ancestors holds the X11 window.
    std::vector<HWND> DescendantsOf(::Window x)
    {
        std::vector<HWND> found;
        for (const auto& [window, entry] : windows_) {
            if (entry.foreign && !entry.gone &&
                std::find(entry.ancestors.begin(), entry.ancestors.end(), x) != entry.ancestors.end())
                found.push_back(window);
        }
        return found;
    }

    // What the property on a window of ours holds: the process, its window system, the window.
    static std::array<long, 5> OwnWindowTag(HWND window)
    {
        const auto system = reinterpret_cast<uint64_t>(&ProcessWindows());
        const auto handle = reinterpret_cast<uint64_t>(window);
        // Format 32 holds 32 bits in each long.
        return {static_cast<long>(getpid()), static_cast<long>(system & 0xFFFFFFFFu), static_cast<long>(system >> 32),
                static_cast<long>(handle & 0xFFFFFFFFu), static_cast<long>(handle >> 32)};
    }

    // The window of this process's window system that a foreign X11 window is, when another
    // module of the process (the program that loaded us) made it; else null.
    HWND SameSystemWindowOf(::Window x)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        HWND found = nullptr;
        if (XGetWindowProperty(display_, x, ownWindow_, 0, 5, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            type == XA_CARDINAL && format == 32 && count == 5 && data != nullptr) {
            std::array<long, 5> tag{};
            std::memcpy(tag.data(), data, sizeof(long) * tag.size());
            const auto word = [&tag](size_t at) { return static_cast<uint64_t>(tag[at]) & 0xFFFFFFFFu; };
            const auto handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(word(3) | word(4) << 32));
            // Xlib hands each 32-bit value back sign-extended: compared as the 32 bits they are.
            const std::array<long, 5> mine = OwnWindowTag(handle);
            bool same = true;
            for (size_t at = 0; at < tag.size(); ++at)
                same = same && word(at) == (static_cast<uint64_t>(mine[at]) & 0xFFFFFFFFu);
            if (same && IsWindow(handle))
                found = handle;
        }
        if (data != nullptr)
            XFree(data);
        return found;
    }

    // A key message that reached a host's window. A window of this process's window system (the
    // program that loaded us) is sent the message itself, at once, as a host's window is on the
    // target platform: through the server it would come back as new input, after the editor had
    // moved on, and be taken for the keyboard's state then. Another client's window gets the
    // server's key event, with the key code, modifiers and time of the event it came from,
    // propagating to the nearest window of the host that takes keys; the characters travel with it.
    LRESULT HandKey(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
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

    void SendKeyEvent(HWND window, uint32_t message, LPARAM lParam)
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

private:
    struct Entry {
        ::Window x = 0;
        bool foreign = false;
        bool mapped = false;
        bool enabled = true;
        // The server reported the window destroyed (with its host's parent, say): no request
        // names it any more, and its id may already be another client's.
        bool gone = false;
        // The serial number of the first request about the window: a report with a lower one is
        // about an earlier window of the same id (a host's ids come back with its next connection).
        unsigned long since = 0;
        // For a foreign window that another module of this process made: its window there.
        HWND sameSystem = nullptr;
        // For a foreign window: its ancestors below the root, nearest first.
        std::vector<::Window> ancestors = {};
    };
    struct Geometry {
        int x = 0;
        int y = 0;
        unsigned width = 1;
        unsigned height = 1;
    };
    struct LastPress {
        ::Window x = 0;
        unsigned button = 0;
        Time time = 0;
        int px = 0;
        int py = 0;
    };

    // A disabled window selects no pointer or key events: the server hands them to the nearest
    // ancestor that does, in its coordinates, as the window beneath a disabled child gets them
    // on the target platform. It still hears what it must to draw and follow its size.
    static unsigned long EventMaskOf(uint32_t style)
    {
        constexpr unsigned long kOwn = ExposureMask | FocusChangeMask | StructureNotifyMask;
        constexpr unsigned long kInput = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                                         LeaveWindowMask | KeyPressMask | KeyReleaseMask;
        return (style & WS_DISABLED) != 0 ? kOwn : kOwn | kInput;
    }

    // The client area, relative to the parent's client area (or the screen).
    static Geometry GeometryOf(HWND window)
    {
        RECT client;
        GetClientRect(window, &client);
        POINT origin;
        ClientToScreen(window, &origin);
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

    // A window goes where its program puts it, as on the target platform, and the X11 window is
    // its client area: a window manager is told that the place is the program's to choose (twm
    // asks the user for one otherwise) and that it is the client area's (static gravity), so that
    // the manager's frame goes around it. With the frame's corner there instead, the client area
    // would land a title bar lower than asked, and the place read back on closing would be that
    // much lower each time the window opens again.
    void PlaceAsAsked(::Window x, const Geometry& geometry)
    {
        XSizeHints* hints = XAllocSizeHints();
        if (hints == nullptr)
            return;
        hints->flags = USPosition | PPosition | PWinGravity;
        hints->x = geometry.x;
        hints->y = geometry.y;
        hints->win_gravity = StaticGravity;
        XSetWMNormalHints(display_, x, hints);
        XFree(hints);
    }

    void Map(HWND window, bool visible)
    {
        Entry& entry = windows_[window];
        if (visible == entry.mapped)
            return;
        entry.mapped = visible;
        if (visible)
            XMapWindow(display_, entry.x);
        else
            XUnmapWindow(display_, entry.x);
    }

    void StoreTitle(HWND window, ::Window x)
    {
        char16_t text[1024];
        const int length = GetWindowTextW(window, text, 1024);
        const std::string utf8 = Utf8FromUtf16(std::u16string_view(text, static_cast<size_t>(std::max(0, length))));
        XChangeProperty(display_, x, netWmName_, utf8String_, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
        XStoreName(display_, x, utf8.c_str());
    }

    Cursor XCursorOf(HCURSOR cursor)
    {
        if (const auto found = cursors_.find(cursor); found != cursors_.end())
            return found->second;
        Cursor made = 0;
        if (cursor == nullptr || cursor->systemId == 0) {
            // A picture (or none: all transparent) as source and mask bitmaps, bits from the left
            // in each byte's lowest bit as X11 bitmaps have them.
            const int32_t width = cursor != nullptr ? cursor->width : 1;
            const int32_t height = cursor != nullptr ? cursor->height : 1;
            const int32_t rowBytes = (width + 7) / 8;
            const int32_t planeRow = (width + 15) / 16 * 2;
            std::vector<char> source(static_cast<size_t>(rowBytes * height), 0);
            std::vector<char> mask(source.size(), 0);
            for (int32_t y = 0; cursor != nullptr && y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const size_t at = static_cast<size_t>(y * planeRow + x / 8);
                    const int bit = 7 - x % 8;
                    const bool andBit = (cursor->andPlane[at] >> bit & 1) != 0;
                    const bool xorBit = (cursor->xorPlane[at] >> bit & 1) != 0;
                    // Transparent (AND 1, XOR 0) stays out of the mask; white is the foreground;
                    // black and inverted pixels show black, as over the usual light background.
                    const size_t to = static_cast<size_t>(y * rowBytes + x / 8);
                    if (!(andBit && !xorBit))
                        mask[to] = static_cast<char>(mask[to] | (1 << (x % 8)));
                    if (!andBit && xorBit)
                        source[to] = static_cast<char>(source[to] | (1 << (x % 8)));
                }
            }
            const Pixmap sourceMap = XCreateBitmapFromData(display_, root_, source.data(), static_cast<unsigned>(width),
                                                           static_cast<unsigned>(height));
            const Pixmap maskMap = XCreateBitmapFromData(display_, root_, mask.data(), static_cast<unsigned>(width),
                                                         static_cast<unsigned>(height));
            XColor white{};
            white.red = white.green = white.blue = 0xFFFF;
            XColor black{};
            made = XCreatePixmapCursor(display_, sourceMap, maskMap, &white, &black,
                                       static_cast<unsigned>(cursor != nullptr ? cursor->hotX : 0),
                                       static_cast<unsigned>(cursor != nullptr ? cursor->hotY : 0));
            XFreePixmap(display_, sourceMap);
            XFreePixmap(display_, maskMap);
        } else {
            made = XCreateFontCursor(display_, FontCursorOf(cursor->systemId));
        }
        cursors_[cursor] = made;
        return made;
    }

    // ---- monitors ----

    // [under the lock] Whether the event tells of a change of the monitors or their work areas
    // (it then needs no other handling); RandR's notify also brings Xlib's idea of the screen's
    // size up to date.
    bool ChangesLayout(XEvent& event)
    {
        if (randrEvent_ >= 0 && event.type == randrEvent_ + RRScreenChangeNotify) {
            XRRUpdateConfiguration(&event);
            return true;
        }
        if (event.type == ConfigureNotify && event.xconfigure.window == root_)
            return true;
        return event.type == PropertyNotify && event.xproperty.window == root_ &&
               (event.xproperty.atom == netWorkArea_ || event.xproperty.atom == netCurrentDesktop_);
    }

    bool HasRandR(int major, int minor) const
    {
        return randrEvent_ >= 0 && (randrMajor_ > major || (randrMajor_ == major && randrMinor_ >= minor));
    }

    // [under the lock] The 32-bit values of a property of the root window; empty without it.
    std::vector<long> RootValues(Atom name, Atom type)
    {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        // No window manager's list of desktops is near 1024 values long.
        if (XGetWindowProperty(display_, root_, name, 0, 1024, False, type, &actualType, &format, &count, &after,
                               &data) == Success &&
            actualType == type && format == 32 && data != nullptr) {
            // Xlib hands 32-bit values over as longs.
            const long* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        if (data != nullptr)
            XFree(data);
        return values;
    }

    // [under the lock] The window manager's work area on the current desktop (_NET_WORKAREA, one
    // rectangle per desktop); none without a manager that sets it.
    std::optional<RECT> ReadWorkArea()
    {
        const std::vector<long> areas = RootValues(netWorkArea_, XA_CARDINAL);
        const std::vector<long> current = RootValues(netCurrentDesktop_, XA_CARDINAL);
        size_t desktop = current.empty() || current[0] < 0 ? 0 : static_cast<size_t>(current[0]);
        if (areas.size() < (desktop + 1) * 4)
            desktop = 0;
        if (areas.size() < 4)
            return std::nullopt;
        const long* area = areas.data() + desktop * 4;
        if (area[2] <= 0 || area[3] <= 0)
            return std::nullopt;
        const auto x = static_cast<int32_t>(area[0]);
        const auto y = static_cast<int32_t>(area[1]);
        return RECT{x, y, x + static_cast<int32_t>(area[2]), y + static_cast<int32_t>(area[3])};
    }

    // [under the lock] The rectangles of the monitors (RandR's monitors, or the CRTCs that show
    // an output before RandR 1.5), the primary one first; empty when RandR tells none.
    std::vector<RECT> ReadRandRMonitors()
    {
        std::vector<RECT> rects;
        size_t primary = 0;
        if (HasRandR(1, 5)) {
            int count = 0;
            if (XRRMonitorInfo* found = XRRGetMonitors(display_, root_, True, &count)) {
                for (int i = 0; i < count; ++i) {
                    const XRRMonitorInfo& m = found[i];
                    if (m.width <= 0 || m.height <= 0)
                        continue;
                    if (m.primary != 0)
                        primary = rects.size();
                    rects.push_back(RECT{m.x, m.y, m.x + m.width, m.y + m.height});
                }
                XRRFreeMonitors(found);
            }
        } else if (HasRandR(1, 2)) {
            if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root_)) {
                const RROutput primaryOutput = HasRandR(1, 3) ? XRRGetOutputPrimary(display_, root_) : None;
                for (int i = 0; i < resources->ncrtc; ++i) {
                    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, resources, resources->crtcs[i]);
                    if (crtc == nullptr)
                        continue;
                    const RECT rect{crtc->x, crtc->y, crtc->x + static_cast<int32_t>(crtc->width),
                                    crtc->y + static_cast<int32_t>(crtc->height)};
                    // Outputs that show the same picture (a mirrored projector) are one monitor.
                    const bool shown = crtc->mode != None && crtc->noutput > 0 && rect.right > rect.left &&
                                       rect.bottom > rect.top &&
                                       std::find(rects.begin(), rects.end(), rect) == rects.end();
                    if (shown) {
                        if (primaryOutput != None && std::find(crtc->outputs, crtc->outputs + crtc->noutput,
                                                               primaryOutput) != crtc->outputs + crtc->noutput)
                            primary = rects.size();
                        rects.push_back(rect);
                    }
                    XRRFreeCrtcInfo(crtc);
                }
                XRRFreeScreenResources(resources);
            }
        }
        if (primary != 0)
            std::rotate(rects.begin(), rects.begin() + static_cast<std::ptrdiff_t>(primary),
                        rects.begin() + static_cast<std::ptrdiff_t>(primary) + 1);
        return rects;
    }

    // [under the lock] The monitors with their work areas as the server tells them now: without
    // RandR's, the screen is the one monitor. A monitor's work area is what the window manager's
    // leaves of it, the whole monitor when that is nothing (or there is no manager's).
    std::vector<MonitorLayout> ReadMonitors()
    {
        std::vector<RECT> rects = ReadRandRMonitors();
        if (rects.empty()) {
            ::Window root = None;
            int x = 0;
            int y = 0;
            unsigned width = 0;
            unsigned height = 0;
            unsigned border = 0;
            unsigned depth = 0;
            if (XGetGeometry(display_, root_, &root, &x, &y, &width, &height, &border, &depth) == 0)
                return {};
            rects.push_back(RECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
        }
        const std::optional<RECT> area = ReadWorkArea();
        std::vector<MonitorLayout> monitors;
        for (const RECT& rect : rects) {
            RECT work = rect;
            if (area) {
                const RECT both{std::max(rect.left, area->left), std::max(rect.top, area->top),
                                std::min(rect.right, area->right), std::min(rect.bottom, area->bottom)};
                if (both.right > both.left && both.bottom > both.top)
                    work = both;
            }
            monitors.push_back(MonitorLayout{rect, work});
        }
        return monitors;
    }

    // The window of another program (a host's) that the window's chain of parents ends in; null
    // for a chain of ours, or for one that ends in a window of the program that loaded us: that
    // one shares our window system and takes the keys the editor hands back at once, so a click
    // there gives the editor the keyboard as on the target platform.
    HWND OtherProgramsRootOf(HWND window)
    {
        const HWND root = GetAncestor(window, GA_ROOT);
        if (root == nullptr || root == window || !IsForeign(root))
            return nullptr;
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        const auto found = windows_.find(root);
        return found != windows_.end() && found->second.sameSystem != nullptr && IsWindow(found->second.sameSystem)
                   ? nullptr
                   : root;
    }

    HWND WindowOf(::Window x)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        const auto found = byX_.find(x);
        return found != byX_.end() ? found->second : nullptr;
    }

    ::Window XFocus()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus;
    }

    bool IsDisabledX(::Window x)
    {
        const HWND window = WindowOf(x);
        return window != nullptr && !IsWindowEnabled(window);
    }

    static void SyncModifier(int virtualKey, bool down)
    {
        if (((GetKeyState(virtualKey) & 0x8000) != 0) != down)
            SetKeyDown(virtualKey, down);
    }

    // The modifier keys as the event found them, into the keyboard's state.
    static void SyncModifiers(unsigned state)
    {
        SyncModifier(VK_LSHIFT, (state & ShiftMask) != 0);
        SyncModifier(VK_CONTROL, (state & ControlMask) != 0);
        SyncModifier(VK_MENU, (state & Mod1Mask) != 0);
    }

    static WPARAM MouseFlags(unsigned state)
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

    static void SetCursorPoint(int x, int y)
    {
        // The display's pointer: no leave is derived from it, the display sends its own.
        WindowSystem& system = ProcessWindows();
        const std::lock_guard<std::mutex> lock(system.mutex);
        system.cursor = POINT{x, y};
    }

    static bool IsForeign(HWND window)
    {
        WindowSystem& system = ProcessWindows();
        const std::lock_guard<std::mutex> lock(system.mutex);
        const WindowSystem::Window* record = system.Find(window);
        return record != nullptr && record->proc == &ForeignProc;
    }

    static bool WantsDoubleClicks(HWND window)
    {
        WindowSystem& system = ProcessWindows();
        const std::lock_guard<std::mutex> lock(system.mutex);
        const WindowSystem::Window* record = system.Find(window);
        if (record == nullptr)
            return false;
        const auto found = system.classes.find(record->classKey);
        return found != system.classes.end() && (found->second.info.style & CS_DBLCLKS) != 0;
    }

    void Button(HWND window, const XButtonEvent& event, bool press)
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

    void Key(HWND window, XKeyEvent& event, bool press)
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
        else if (key.virtualKey == static_cast<uint32_t>(VK_CONTROL) ||
                 key.virtualKey == static_cast<uint32_t>(VK_MENU))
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

    // The window that takes a key the server reported to `window`: the one the window system gave
    // the focus to, while the server has yet to move it there. Keys typed after the focus moved
    // are that window's, as they are on the target platform, however long a window manager takes
    // to show it.
    HWND KeyTarget(HWND window)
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

    // The server has the focus where the window system gave it: keys go by the server's word.
    void FocusArrived(HWND window)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (focusAwaited_ == window)
            focusAwaited_ = nullptr;
    }

    // The window that awaits the focus is shown (or drawn, once its manager shows it): the
    // server takes the focus there now.
    void OfferAwaitedFocus(HWND window)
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

    // Whether the server has the window mapped at this moment.
    bool MappedNow(::Window x)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        XWindowAttributes attributes;
        return XGetWindowAttributes(display_, x, &attributes) != 0 && attributes.map_state != IsUnmapped;
    }

    // A host showed or hid its window: the windows inside are shown or hidden with it for the
    // window system too (a tip shown over them goes, say).
    static void ShowForeign(HWND window, bool shown)
    {
        if (IsForeign(window) && IsWindowVisible(window) != shown)
            ShowWindow(window, shown ? SW_SHOWNA : SW_HIDE);
    }

    // An event about an ancestor of foreign windows (each hears only of itself): the windows below
    // it follow. False for any other window's.
    bool FollowAncestor(const XEvent& event)
    {
        const int type = event.type;
        if (type != ConfigureNotify && type != MapNotify && type != UnmapNotify && type != ReparentNotify &&
            type != DestroyNotify)
            return false;
        std::vector<HWND> below;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            if (byX_.contains(event.xany.window))
                return false;
            below = DescendantsOf(event.xany.window);
            if (below.empty())
                return false;
            if (type == ReparentNotify || type == DestroyNotify) {
                for (const HWND window : below)
                    WatchAncestors(window);
            }
        }
        for (const HWND window : below) {
            if (!IsWindow(window))
                continue;
            // A host's top-level window hidden (closed, minimized) or shown again, asked of the
            // server as it is now: an unmap followed by a map (a reparenting) leaves it shown.
            if (type == UnmapNotify || type == MapNotify) {
                if (const ::Window x = XOf(window); x != 0 && (type == MapNotify) == ViewableNow(x))
                    ShowForeign(window, type == MapNotify);
            }
            FollowOnScreen(window);
        }
        return true;
    }

    // Whether the server shows the window at this moment: it and all its ancestors are mapped.
    bool ViewableNow(::Window x)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        XWindowAttributes attributes;
        return XGetWindowAttributes(display_, x, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    // The foreign window's record takes the place on the screen the server has it at now.
    void FollowOnScreen(HWND window)
    {
        int rootX = 0;
        int rootY = 0;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            const ::Window x = XOf(window);
            ::Window child = None;
            if (x == 0 || XTranslateCoordinates(display_, x, root_, 0, 0, &rootX, &rootY, &child) == 0)
                return;
        }
        RECT outer;
        GetWindowRect(window, &outer);
        if (outer.left != rootX || outer.top != rootY)
            SetWindowPos(window, nullptr, rootX, rootY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void Configure(HWND window, const XConfigureEvent& event)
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
            if (outer.left != rootX || outer.top != rootY || outer.right - outer.left != event.width ||
                outer.bottom - outer.top != event.height)
                SetWindowPos(window, nullptr, rootX, rootY, event.width, event.height, SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        // Only a managed top-level window is moved or sized by others (its manager, the user).
        if (GetParent(window) != nullptr || !event.send_event)
            return;
        RECT client;
        GetClientRect(window, &client);
        POINT origin;
        ClientToScreen(window, &origin);
        if (origin.x == event.x && origin.y == event.y && client.right == event.width && client.bottom == event.height)
            return;
        RECT outer;
        GetWindowRect(window, &outer);
        const int32_t dx = event.x - origin.x;
        const int32_t dy = event.y - origin.y;
        const int32_t dw = event.width - client.right;
        const int32_t dh = event.height - client.bottom;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            placingFromDisplay_ = window;
        }
        SetWindowPos(window, nullptr, outer.left + dx, outer.top + dy, outer.right - outer.left + dw,
                     outer.bottom - outer.top + dh, SWP_NOZORDER | SWP_NOACTIVATE);
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        placingFromDisplay_ = nullptr;
    }

    // The server destroyed the window behind `window` (its own or a host's) before the window
    // system did: the record stays for the window system's calls, which then reach nothing on
    // the server.
    void MarkGone(HWND window, unsigned long serial)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        const auto found = windows_.find(window);
        if (found == windows_.end() || found->second.gone || serial < found->second.since)
            return;
        found->second.gone = true;
        found->second.mapped = false;
        byX_.erase(found->second.x);
        if (hover_ == found->second.x)
            hover_ = 0;
        drops_->WindowDestroyed(window);
        ForgetAncestors(std::exchange(found->second.ancestors, {}));
    }

    // [under the lock] The windows the error handler found missing are gone.
    void TakeMissing()
    {
        std::vector<std::pair<::Window, unsigned long>> ids;
        {
            MissingWindows& missing = Missing();
            const std::lock_guard<std::mutex> lock(missing.lock);
            if (missing.ids.empty())
                return;
            ids.swap(missing.ids);
        }
        for (const auto& [x, serial] : ids) {
            if (const HWND window = WindowOf(x))
                MarkGone(window, serial);
        }
    }

    void Translate(XEvent& event)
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

    // Xlib is not re-entered from two threads, and the tables stay whole; recursive, as the
    // window system's calls made here may report back (a placement while creating).
    mutable std::recursive_mutex mutex_;
    Display* display_ = nullptr;
    int screen_ = 0;
    ::Window root_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    Atom deleteWindow_ = 0;
    Atom ownWindow_ = 0;
    Atom protocols_ = 0;
    Atom netWmName_ = 0;
    Atom utf8String_ = 0;
    Atom netWorkArea_ = 0;
    Atom netCurrentDesktop_ = 0;
    // RandR's first event number, -1 without the extension; its version.
    int randrEvent_ = -1;
    int randrMajor_ = 0;
    int randrMinor_ = 0;
    // The monitors as the server last told them, under their own lock, which guards nothing else:
    // the window system asks for them under its lock.
    mutable std::mutex monitorsMutex_;
    std::vector<MonitorLayout> monitors_;
    std::map<HWND, Entry> windows_;
    std::map<::Window, HWND> byX_;
    std::map<HCURSOR, Cursor> cursors_;
    HCURSOR shownCursor_ = nullptr;
    ::Window hover_ = 0;
    ::Window adopting_ = 0;
    HWND placingFromDisplay_ = nullptr;
    // The window the window system gave the keyboard focus to, until the server reports it there.
    HWND focusAwaited_ = nullptr;
    // The window of another client that had the keyboard when a window of ours took it, while
    // ours has it.
    std::optional<::Window> hostFocus_;
    // The last key event the server brought, and the keys handed to a host's window that are
    // still down there (a release goes only after its press).
    XKeyEvent lastKey_{};
    std::vector<unsigned> handedDown_;
    LastPress lastPress_;
    // Key codes held down, to mark auto-repeats.
    std::vector<unsigned> down_;
    std::unique_ptr<X11DropTarget> drops_;
    std::unique_ptr<X11Clipboard> clipboard_;
};

X11Backend* Backend()
{
    return dynamic_cast<X11Backend*>(GetDisplayBackend());
}

LRESULT HandKeyToHost(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    X11Backend* backend = Backend();
    return backend != nullptr ? backend->HandKey(window, message, wParam, lParam) : 0;
}

}  // namespace

DisplayBackend* MakeX11Backend(const char* displayName)
{
    static std::once_flag threads;
    std::call_once(threads, [] {
        XInitThreads();
        // The one before hears its own connections' errors through ours (one that comes before
        // it is stored is dropped, as every error was before).
        HandlerSet().previous.store(XSetErrorHandler(&IgnoreError));
        HandlerSet().previousIO.store(XSetIOErrorHandler(&OnBrokenConnection));
        HandlerSet().set.store(true);
    });
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr)
        return nullptr;
    XSetIOErrorExitHandler(display, &KeepRunning, nullptr);
    DisplayLost().store(false);
    return new X11Backend(display);
}

void RestoreX11ErrorHandler()
{
    ErrorHandlerSet& handler = HandlerSet();
    if (!handler.set.exchange(false))
        return;
    // A handler the host set since stays.
    const XErrorHandler current = XSetErrorHandler(handler.previous.load());
    if (current != &IgnoreError)
        XSetErrorHandler(current);
    const XIOErrorHandler currentIO = XSetIOErrorHandler(handler.previousIO.load());
    if (currentIO != &OnBrokenConnection)
        XSetIOErrorHandler(currentIO);
}

void MarkOwnX11Connection(void* display, bool own)
{
    auto* const connection = static_cast<Display*>(display);
    if (connection == nullptr)
        return;
    if (own)
        XSetIOErrorExitHandler(connection, &KeepRunning, nullptr);
    for (std::atomic<Display*>& slot : OwnConnections()) {
        Display* expected = own ? nullptr : connection;
        if (slot.compare_exchange_strong(expected, own ? connection : nullptr))
            return;
    }
}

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

bool X11DisplayLost()
{
    return Backend() != nullptr && DisplayLost().load();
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

X11Key VirtualKeyOfKeySym(unsigned long keySym)
{
    if (keySym >= XK_a && keySym <= XK_z)
        return X11Key{static_cast<uint32_t>('A' + (keySym - XK_a)), false};
    if ((keySym >= XK_A && keySym <= XK_Z) || (keySym >= XK_0 && keySym <= XK_9))
        return X11Key{static_cast<uint32_t>(keySym), false};
    if (keySym >= XK_F1 && keySym <= XK_F24)
        return X11Key{static_cast<uint32_t>(VK_F1 + (keySym - XK_F1)), false};
    if (keySym >= XK_KP_0 && keySym <= XK_KP_9)
        return X11Key{static_cast<uint32_t>(VK_NUMPAD0 + (keySym - XK_KP_0)), false};
    struct Entry {
        unsigned long keySym;
        int virtualKey;
        bool extended;
    };
    static constexpr Entry kTable[] = {
        {XK_BackSpace, VK_BACK, false},
        {XK_Tab, VK_TAB, false},
        {XK_ISO_Left_Tab, VK_TAB, false},
        {XK_Return, VK_RETURN, false},
        {XK_KP_Enter, VK_RETURN, true},
        {XK_Escape, VK_ESCAPE, false},
        {XK_space, VK_SPACE, false},
        {XK_Prior, VK_PRIOR, true},
        {XK_Next, VK_NEXT, true},
        {XK_End, VK_END, true},
        {XK_Home, VK_HOME, true},
        {XK_Left, VK_LEFT, true},
        {XK_Up, VK_UP, true},
        {XK_Right, VK_RIGHT, true},
        {XK_Down, VK_DOWN, true},
        {XK_Insert, VK_INSERT, true},
        {XK_Delete, VK_DELETE, true},
        {XK_Shift_L, VK_SHIFT, false},
        {XK_Shift_R, VK_SHIFT, false},
        {XK_Control_L, VK_CONTROL, false},
        {XK_Control_R, VK_CONTROL, true},
        {XK_Alt_L, VK_MENU, false},
        {XK_Alt_R, VK_MENU, true},
        {XK_Caps_Lock, VK_CAPITAL, false},
        {XK_Super_L, VK_LWIN, true},
        {XK_Super_R, VK_RWIN, true},
        {XK_Scroll_Lock, VK_SCROLL, false},
        {XK_KP_Multiply, VK_MULTIPLY, false},
        {XK_KP_Add, VK_ADD, false},
        {XK_KP_Subtract, VK_SUBTRACT, false},
        {XK_KP_Decimal, VK_DECIMAL, false},
        {XK_KP_Divide, VK_DIVIDE, true},
    };
    for (const Entry& entry : kTable) {
        if (entry.keySym == keySym)
            return X11Key{static_cast<uint32_t>(entry.virtualKey), entry.extended};
    }
    return X11Key{};
}

std::u16string TextOfKeySym(unsigned long keySym)
{
    uint32_t code = 0;
    if (keySym >= 0x20 && keySym <= 0x7E)
        code = static_cast<uint32_t>(keySym);
    else if (keySym >= 0xA0 && keySym <= 0xFF)
        code = static_cast<uint32_t>(keySym);
    else if ((keySym & 0xFF000000u) == 0x01000000u)
        code = static_cast<uint32_t>(keySym & 0x00FFFFFFu);
    else if (const char16_t legacy = LegacyKeySymToUtf16(keySym); legacy != 0)
        code = legacy;
    else if (keySym == XK_Return || keySym == XK_KP_Enter)
        code = '\r';
    else if (keySym == XK_Tab || keySym == XK_ISO_Left_Tab)
        code = '\t';
    else if (keySym == XK_BackSpace)
        code = '\b';
    else if (keySym == XK_Escape)
        code = 0x1B;
    else if (keySym >= XK_KP_0 && keySym <= XK_KP_9)
        code = static_cast<uint32_t>('0' + (keySym - XK_KP_0));
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
        return std::u16string();
    std::u16string text;
    AppendUtf16(text, code);
    return text;
}

}  // namespace Win
