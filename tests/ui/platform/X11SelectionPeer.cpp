/*
 * Plays a second X client that owns the CLIPBOARD or asks its owner for data, on a connection and
 * a thread of its own. Run takes events and Handle sorts them: requests go to Answer and Put,
 * deletions on a requestor's window to NextPiece, and replies to the peer's own request to
 * Answered and TakePiece, which fill `building` and publish it as `reply`. The public methods run
 * on the caller's thread and share State and the display with Run under one mutex. The peer must
 * be open before a method that uses the display is called.
 */
#include "tests/ui/platform/X11SelectionPeer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace X11SelectionPeer {

namespace {

// A transfer in pieces to a requestor, one piece after each deletion.
struct Transfer {
    ::Window requestor = None;
    Atom property = None;
    Atom type = None;
    std::string bytes;
    size_t piece = 0;
    size_t sent = 0;
};

}  // namespace

struct Peer::State {
    Display* display = nullptr;
    ::Window window = None;
    std::mutex mutex;
    std::thread thread;
    std::atomic<bool> stop{false};
    Atom clipboard = None;
    Atom targets = None;
    Atom incr = None;
    Atom property = None;
    std::vector<Offer> offers;
    bool answers = true;
    std::vector<XSelectionRequestEvent> unanswered;
    size_t requests = 0;
    std::vector<Transfer> transfers;
    // Its own request.
    bool incoming = false;
    Reply building;
    std::optional<Reply> reply;

    Atom Intern(const std::string& name) { return XInternAtom(display, name.c_str(), False); }

    void Run()
    {
        while (!stop.load()) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                while (XPending(display) > 0) {
                    XEvent event;
                    XNextEvent(display, &event);
                    Handle(event);
                }
            }
            // The lock is free during the wait, which lets the caller's thread in. The 10 ms limit
            // matters: an XSync on that thread can move events from the socket into Xlib's queue,
            // where poll doesn't see them, and the next XPending does. It also bounds how long the
            // destructor waits for the loop to see `stop`.
            pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
            poll(&descriptor, 1, 10);
        }
    }

    void Handle(const XEvent& event)
    {
        switch (event.type) {
        case SelectionRequest:
            if (event.xselectionrequest.selection != clipboard)
                break;
            ++requests;
            if (answers)
                Answer(event.xselectionrequest);
            else
                unanswered.push_back(event.xselectionrequest);
            break;
        case PropertyNotify:
            if (event.xproperty.window == window) {
                // The INCR announcement raises PropertyNewValue as well, but before its
                // SelectionNotify, while `incoming` is still false, so it isn't taken for a piece.
                if (incoming && event.xproperty.atom == property && event.xproperty.state == PropertyNewValue)
                    TakePiece();
            } else if (event.xproperty.state == PropertyDelete) {
                NextPiece(event.xproperty);
            }
            break;
        case SelectionNotify:
            if (event.xselection.requestor == window)
                Answered(event.xselection);
            break;
        default:
            break;
        }
    }

    void Answer(const XSelectionRequestEvent& request)
    {
        XEvent notify{};
        notify.xselection.type = SelectionNotify;
        notify.xselection.requestor = request.requestor;
        notify.xselection.selection = request.selection;
        notify.xselection.target = request.target;
        notify.xselection.time = request.time;
        // None tells the requestor that the target is refused; it stays so unless an offer or the
        // TARGETS list is written.
        notify.xselection.property = None;
        // A request with no property comes from an old-style client; the target atom then names
        // the property.
        const Atom into = request.property != None ? request.property : request.target;
        const auto offer = std::find_if(offers.begin(), offers.end(),
                                        [&](const Offer& o) { return Intern(o.target) == request.target; });
        if (offer != offers.end()) {
            Put(request.requestor, into, *offer);
            notify.xselection.property = into;
        } else if (request.target == targets) {
            std::vector<long> atoms = {static_cast<long>(targets)};
            for (const Offer& o : offers)
                atoms.push_back(static_cast<long>(Intern(o.target)));
            XChangeProperty(display, request.requestor, into, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
            notify.xselection.property = into;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &notify);
        XFlush(display);
    }

    void Put(::Window requestor, Atom into, const Offer& offer)
    {
        const Atom type = Intern(offer.type.empty() ? offer.target : offer.type);
        if (offer.piece > 0) {
            // Deletions on another client's window are reported only to those who select them, so
            // this comes before the announcement that the requestor will delete.
            XSelectInput(display, requestor, PropertyChangeMask);
            const long size = offer.announced >= 0 ? offer.announced : static_cast<long>(offer.bytes.size());
            XChangeProperty(display, requestor, into, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            // A new request into the same property replaces the old transfer; otherwise a deletion
            // could go to the stale entry, as NextPiece takes the first match.
            std::erase_if(transfers, [&](const Transfer& t) { return t.requestor == requestor && t.property == into; });
            transfers.push_back(Transfer{requestor, into, type, offer.bytes, offer.piece, 0});
            return;
        }
        if (offer.format == 32) {
            // Format 32 goes as longs.
            std::vector<long> values(offer.bytes.size() / 4);
            // Each four bytes widen to one long, the element Xlib expects for format 32 even where
            // a long has eight bytes. Ten bytes give two values and the last two bytes are
            // dropped.
            for (size_t i = 0; i < values.size(); ++i) {
                uint32_t value = 0;
                std::memcpy(&value, offer.bytes.data() + i * 4, 4);
                values[i] = static_cast<long>(value);
            }
            XChangeProperty(display, requestor, into, type, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
            return;
        }
        // Xlib counts elements, not bytes: ten bytes in format 16 are 10 / (16 / 8) = 5.
        XChangeProperty(display, requestor, into, type, offer.format, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offer.bytes.data()),
                        static_cast<int>(offer.bytes.size() / static_cast<size_t>(offer.format / 8)));
    }

    // Writes one piece for each deletion, the deletion of the INCR announcement being the first.
    // Ten bytes in pieces of 4 go out as 4, 4, 2 and then 0; the empty write tells the requestor
    // that the data has ended, and only then is the transfer forgotten. Deletions of properties
    // with no transfer are ignored.
    void NextPiece(const XPropertyEvent& event)
    {
        const auto found = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
            return t.requestor == event.window && t.property == event.atom;
        });
        if (found == transfers.end())
            return;
        const size_t piece = std::min(found->piece, found->bytes.size() - found->sent);
        XChangeProperty(display, found->requestor, found->property, found->type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(found->bytes.data() + found->sent),
                        static_cast<int>(piece));
        found->sent += piece;
        if (piece == 0)
            transfers.erase(found);
        XFlush(display);
    }

    // The property of its own request, deleted as it is read.
    bool ReadProperty(Atom& type, int& format, std::string& bytes, std::vector<std::string>& atoms)
    {
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length is in 32-bit units, so up to 64 MiB is read at once. True deletes the
        // property once nothing of it is left unread, and in a transfer in pieces that deletion
        // asks the owner for the next piece.
        if (XGetWindowProperty(display, window, property, 0, 1L << 24, True, AnyPropertyType, &type, &format, &count,
                               &after, &data) != Success)
            return false;
        if (format == 8)
            bytes.assign(reinterpret_cast<const char*>(data), count);
        if (format == 32 && type == XA_ATOM) {
            const auto* values = reinterpret_cast<const long*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                char* name = XGetAtomName(display, static_cast<Atom>(values[i]));
                atoms.emplace_back(name != nullptr ? name : "");
                XFree(name);
            }
        }
        if (data != nullptr)
            XFree(data);
        return true;
    }

    static std::string NameOf(Display* display, Atom atom)
    {
        char* name = XGetAtomName(display, atom);
        std::string text = name != nullptr ? name : "";
        XFree(name);
        return text;
    }

    void Answered(const XSelectionEvent& event)
    {
        if (event.property == None) {
            building.refused = true;
            reply = building;
            return;
        }
        Atom type = None;
        std::string bytes;
        std::vector<std::string> atoms;
        if (!ReadProperty(type, building.format, bytes, atoms)) {
            building.refused = true;
            reply = building;
            return;
        }
        if (type == incr) {
            // The deletion asked for the first piece.
            building.pieces = true;
            incoming = true;
            XFlush(display);
            return;
        }
        building.type = NameOf(display, type);
        building.bytes = bytes;
        building.atoms = atoms;
        reply = building;
    }

    // Each read deletes the property and so calls for the next piece: "abcd", "ef" and an empty
    // piece give "abcdef". Only the empty one publishes the reply.
    void TakePiece()
    {
        Atom type = None;
        int format = 0;
        std::string bytes;
        std::vector<std::string> atoms;
        if (!ReadProperty(type, format, bytes, atoms))
            return;
        XFlush(display);
        building.type = NameOf(display, type);
        building.format = format;
        if (!bytes.empty()) {
            building.bytes += bytes;
            return;
        }
        incoming = false;
        reply = building;
    }
};

Peer::Peer() : state_(new State)
{
    State& s = *state_;
    s.display = XOpenDisplay(nullptr);
    if (s.display == nullptr)
        return;
    s.clipboard = s.Intern("CLIPBOARD");
    s.targets = s.Intern("TARGETS");
    s.incr = s.Intern("INCR");
    s.property = s.Intern("PEER_SELECTION");
    XSetWindowAttributes attributes{};
    // Without this mask the window would get no PropertyNotify and TakePiece would never run.
    attributes.event_mask = PropertyChangeMask;
    s.window = XCreateWindow(s.display, DefaultRootWindow(s.display), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent,
                             CWEventMask, &attributes);
    XSync(s.display, False);
    // Started last: until here no other thread uses the display, so the constructor needs no lock.
    s.thread = std::thread([&s] { s.Run(); });
}

Peer::~Peer()
{
    if (state_->display != nullptr) {
        // The thread must have ended before its connection is closed. With no display there was no
        // thread to join.
        state_->stop.store(true);
        state_->thread.join();
        XCloseDisplay(state_->display);
    }
    delete state_;
}

bool Peer::IsOpen() const
{
    return state_->display != nullptr;
}

void Peer::Own(std::vector<Offer> offers, bool answers)
{
    State& s = *state_;
    const std::lock_guard<std::mutex> lock(s.mutex);
    // The offers are in place before the ownership request, and the lock keeps Run from answering
    // in between. Transfers still under way are dropped, so their requestors get no more pieces.
    s.offers = std::move(offers);
    s.answers = answers;
    s.requests = 0;
    s.unanswered.clear();
    s.transfers.clear();
    XSetSelectionOwner(s.display, s.clipboard, s.window, CurrentTime);
    XSync(s.display, False);
}

void Peer::AnswerLate()
{
    State& s = *state_;
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.answers = true;
    for (const XSelectionRequestEvent& request : s.unanswered)
        s.Answer(request);
    s.unanswered.clear();
    XSync(s.display, False);
}

void Peer::Disown()
{
    State& s = *state_;
    const std::lock_guard<std::mutex> lock(s.mutex);
    XSetSelectionOwner(s.display, s.clipboard, None, CurrentTime);
    XSync(s.display, False);
}

bool Peer::Owns()
{
    State& s = *state_;
    const std::lock_guard<std::mutex> lock(s.mutex);
    return XGetSelectionOwner(s.display, s.clipboard) == s.window;
}

bool Peer::AnyoneOwns()
{
    State& s = *state_;
    const std::lock_guard<std::mutex> lock(s.mutex);
    return XGetSelectionOwner(s.display, s.clipboard) != None;
}

size_t Peer::Requests()
{
    State& s = *state_;
    const std::lock_guard<std::mutex> lock(s.mutex);
    // Unanswered requests and those for TARGETS count too; Own sets the count back to 0.
    return s.requests;
}

void Peer::Request(const std::string& target)
{
    State& s = *state_;
    const std::lock_guard<std::mutex> lock(s.mutex);
    // Forgets the previous request: an unread reply is lost, and late pieces no longer count
    // because `incoming` is false.
    s.reply.reset();
    s.building = Reply();
    s.incoming = false;
    XDeleteProperty(s.display, s.window, s.property);
    XConvertSelection(s.display, s.clipboard, s.Intern(target), s.property, s.window, CurrentTime);
    XFlush(s.display);
}

std::optional<Reply> Peer::TakeReply()
{
    State& s = *state_;
    const std::lock_guard<std::mutex> lock(s.mutex);
    std::optional<Reply> taken = std::move(s.reply);
    // A moved-from optional still counts as engaged, so it is reset; a second call then returns
    // nothing.
    s.reply.reset();
    return taken;
}

}  // namespace X11SelectionPeer
