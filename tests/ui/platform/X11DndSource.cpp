/*
 * Plays the sending side of an XDND drag over an X connection of its own. Offer stores the data
 * and takes the selection; Enter, Position, Leave and Drop then each send one client message
 * through Send. The target's data requests are answered, and its replies kept in the public
 * members, only while Pump runs. These methods use the connection without a check, so IsOpen must
 * have been true first.
 */
#include "tests/ui/platform/X11DndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace X11DndSource {

struct Source::State {
    Display* display = nullptr;
    ::Window window = 0;
    std::vector<std::pair<std::string, std::string>> data;

    // False makes the server create a name it does not know yet, so any offered type gets an atom.
    Atom AtomOf(const char* name) const { return XInternAtom(display, name, False); }
    std::string NameOf(Atom atom) const
    {
        // None has no name to ask the server for; a reply without an action carries it and reads
        // as the empty string.
        if (atom == None)
            return std::string();
        char* name = XGetAtomName(display, atom);
        std::string text = name != nullptr ? name : "";
        if (name != nullptr)
            XFree(name);
        return text;
    }
};

Source::Source() : state_(new State)
{
    state_->display = XOpenDisplay(nullptr);
    if (state_->display == nullptr)
        return;
    state_->window = XCreateSimpleWindow(state_->display, DefaultRootWindow(state_->display), 0, 0, 10, 10, 0, 0, 0);
    XSync(state_->display, False);
}

Source::~Source()
{
    if (state_->display != nullptr) {
        XDestroyWindow(state_->display, state_->window);
        XCloseDisplay(state_->display);
    }
    delete state_;
}

bool Source::IsOpen() const
{
    return state_->display != nullptr;
}

void Source::Offer(std::vector<std::pair<std::string, std::string>> data)
{
    state_->data = std::move(data);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits.
    std::vector<long> types;
    for (const auto& [type, bytes] : state_->data)
        types.push_back(static_cast<long>(state_->AtomOf(type.c_str())));
    XChangeProperty(state_->display, state_->window, state_->AtomOf("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
    XSetSelectionOwner(state_->display, state_->AtomOf("XdndSelection"), state_->window, CurrentTime);
    // The type list and the ownership must be on the server before a target hears of the drag and
    // asks for them.
    XSync(state_->display, False);
}

void Source::Enter(WindowId target, long version)
{
    long types[3] = {0, 0, 0};
    for (size_t i = 0; i < state_->data.size() && i < 3; ++i)
        types[i] = static_cast<long>(state_->AtomOf(state_->data[i].first.c_str()));
    // The message has room for three types; bit 0 sends the target to XdndTypeList for the rest.
    // Four types at version 5 give 5 << 24 | 1, which is 0x05000001.
    const long more = state_->data.size() > 3 ? 1 : 0;
    Send(target, "XdndEnter", version << 24 | more, types[0], types[1], types[2]);
}

void Source::Position(WindowId target, int xRoot, int yRoot, const char* action)
{
    // Both root coordinates share one field, y in the low 16 bits and x above them: 150, 130
    // becomes 0x00960082.
    Send(target, "XdndPosition", 0, static_cast<long>(xRoot) << 16 | yRoot, CurrentTime,
         static_cast<long>(state_->AtomOf(action)));
}

void Source::Leave(WindowId target)
{
    Send(target, "XdndLeave", 0, 0, 0, 0);
}

void Source::Drop(WindowId target)
{
    Send(target, "XdndDrop", 0, CurrentTime, 0, 0);
}

void Source::Send(WindowId target, const char* type, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = state_->AtomOf(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(state_->window);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // With an empty event mask the event goes to the client that created the target window,
    // whatever that client selected.
    XSendEvent(state_->display, target, False, NoEventMask, &event);
    XSync(state_->display, False);
}

void Source::Pump()
{
    Display* display = state_->display;
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            const std::string type = state_->NameOf(request.target);
            requested.push_back(type);
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // None tells the requestor that it gets no data; it stays so unless an offered type
            // matches.
            reply.xselection.property = None;
            for (const auto& [offered, bytes] : state_->data) {
                if (offered == type) {
                    // The bytes go into the requestor's property before the notify below tells it
                    // to read them.
                    XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(bytes.data()),
                                    static_cast<int>(bytes.size()));
                    reply.xselection.property = request.property;
                }
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        } else if (event.type == ClientMessage) {
            const std::string type = state_->NameOf(event.xclient.message_type);
            if (type == "XdndStatus") {
                ++statuses;
                // Bit 0 of the second field is the acceptance in both replies, but the action is
                // in the fifth field here and in the third for XdndFinished. A later status
                // replaces this one, while the count goes on.
                status = Reply{true, (event.xclient.data.l[1] & 1) != 0,
                               state_->NameOf(static_cast<Atom>(event.xclient.data.l[4]))};
            } else if (type == "XdndFinished") {
                finished = Reply{true, (event.xclient.data.l[1] & 1) != 0,
                                 state_->NameOf(static_cast<Atom>(event.xclient.data.l[2]))};
            }
        }
    }
    XSync(display, False);
}

long Source::AwareVersion(WindowId target)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty(state_->display, target, state_->AtomOf("XdndAware"), 0, 1, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        // Format 32 data comes back as long too; without the property nothing is read and the
        // version stays 0.
        if (count == 1 && format == 32)
            version = *reinterpret_cast<const long*>(data);
        XFree(data);
    }
    return version;
}

}  // namespace X11DndSource
