#pragma once

#include <X11/Xlib.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/win/Ole.h"

// The X11 backend's side of drops from other programs: XDND, version 5, as a target. A native
// window with a registered drop target says XdndAware; a source's XdndEnter, XdndPosition,
// XdndLeave and XdndDrop become the drop target's DragEnter, DragOver, DragLeave and Drop, and the
// target's effects go back in XdndStatus and XdndFinished. The data is fetched from the source's
// XdndSelection before the first DragEnter: "text/uri-list" becomes a CF_HDROP list of the local
// paths ("FilePaths"), UTF-8 text a CF_UNICODETEXT block ("String"). One drag at a time, as XDND
// has it.
namespace Win {

class X11DropTarget {
public:
    // The backend's connection, and the lock under which every Xlib call of the backend runs.
    X11DropTarget(Display* display, std::recursive_mutex& mutex);
    ~X11DropTarget();
    X11DropTarget(const X11DropTarget&) = delete;
    X11DropTarget& operator=(const X11DropTarget&) = delete;

    // [any-thread] Says (or stops saying) on the X11 window that it takes drops.
    void Advertise(::Window x, bool accepting);
    // [any-thread] True when the event (a client message or a selection's arrival) was XDND's.
    // The drop target hears of it on its window's thread: an event polled on another thread waits
    // for RunWaiting on that one.
    bool HandleEvent(HWND window, const XEvent& event);
    // [any-thread] Handles the events that wait for the calling thread.
    void RunWaiting();
    // [its thread] A drag over the window ends without a word to the target.
    void WindowDestroyed(HWND window);
    // [ui-thread, between drags] The most bytes a drag's data may hold (64 MiB unless set; a
    // larger one is refused whole); answers the previous limit.
    size_t SetReadLimit(size_t bytes);

    static constexpr size_t kReadLimit = size_t{64} << 20;

private:
    struct Drag {
        HWND window = nullptr;
        ::Window x = 0;
        ::Window source = 0;
        long version = 0;
        // The types to fetch, in order, and what came of them.
        std::vector<Atom> wanted;
        std::vector<std::string> fetched;
        size_t next = 0;
        bool fetching = false;
        bool ready = false;
        bool positionWaits = false;
        bool dropWaits = false;
        POINT point;
        Time time = CurrentTime;
        Atom action = 0;
        IDataObject* data = nullptr;
        IDropTarget* target = nullptr;
        bool entered = false;
        // What the last status said.
        bool accepted = false;
    };

    struct Waiting {
        HWND window = nullptr;
        XEvent event;
    };

    bool IsXdnd(const XEvent& event) const;
    // On the window's thread: false when the event was kept for that thread.
    bool OnItsThread(HWND window, const XEvent& event);
    void Dispatch(HWND window, const XEvent& event);
    void Enter(HWND window, const XClientMessageEvent& event);
    void Position(const XClientMessageEvent& event);
    void Leave();
    void Drop(const XClientMessageEvent& event);
    void AwaitData();
    void Fetched(const XSelectionEvent& event);
    void FetchNext();
    void Ready();
    void Move();
    void Finish();
    void End();
    std::vector<Atom> OfferedTypes(const XClientMessageEvent& event);
    void Send(Atom type, long l1, long l2, long l3, long l4);
    DWORD AllowedEffects() const;
    Atom ActionOf(DWORD effect) const;

    Display* display_;
    std::recursive_mutex& mutex_;
    Atom aware_;
    Atom enter_;
    Atom position_;
    Atom status_;
    Atom leave_;
    Atom drop_;
    Atom finished_;
    Atom selection_;
    Atom typeList_;
    Atom copy_;
    Atom move_;
    Atom link_;
    Atom uriList_;
    Atom utf8Plain_;
    Atom utf8String_;
    Atom property_;
    Atom incr_;
    Drag drag_;
    size_t readLimit_ = kReadLimit;
    std::mutex waitingMutex_;
    std::vector<Waiting> waiting_;
};

}  // namespace Win
