#include "platform/win/X11BackendImpl.h"

#include <X11/Xlib.h>

#include <array>
#include <atomic>
#include <mutex>

// The backend's connections and Xlib's process-wide handlers of their errors and breaks.
namespace Win {

namespace X11Detail {

MissingWindows& Missing()
{
    static MissingWindows missing;
    return missing;
}

}  // namespace X11Detail

namespace {

using X11Detail::Missing;
using X11Detail::MissingWindows;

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
    return new X11Detail::X11Backend(display);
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

bool X11DisplayLost()
{
    return X11Detail::Backend() != nullptr && DisplayLost().load();
}

}  // namespace Win
