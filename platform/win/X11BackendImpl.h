#pragma once

#include <X11/Xlib.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win/DisplayBackend.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/X11Backend.h"
#include "platform/win/X11Clipboard.h"
#include "platform/win/X11Drop.h"

// The X11 backend's insides, shared by its files (and by nothing else): X11BackendConnection.cpp
// (the connections and Xlib's error handlers), X11Backend.cpp (the backend's life and its events),
// X11BackendWindows.cpp (the mirrored windows), X11BackendForeign.cpp (a host's windows and the
// watch on their ancestors), X11BackendInput.cpp (pointer, keys, focus and grabs),
// X11BackendKeys.cpp (key symbols as virtual keys and text), X11BackendMonitors.cpp (monitors and
// work areas) and X11BackendDrawing.cpp (pixels and cursors).
namespace Win::X11Detail {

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

// [any-thread] The one record, read by the error handler.
MissingWindows& Missing();

// The procedure of the windows that stand for foreign X11 windows.
LRESULT ForeignProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// A key message a host's window got, handed on to the host (X11Backend::HandKey).
LRESULT HandKeyToHost(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

class X11Backend final : public DisplayBackend {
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

    // ---- its life and the server's events (X11Backend.cpp) ----
public:
    explicit X11Backend(Display* display);
    ~X11Backend() override;
    size_t Poll() override;
    bool WantsPolling() const override { return true; }

    // The presenter's requests on the display, under the same lock as the backend's own.
    void WithDisplay(const std::function<void(void*)>& use);

    void Sync();

    // The drop target's calls (X11Drop.cpp), under the backend's lock.
    void Advertise(HWND window, bool accepting);
    size_t SetDropReadLimit(size_t bytes);

private:
    void Translate(XEvent& event);

    // ---- the windows it mirrors (X11BackendWindows.cpp) ----
public:
    void WindowCreated(HWND window) override;
    void WindowDestroyed(HWND window) override;
    void WindowPlaced(HWND window) override;
    void TitleChanged(HWND window) override;
    HWND TopLevelAt(POINT point) override;
    bool MirrorsWindows() const override;

    // 0 for a window the server destroyed: whatever asks for the id makes no request with it.
    ::Window XOf(HWND window);

    // What the property on a window of ours holds: the process, its window system, the window.
    static std::array<long, 5> OwnWindowTag(HWND window);

private:
    // A disabled window selects no pointer or key events: the server hands them to the nearest
    // ancestor that does, in its coordinates, as the window beneath a disabled child gets them
    // on the target platform. It still hears what it must to draw and follow its size.
    static unsigned long EventMaskOf(uint32_t style);

    // The client area, relative to the parent's client area (or the screen).
    static Geometry GeometryOf(HWND window);

    // A window goes where its program puts it, as on the target platform, and the X11 window is
    // its client area: a window manager is told that the place is the program's to choose (twm
    // asks the user for one otherwise) and that it is the client area's (static gravity), so that
    // the manager's frame goes around it. With the frame's corner there instead, the client area
    // would land a title bar lower than asked, and the place read back on closing would be that
    // much lower each time the window opens again.
    void PlaceAsAsked(::Window x, const Geometry& geometry);

    void Map(HWND window, bool visible);
    void StoreTitle(HWND window, ::Window x);
    HWND WindowOf(::Window x);
    bool IsDisabledX(::Window x);

    // Whether the server has the window mapped at this moment.
    bool MappedNow(::Window x);

    void Configure(HWND window, const XConfigureEvent& event);

    // The server destroyed the window behind `window` (its own or a host's) before the window
    // system did: the record stays for the window system's calls, which then reach nothing on
    // the server.
    void MarkGone(HWND window, unsigned long serial);

    // [under the lock] The windows the error handler found missing are gone.
    void TakeMissing();

    // ---- a host's windows and their ancestors (X11BackendForeign.cpp) ----
public:
    HWND Adopt(::Window x);
    X11Parent AdoptParent(::Window x);

    // WindowCreated for the window that stands for a foreign one: it takes the X11 window.
    bool TakeAdopted(HWND window);

    // [under the lock] The foreign window's ancestors below the root (a host's top-level window, a
    // window manager's frame) are heard of too: when one moves, the window moves on the screen,
    // and when one is unmapped, the window no longer shows, without a word to the window itself.
    // Walked again when one of them, or the window, gets another parent.
    void WatchAncestors(HWND window);

    // [under the lock] Stops hearing of the windows that no foreign window's chain holds any more.
    void ForgetAncestors(const std::vector<::Window>& dropped);

    // [under the lock] The foreign windows whose chain of ancestors holds the X11 window.
    std::vector<HWND> DescendantsOf(::Window x);

    // The window of this process's window system that a foreign X11 window is, when another
    // module of the process (the program that loaded us) made it; else null.
    HWND SameSystemWindowOf(::Window x);

private:
    // The window of another program (a host's) that the window's chain of parents ends in; null
    // for a chain of ours, or for one that ends in a window of the program that loaded us: that
    // one shares our window system and takes the keys the editor hands back at once, so a click
    // there gives the editor the keyboard as on the target platform.
    HWND OtherProgramsRootOf(HWND window);

    static bool IsForeign(HWND window);

    // A host showed or hid its window: the windows inside are shown or hidden with it for the
    // window system too (a tip shown over them goes, say).
    static void ShowForeign(HWND window, bool shown);

    // An event about an ancestor of foreign windows (each hears only of itself): the windows below
    // it follow. False for any other window's.
    bool FollowAncestor(const XEvent& event);

    // Whether the server shows the window at this moment: it and all its ancestors are mapped.
    bool ViewableNow(::Window x);

    // The foreign window's record takes the place on the screen the server has it at now.
    void FollowOnScreen(HWND window);

    // ---- pointer, keys, focus and grabs (X11BackendInput.cpp) ----
public:
    void FocusTaken(HWND window) override;
    bool Grab(HWND window);
    void Ungrab();

    // A key message that reached a host's window. A window of this process's window system (the
    // program that loaded us) is sent the message itself, at once, as a host's window is on the
    // target platform: through the server it would come back as new input, after the editor had
    // moved on, and be taken for the keyboard's state then. Another client's window gets the
    // server's key event, with the key code, modifiers and time of the event it came from,
    // propagating to the nearest window of the host that takes keys; the characters travel with it.
    LRESULT HandKey(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

    void SendKeyEvent(HWND window, uint32_t message, LPARAM lParam);

private:
    ::Window XFocus();
    static void SyncModifier(int virtualKey, bool down);

    // The modifier keys as the event found them, into the keyboard's state.
    static void SyncModifiers(unsigned state);

    static WPARAM MouseFlags(unsigned state);
    static void SetCursorPoint(int x, int y);
    static bool WantsDoubleClicks(HWND window);
    void Button(HWND window, const XButtonEvent& event, bool press);
    void Key(HWND window, XKeyEvent& event, bool press);

    // The window that takes a key the server reported to `window`: the one the window system gave
    // the focus to, while the server has yet to move it there. Keys typed after the focus moved
    // are that window's, as they are on the target platform, however long a window manager takes
    // to show it.
    HWND KeyTarget(HWND window);

    // The server has the focus where the window system gave it: keys go by the server's word.
    void FocusArrived(HWND window);

    // The window that awaits the focus is shown (or drawn, once its manager shows it): the
    // server takes the focus there now.
    void OfferAwaitedFocus(HWND window);

    // ---- monitors and work areas (X11BackendMonitors.cpp) ----
public:
    void RefreshMonitors() override;
    bool Monitors(std::vector<MonitorLayout>& monitors) const override;

private:
    // [under the lock] Whether the event tells of a change of the monitors or their work areas
    // (it then needs no other handling); RandR's notify also brings Xlib's idea of the screen's
    // size up to date.
    bool ChangesLayout(XEvent& event);

    bool HasRandR(int major, int minor) const;

    // [under the lock] The 32-bit values of a property of the root window; empty without it.
    std::vector<long> RootValues(Atom name, Atom type);

    // [under the lock] The window manager's work area on the current desktop (_NET_WORKAREA, one
    // rectangle per desktop); none without a manager that sets it.
    std::optional<RECT> ReadWorkArea();

    // [under the lock] The rectangles of the monitors (RandR's monitors, or the CRTCs that show
    // an output before RandR 1.5), the primary one first; empty when RandR tells none.
    std::vector<RECT> ReadRandRMonitors();

    // [under the lock] The monitors with their work areas as the server tells them now: without
    // RandR's, the screen is the one monitor. A monitor's work area is what the window manager's
    // leaves of it, the whole monitor when that is nothing (or there is no manager's).
    std::vector<MonitorLayout> ReadMonitors();

    // ---- pixels and cursors (X11BackendDrawing.cpp) ----
public:
    void CursorChanged(HCURSOR cursor) override;
    bool Present(HWND window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                 const RECT& part) override;
    bool Fill(HWND window, uint32_t color, const RECT& part) override;

private:
    Cursor XCursorOf(HCURSOR cursor);

    // ---- the state they share ----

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

// [any-thread] The display backend when it is the X11 one; else null.
X11Backend* Backend();

}  // namespace Win::X11Detail
