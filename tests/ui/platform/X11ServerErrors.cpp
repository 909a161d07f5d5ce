/*
 * Collects the errors that the X server sends to its clients through a RECORD context and counts
 * those about given windows. The constructor sets the context up on one connection and starts it
 * on a second, whose replies Intercept turns into a list of resource ids. About then provokes an
 * error of its own and reads replies until that one appears, so the errors recorded before it are
 * in the list when it counts.
 */
#include "tests/ui/platform/X11ServerErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace X11Client {

struct ServerErrors::State {
    Display* control = nullptr;
    // Only the recording's replies come on this one.
    Display* data = nullptr;
    XRecordContext context = 0;
    bool recording = false;
    // A window made and destroyed at once: a request about it fails, and its error marks how far
    // the recording has come.
    ::Window marker = 0;
    // The resource of every error recorded, in order.
    std::vector<unsigned long> resources;

    static void Intercept(XPointer closure, XRecordInterceptData* intercepted)
    {
        auto* state = reinterpret_cast<State*>(closure);
        // data_len counts units of four bytes, so the 32 bytes of an xError need at least 8. Other
        // records are freed and ignored.
        if (intercepted->category == XRecordFromServer && intercepted->data_len * 4 >= sizeof(xError) &&
            intercepted->data[0] == X_Error) {
            xError error;
            std::memcpy(&error, intercepted->data, sizeof error);
            state->resources.push_back(error.resourceID);
        }
        XRecordFreeData(intercepted);
    }
};

ServerErrors::ServerErrors() : state_(std::make_unique<State>())
{
    State& state = *state_;
    state.control = XOpenDisplay(nullptr);
    state.data = XOpenDisplay(nullptr);
    int major = 0;
    int minor = 0;
    if (state.control == nullptr || state.data == nullptr || XRecordQueryVersion(state.control, &major, &minor) == 0)
        return;
    XRecordRange* range = XRecordAllocRange();
    if (range == nullptr)
        return;
    range->errors.first = BadRequest;
    range->errors.last = 255;
    XRecordClientSpec clients = XRecordAllClients;
    state.context = XRecordCreateContext(state.control, 0, &clients, 1, &range, 1);
    XFree(range);
    if (state.context == 0)
        return;
    state.marker = XCreateSimpleWindow(state.control, DefaultRootWindow(state.control), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(state.control, state.marker);
    // The context must exist on the server before the other connection enables it, since requests
    // on two connections have no order between them.
    XSync(state.control, False);
    state.recording = XRecordEnableContextAsync(state.data, state.context, &State::Intercept,
                                                reinterpret_cast<XPointer>(&state)) != 0;
}

ServerErrors::~ServerErrors()
{
    State& state = *state_;
    if (state.context != 0) {
        // Disabled through `control`, as `data` is taken up by the recording.
        XRecordDisableContext(state.control, state.context);
        XRecordFreeContext(state.control, state.context);
        XSync(state.control, False);
    }
    if (state.data != nullptr)
        XCloseDisplay(state.data);
    if (state.control != nullptr)
        XCloseDisplay(state.control);
}

bool ServerErrors::Recording() const
{
    return state_->recording;
}

int ServerErrors::About(const std::vector<WindowId>& windows)
{
    State& state = *state_;
    if (!state.recording)
        return -1;
    // Markers of earlier calls stay in the list, so after one full call the next starts from 1 and
    // waits for 2.
    const auto markers = [&] { return std::count(state.resources.begin(), state.resources.end(), state.marker); };
    const auto before = markers();
    // The marker's own error is no one's business but the recording's.
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XMapWindow(state.control, state.marker);
    // The error arrives inside this XSync, while the quiet handler is still set; the handler is
    // process-wide, so the former one is put back.
    XSync(state.control, False);
    XSetErrorHandler(previous);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (markers() == before) {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        XRecordProcessReplies(state.data);
        if (markers() == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The list is never emptied: the count covers the object's whole life, and two errors about
    // one window add 2.
    return static_cast<int>(std::count_if(state.resources.begin(), state.resources.end(), [&](unsigned long id) {
        return std::find(windows.begin(), windows.end(), id) != windows.end();
    }));
}

}  // namespace X11Client
