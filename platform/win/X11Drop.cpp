/*
 * Turns XDND client messages into calls on the window's registered IDropTarget and sends its
 * answers back to the source. HandleEvent picks out the XDND events and either dispatches them or
 * queues them until RunWaiting is called on the window's thread. Enter starts a fresh drag_, and
 * the first position or drop begins fetching the wanted types one at a time. When the last is in,
 * Ready builds the data object and replays what waited through Move and Finish. End releases the
 * drag's references and resets it. mutex_ covers the Xlib calls and waitingMutex_ the queue, while
 * drag_ relies on the thread hand-over.
 */
#include "platform/win/X11Drop.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/system/Clipboard.h"
#include "platform/win/DroppedData.h"
#include "platform/win/Utf8.h"

namespace Win {

namespace {

constexpr long kVersion = 5;
// Sources older than this send no time stamps and no actions.
constexpr long kOldestVersion = 3;
// More types than any source offers; a longer list is no list.
constexpr long kMostTypes = 1024;

// A property's value as one read gave it, freed with the read.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    // XFree returns int, hence the deleter's signature.
    std::unique_ptr<unsigned char, int (*)(void*)> data{nullptr, XFree};
};

// The whole of a property in at most `longs` 32-bit units, or nothing: a value that does not fit
// is refused whole rather than taken cut, and when the read was to delete it, it goes all the
// same. The caller holds the display's lock.
std::optional<Property> ReadWholeProperty(Display* display, ::Window window, Atom name, long longs, bool remove,
                                          Atom type)
{
    Property property;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units whatever the property's format. The server deletes the
    // property only when the read reached its end, and a type other than the one asked for returns
    // no data but a non-zero remainder.
    if (XGetWindowProperty(display, window, name, 0, longs, remove ? True : False, type, &property.type,
                           &property.format, &property.count, &after, &data) != Success)
        return std::nullopt;
    // Owned from here on, so that the early returns below free it too.
    property.data.reset(data);
    if (after != 0) {
        // X keeps a property that was not read to its end.
        if (remove)
            XDeleteProperty(display, window, name);
        return std::nullopt;
    }
    // A property that does not exist gives null data. An empty one does not, because Xlib
    // allocates one extra byte even then.
    if (data == nullptr)
        return std::nullopt;
    return property;
}

}  // namespace

X11DropTarget::X11DropTarget(Display* display, std::recursive_mutex& mutex) : display_(display), mutex_(mutex)
{
    // False makes the server create an atom it does not know yet, so the comparisons below have
    // real values to work with.
    const auto atom = [&](const char* name) { return XInternAtom(display_, name, False); };
    aware_ = atom("XdndAware");
    enter_ = atom("XdndEnter");
    position_ = atom("XdndPosition");
    status_ = atom("XdndStatus");
    leave_ = atom("XdndLeave");
    drop_ = atom("XdndDrop");
    finished_ = atom("XdndFinished");
    selection_ = atom("XdndSelection");
    typeList_ = atom("XdndTypeList");
    copy_ = atom("XdndActionCopy");
    move_ = atom("XdndActionMove");
    link_ = atom("XdndActionLink");
    uriList_ = atom("text/uri-list");
    utf8Plain_ = atom("text/plain;charset=utf-8");
    utf8String_ = atom("UTF8_STRING");
    property_ = atom("QX_XDND_DATA");
    incr_ = atom("INCR");
}

X11DropTarget::~X11DropTarget()
{
    End();
}

void X11DropTarget::Advertise(::Window x, bool accepting)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (accepting) {
        // Xlib reads format 32 data as an array of longs. An Atom has that width, where a 32-bit
        // integer would be too short on 64-bit systems.
        const Atom version = kVersion;
        XChangeProperty(display_, x, aware_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
    } else {
        XDeleteProperty(display_, x, aware_);
    }
    XFlush(display_);
}

bool X11DropTarget::IsXdnd(const XEvent& event) const
{
    // Answers for other selections, such as the clipboard's, are left to their own handlers.
    if (event.type == SelectionNotify)
        return event.xselection.selection == selection_;
    if (event.type != ClientMessage || event.xclient.format != 32)
        return false;
    const Atom type = event.xclient.message_type;
    return type == enter_ || type == position_ || type == leave_ || type == drop_;
}

bool X11DropTarget::OnItsThread(HWND window, const XEvent& event)
{
    if (GetWindowThreadProcessId(window) == GetCurrentThreadId())
        return true;
    // The event is copied, since the caller's may be gone by the time the other thread runs.
    // Appending keeps the events of one window in their order.
    const std::lock_guard<std::mutex> held(waitingMutex_);
    waiting_.push_back(Waiting{window, event});
    return false;
}

bool X11DropTarget::HandleEvent(HWND window, const XEvent& event)
{
    if (!IsXdnd(event))
        return false;
    if (OnItsThread(window, event))
        Dispatch(window, event);
    return true;
}

void X11DropTarget::RunWaiting()
{
    // The events are taken out under the lock and dispatched after it is released. A drop target
    // runs foreign code that may come back into HandleEvent, and waitingMutex_ is not recursive.
    std::vector<Waiting> mine;
    {
        const std::lock_guard<std::mutex> held(waitingMutex_);
        const uint32_t thread = GetCurrentThreadId();
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            // A window that went meanwhile has no thread: its events go.
            const uint32_t owner = GetWindowThreadProcessId(it->window);
            if (owner == thread || owner == 0) {
                if (owner != 0)
                    mine.push_back(*it);
                it = waiting_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Waiting& waiting : mine)
        Dispatch(waiting.window, waiting.event);
}

void X11DropTarget::Dispatch(HWND window, const XEvent& whole)
{
    if (whole.type == SelectionNotify) {
        const XSelectionEvent& event = whole.xselection;
        // An answer counts only while a fetch is under way and only for the type now awaited, so
        // one that arrives after the drag ended is dropped.
        if (drag_.fetching && drag_.window == window && drag_.next < drag_.wanted.size() &&
            event.target == drag_.wanted[drag_.next])
            Fetched(event);
        return;
    }
    const XClientMessageEvent& event = whole.xclient;
    const Atom type = event.message_type;
    if (type == enter_) {
        Enter(window, event);
        return;
    }
    // A message of another drag (a source that went and came back), or of none.
    if (drag_.window != window || drag_.source != static_cast<::Window>(event.data.l[0]))
        return;
    if (type == position_)
        Position(event);
    else if (type == leave_)
        Leave();
    else
        Drop(event);
}

void X11DropTarget::Fetched(const XSelectionEvent& event)
{
    std::string bytes;
    // No property means that the source refused the conversion. The type's slot then stays empty
    // and the fetch goes on with the next one.
    if (event.property != None) {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        // A transfer in pieces (INCR) is not taken.
        const long longs = static_cast<long>((readLimit_ + 3) / 4);
        // The limit is rounded up to whole units: 10 bytes give 3 units, which would let 12 bytes
        // through, so the count is checked against the limit again below. Reading with removal
        // frees the property for the next conversion.
        const std::optional<Property> property =
            ReadWholeProperty(display_, drag_.x, event.property, longs, true, AnyPropertyType);
        if (property && property->type != incr_ && property->format == 8 && property->count <= readLimit_)
            bytes.assign(reinterpret_cast<const char*>(property->data.get()), property->count);
    }
    drag_.fetched[drag_.next] = std::move(bytes);
    ++drag_.next;
    FetchNext();
}

size_t X11DropTarget::SetReadLimit(size_t bytes)
{
    return std::exchange(readLimit_, bytes);
}

void X11DropTarget::WindowDestroyed(HWND window)
{
    if (drag_.window == window) {
        // The target hears nothing more: its window is gone.
        drag_.entered = false;
        End();
    }
}

std::vector<Atom> X11DropTarget::OfferedTypes(const XClientMessageEvent& event)
{
    std::vector<Atom> types;
    // Bit 0 says that the source has more types than the three slots of the message hold, and that
    // the full list is in a property on its window.
    if ((event.data.l[1] & 1) == 0) {
        for (int i = 2; i < 5; ++i) {
            if (event.data.l[i] != None)
                types.push_back(static_cast<Atom>(event.data.l[i]));
        }
        return types;
    }
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The list is the source's own property, so it is read without being deleted.
    const std::optional<Property> property =
        ReadWholeProperty(display_, static_cast<::Window>(event.data.l[0]), typeList_, kMostTypes, false, XA_ATOM);
    if (property && property->type == XA_ATOM && property->format == 32) {
        // Format 32 comes as longs, whatever their size.
        const auto* atoms = reinterpret_cast<const long*>(property->data.get());
        types.assign(atoms, atoms + property->count);
    }
    return types;
}

void X11DropTarget::Enter(HWND window, const XClientMessageEvent& event)
{
    // Ends a drag whose leave never came. As this precedes the checks below, a refused enter
    // leaves no drag behind, and the messages that follow it are ignored.
    Leave();
    // The version is the top byte: 0x05000001 gives 5, with bit 0 still marking a long type list.
    const long version = event.data.l[1] >> 24 & 0xFF;
    if (version < kOldestVersion)
        return;
    const Util::COM_ptr<IDropTarget> target = RegisteredDropTarget(window);
    if (!target)
        return;
    drag_.window = window;
    drag_.x = event.window;
    drag_.source = static_cast<::Window>(event.data.l[0]);
    drag_.version = std::min(version, kVersion);
    // The drag keeps a reference of its own, which End releases.
    drag_.target = Util::COM_ptr<IDropTarget>(target).Detach();
    const std::vector<Atom> offered = OfferedTypes(event);
    const auto offers = [&](Atom type) { return std::find(offered.begin(), offered.end(), type) != offered.end(); };
    if (offers(uriList_))
        drag_.wanted.push_back(uriList_);
    // One text type is enough, so UTF8_STRING is asked for only when the MIME type is missing.
    if (offers(utf8Plain_))
        drag_.wanted.push_back(utf8Plain_);
    else if (offers(utf8String_))
        drag_.wanted.push_back(utf8String_);
    drag_.fetched.assign(drag_.wanted.size(), std::string());
}

void X11DropTarget::Position(const XClientMessageEvent& event)
{
    const long packed = event.data.l[2];
    // The root coordinates share one value, x in the high half: 0x00640032 is x 100, y 50.
    drag_.point = POINT{static_cast<int32_t>(packed >> 16 & 0xFFFF), static_cast<int32_t>(packed & 0xFFFF)};
    drag_.time = static_cast<Time>(event.data.l[3]);
    drag_.action = static_cast<Atom>(event.data.l[4]);
    if (drag_.ready) {
        Move();
        return;
    }
    // The status waits for the data: the target decides from what the drag holds.
    drag_.positionWaits = true;
    AwaitData();
}

void X11DropTarget::Leave()
{
    if (drag_.entered && drag_.target != nullptr)
        drag_.target->DragLeave();
    End();
}

void X11DropTarget::Drop(const XClientMessageEvent& event)
{
    drag_.time = static_cast<Time>(event.data.l[2]);
    if (drag_.ready) {
        Finish();
        return;
    }
    drag_.dropWaits = true;
    AwaitData();
}

void X11DropTarget::AwaitData()
{
    // A position followed by a drop must not start the fetch twice.
    if (!drag_.fetching) {
        drag_.fetching = true;
        FetchNext();
    }
}

void X11DropTarget::FetchNext()
{
    // Each conversion writes to the same property, so the next is requested only after the last
    // was read. With no wanted types this goes straight to Ready, within the call that started the
    // fetch.
    if (drag_.next < drag_.wanted.size()) {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        XConvertSelection(display_, selection_, drag_.wanted[drag_.next], property_, drag_.x, drag_.time);
        XFlush(display_);
        return;
    }
    drag_.fetching = false;
    Ready();
}

void X11DropTarget::Ready()
{
    std::vector<std::pair<CLIPFORMAT, HGLOBAL>> blocks;
    for (size_t i = 0; i < drag_.wanted.size(); ++i) {
        const std::string& bytes = drag_.fetched[i];
        if (drag_.wanted[i] == uriList_) {
            if (const auto paths = FilePathsOfUriList(bytes))
                blocks.emplace_back(CF_HDROP, MakeDropFilesBlock(*paths));
        } else if (!bytes.empty()) {
            // Some sources end the text with its C terminator.
            const std::string_view text(bytes.data(),
                                        bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
            blocks.emplace_back(static_cast<CLIPFORMAT>(CF_UNICODETEXT), MakeUnicodeTextBlock(Utf16FromUtf8(text)));
        }
    }
    // The object is made even when no block came of the data, so the target still hears of the
    // drag and can refuse it.
    drag_.data = MakeDroppedDataObject(std::move(blocks));
    drag_.ready = true;
    // A waiting drop needs the move as well: the target must have had its DragEnter, and Finish
    // goes by the acceptance that Move records. Finish comes last because it resets the drag.
    if (drag_.positionWaits || drag_.dropWaits)
        Move();
    if (drag_.dropWaits)
        Finish();
}

DWORD X11DropTarget::AllowedEffects() const
{
    // Copy is allowed beside the requested action, and any action other than move or link counts
    // as copy.
    if (drag_.action == move_)
        return DROPEFFECT_MOVE | DROPEFFECT_COPY;
    if (drag_.action == link_)
        return DROPEFFECT_LINK | DROPEFFECT_COPY;
    return DROPEFFECT_COPY;
}

Atom X11DropTarget::ActionOf(DWORD effect) const
{
    // Effects that were not offered are masked out, then the source's requested action is
    // preferred. With a move requested, move and copy together give move and copy alone gives
    // copy. With a copy requested, a target that answers move gets None, a refusal.
    const DWORD allowed = AllowedEffects();
    if ((effect & allowed & DROPEFFECT_MOVE) != 0 && drag_.action == move_)
        return move_;
    if ((effect & allowed & DROPEFFECT_LINK) != 0 && drag_.action == link_)
        return link_;
    if ((effect & allowed & DROPEFFECT_COPY) != 0)
        return copy_;
    if ((effect & allowed & DROPEFFECT_MOVE) != 0)
        return move_;
    return None;
}

void X11DropTarget::Move()
{
    drag_.positionWaits = false;
    // The target receives the allowed effects and overwrites them with its choice.
    DWORD effect = AllowedEffects();
    const DWORD keys = MK_LBUTTON;
    HRESULT result = E_FAIL;
    if (!drag_.entered) {
        drag_.entered = true;
        result = drag_.target->DragEnter(drag_.data, keys, drag_.point, &effect);
    } else {
        result = drag_.target->DragOver(keys, drag_.point, &effect);
    }
    const Atom action = FAILED(result) ? None : ActionOf(effect);
    // Kept for Finish. The status below carries 3 on acceptance and 2 on refusal: bit 0 accepts,
    // bit 1 asks for further positions.
    drag_.accepted = action != None;
    // No rectangle to stay quiet in: every move is worth a position.
    Send(status_, (action != None ? 1 : 0) | 2, 0, 0, static_cast<long>(action));
}

void X11DropTarget::Finish()
{
    DWORD effect = AllowedEffects();
    Atom action = None;
    if (drag_.entered) {
        drag_.entered = false;
        // A target that refused the last move hears a leave instead of the drop.
        if (!drag_.accepted)
            drag_.target->DragLeave();
        else if (SUCCEEDED(drag_.target->Drop(drag_.data, MK_LBUTTON, drag_.point, &effect)))
            action = ActionOf(effect);
    }
    // The success flag and the performed action came with version 5, so older sources get zeros.
    if (drag_.version >= 5)
        Send(finished_, action != None ? 1 : 0, static_cast<long>(action), 0, 0);
    else
        Send(finished_, 0, 0, 0, 0);
    // Only after the reply, because Send takes both window ids from the drag.
    End();
}

void X11DropTarget::Send(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = drag_.source;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(drag_.x);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    // With an empty event mask the message goes to the client that created the source window.
    XSendEvent(display_, drag_.source, False, NoEventMask, &event);
    XFlush(display_);
}

void X11DropTarget::End()
{
    if (drag_.data != nullptr)
        drag_.data->Release();
    if (drag_.target != nullptr)
        drag_.target->Release();
    // The null pointers of a fresh Drag let End run again without a second release, as when the
    // destructor follows a finished drop.
    drag_ = Drag{};
}

}  // namespace Win
