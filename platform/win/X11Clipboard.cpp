/*
 * Carries the clipboard between this process's store and the X11 selection, in both directions.
 * Outward, the selection is claimed, and each request is answered from the store's content at that
 * moment, with large values sent in pieces as the requestor deletes the previous one. Inward, a
 * read asks the owner for text and waits, while the event handlers fill the shared fetch_, on
 * whichever thread the answer is taken. State is guarded by the display's recursive mutex, which a
 * waiting read releases between looks. The selection is held only while events are being pumped;
 * otherwise the claim is parked until they are again.
 */
#include "platform/win/X11Clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/win/DibPng.h"
#include "platform/win/Utf8.h"

namespace Win {

namespace {

using Clock = std::chrono::steady_clock;

// Requests of another program's selection in flight at once, each with a property of its own.
constexpr size_t kProperties = 4;
// Transfers in pieces at once; a requestor that never takes its pieces gives way to newer ones.
constexpr size_t kMostTransfers = 8;
// The largest piece, below any server's request size.
constexpr size_t kLargestPiece = size_t{1} << 18;
// How often a wait looks whether another thread took the answer meanwhile.
constexpr int kLookMs = 10;

// count is in items of `format` bits, not in bytes, and Xlib stores 32-bit items as longs. The
// buffer comes from Xlib and goes back through XFree.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    std::unique_ptr<unsigned char, int (*)(void*)> data{nullptr, XFree};
};

// The whole of a property in at most `bytes` bytes, deleted as it is read (a value too large is
// deleted and refused, never taken cut). Under the display's lock.
std::optional<Property> TakeProperty(Display* display, ::Window window, Atom name, size_t bytes)
{
    Property property;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is in units of four bytes and rounds up: a limit of 10 asks for 3 units, so 12
    // bytes may come back with nothing left over. Callers therefore check count against their
    // limit again.
    const long longs = static_cast<long>(bytes / 4 + 1);
    if (XGetWindowProperty(display, window, name, 0, longs, True, AnyPropertyType, &property.type, &property.format,
                           &property.count, &after, &data) != Success)
        return std::nullopt;
    property.data.reset(data);
    if (after != 0) {
        // The server deletes on reading only when the whole value was read, so a value that is too
        // large has to be deleted here.
        XDeleteProperty(display, window, name);
        return std::nullopt;
    }
    // The read succeeds for a property that does not exist too; the type None shows it.
    if (property.type == None)
        return std::nullopt;
    return property;
}

// The property's bytes, for 8-bit data.
std::string_view BytesOf(const Property& property)
{
    // The view borrows the buffer and is valid only as long as the property lives.
    return property.format == 8 && property.data != nullptr
               ? std::string_view(reinterpret_cast<const char*>(property.data.get()), property.count)
               : std::string_view();
}

// Some programs end their text with its C terminator.
std::string_view UpToNul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

std::u16string UpToNul(std::u16string text)
{
    // Without a terminator find gives npos, the largest size, and min then keeps the whole text.
    text.resize(std::min(text.size(), text.find(u'\0')));
    return text;
}

// The store's text: Unicode text, else the 8-bit text, which holds UTF-8 here.
std::optional<std::u16string> StoreText()
{
    std::vector<uint8_t> block;
    if (PeekClipboardData(CF_UNICODETEXT, block)) {
        // The division drops an odd last byte: a block of 7 bytes gives 3 units.
        std::u16string text(block.size() / sizeof(char16_t), u'\0');
        std::memcpy(text.data(), block.data(), text.size() * sizeof(char16_t));
        return UpToNul(std::move(text));
    }
    if (PeekClipboardData(CF_TEXT, block))
        return Utf16FromUtf8(UpToNul(std::string_view(reinterpret_cast<const char*>(block.data()), block.size())));
    return std::nullopt;
}

// One byte for each character: U+00E9 becomes 0xE9, U+20AC becomes a question mark, and a
// surrogate pair becomes one question mark, not two.
std::string Latin1Of(const std::u16string& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A pair of surrogates is one character, which Latin-1 has not either.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            ++i;
        bytes.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
    }
    return bytes;
}

}  // namespace

X11Clipboard::X11Clipboard(Display* display, std::recursive_mutex& mutex) : display_(display), mutex_(mutex)
{
    const auto atom = [&](const char* name) { return XInternAtom(display_, name, False); };
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    utf8String_ = atom("UTF8_STRING");
    text_ = atom("TEXT");
    png_ = atom("image/png");
    incr_ = atom("INCR");
    for (size_t i = 0; i < kProperties; ++i)
        properties_.push_back(atom(("QX_CLIPBOARD_" + std::to_string(i)).c_str()));
    // The request's own header and the property's name, type and length go with each piece.
    const auto requestBytes = static_cast<size_t>(XMaxRequestSize(display_)) * 4;
    // The server states its limit in units of four bytes. At 65535 units that is 262140 bytes,
    // less 1024 gives 261116, which is below kLargestPiece and so becomes the size used.
    largestPiece_ = std::min(kLargestPiece, requestBytes > 1024 ? requestBytes - 1024 : size_t{1024});
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    // This window is not mapped; it exists to own the selection and to receive answers.
    // PropertyChangeMask is what reports the pieces of an incoming transfer.
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                            CWEventMask, &attributes);
    XFlush(display_);
    // Registered last, when the atoms and the window are ready for use.
    SetDesktopClipboard(this);
}

X11Clipboard::~X11Clipboard()
{
    ForgetDesktopClipboard(this);
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Each round removes at least the front transfer, along with others to the same window, so the
    // loop ends.
    while (!transfers_.empty())
        EndTransfers(transfers_.front().requestor);
    // The selection goes with its window.
    XDestroyWindow(display_, window_);
    XFlush(display_);
}

// A round trip that asks the server itself, whereas owning_ is this side's note and may be out of
// date until a SelectionClear is handled. Callers hold mutex_.
bool X11Clipboard::Owns()
{
    return XGetSelectionOwner(display_, clipboard_) == window_;
}

void X11Clipboard::Claim()
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!pumped_) {
        // Nothing would take the requests: it is offered when a window is made.
        parked_ = true;
        return;
    }
    parked_ = false;
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    // Setting the owner reports no result, so the server is asked who holds the selection now.
    owning_ = Owns();
    XFlush(display_);
}

// Follows whether events are being taken. An owner that no longer takes events would leave other
// programs waiting for their answers, so the selection is given up and its claim remembered in
// parked_.
void X11Clipboard::SetPumped(bool pumped)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (pumped == pumped_)
        return;
    pumped_ = pumped;
    if (!pumped) {
        if (owning_ && Owns()) {
            parked_ = true;
            XSetSelectionOwner(display_, clipboard_, None, CurrentTime);
        }
        owning_ = false;
    } else if (parked_) {
        // The parked claim is used up either way; the selection is taken back only if no other
        // program has claimed it in the meantime.
        parked_ = false;
        if (XGetSelectionOwner(display_, clipboard_) == None) {
            XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
            owning_ = Owns();
        }
    }
    XFlush(display_);
}

DesktopClipboard::Contents X11Clipboard::Read()
{
    std::unique_lock<std::recursive_mutex> lock(mutex_);
    const ::Window owner = XGetSelectionOwner(display_, clipboard_);
    if (owner == window_)
        return Contents{Holder::kThisProcess, std::nullopt};
    // While the claim is parked the server knows no owner, yet the content is still this
    // process's.
    if (owner == None)
        return Contents{parked_ ? Holder::kThisProcess : Holder::kNobody, std::nullopt};
    // Another program holds the selection, so both a parked claim and the note of owning it are
    // void.
    parked_ = false;
    owning_ = false;
    const Contents none{Holder::kAnotherProgram, std::nullopt};
    // Reads are one at a time: another thread's read in flight gets its answers alone.
    if (fetch_)
        return none;
    // An owner that still owes an answer is not asked again, which spares each further read the
    // full wait. Answered removes the entry when the late reply comes.
    for (const Unanswered& late : unanswered_) {
        if (late.owner == owner)
            return none;
    }
    // UTF-8 is tried first as it loses nothing. A refusal leads on to STRING, but after a timeout
    // the second try would most likely just wait again.
    for (const Atom target : {utf8String_, static_cast<Atom>(XA_STRING)}) {
        bool unanswered = false;
        std::optional<std::u16string> text = FetchText(lock, owner, target, unanswered);
        if (text)
            return Contents{Holder::kAnotherProgram, std::move(text)};
        if (unanswered)
            break;
    }
    return none;
}

// The lock must be held on entry and is held again on return; it is released only around poll.
// `unanswered` is set when no property is free or the owner took too long, and stays false for a
// refusal.
std::optional<std::u16string> X11Clipboard::FetchText(std::unique_lock<std::recursive_mutex>& lock, ::Window owner,
                                                      Atom target, bool& unanswered)
{
    Atom property = None;
    // A property that a late answer may still be written to is not reused, so old data cannot pass
    // for the answer to a new request.
    for (const Atom free : properties_) {
        if (std::none_of(unanswered_.begin(), unanswered_.end(),
                         [free](const Unanswered& late) { return late.property == free; })) {
            property = free;
            break;
        }
    }
    if (property == None) {
        unanswered = true;
        return std::nullopt;
    }
    // Removes a leftover value, so that what is read later was written for this request.
    XDeleteProperty(display_, window_, property);
    fetch_ = Fetch{property, target, Fetch::State::kWaiting, std::string(), 0};
    XConvertSelection(display_, clipboard_, target, property, window_, CurrentTime);
    XFlush(display_);

    // Two limits apply: `next` moves on with each answer or piece, so a slow but steady transfer
    // may continue, while `end` stays fixed and bounds the whole read.
    const Clock::time_point end = Clock::now() + kReadWait;
    Clock::time_point next = Clock::now() + kAnswerWait;
    size_t answers = 0;
    while (fetch_->state == Fetch::State::kWaiting || fetch_->state == Fetch::State::kPieces) {
        // Only the clipboard's events: the others stay queued, in order, for the backend's poll.
        XEvent event;
        while (fetch_->state != Fetch::State::kDone && fetch_->state != Fetch::State::kRefused &&
               XCheckIfEvent(display_, &event, &X11Clipboard::IsClipboardEvent, reinterpret_cast<XPointer>(this)))
            Handle(event);
        if (fetch_->state == Fetch::State::kDone || fetch_->state == Fetch::State::kRefused)
            break;
        const Clock::time_point now = Clock::now();
        if (fetch_->answers != answers) {
            answers = fetch_->answers;
            next = now + kAnswerWait;
        }
        if (now >= next || now >= end) {
            unanswered = true;
            // The property stays reserved for the late answer, and resetting fetch_ lets another
            // read start.
            unanswered_.push_back(Unanswered{owner, property});
            fetch_.reset();
            return std::nullopt;
        }
        // Another thread's poll may take the answer meanwhile: it hands it to the fetch.
        lock.unlock();
        // The wait is short because another thread may already have read the answer off the
        // connection; the descriptor would then not become readable for it.
        pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
        poll(&descriptor, 1, kLookMs);
        lock.lock();
    }
    // Moved to a local before the reset, since the bytes are viewed and converted below.
    const Fetch fetch = std::move(*fetch_);
    fetch_.reset();
    if (fetch.state != Fetch::State::kDone)
        return std::nullopt;
    const std::string_view bytes = UpToNul(fetch.bytes);
    if (target == utf8String_) {
        // Invalid UTF-8 gives no text but leaves `unanswered` false, so Read goes on to STRING.
        bool valid = true;
        std::u16string text = Utf16FromUtf8(bytes, &valid);
        if (!valid)
            return std::nullopt;
        return text;
    }
    std::u16string text;
    text.reserve(bytes.size());
    // A Latin-1 byte equals its code point. The cast through unsigned char keeps 0xE9 at 0x00E9
    // where a signed char would give 0xFFE9.
    for (const char byte : bytes)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    return text;
}

// Xlib calls this while it searches its queue, when calling back into Xlib is not allowed;
// Concerns only compares fields and lists.
Bool X11Clipboard::IsClipboardEvent(Display*, XEvent* event, XPointer self)
{
    return reinterpret_cast<const X11Clipboard*>(self)->Concerns(*event) ? True : False;
}

bool X11Clipboard::Concerns(const XEvent& event) const
{
    const auto transferTo = [this](::Window window) {
        return std::any_of(transfers_.begin(), transfers_.end(),
                           [window](const Transfer& transfer) { return transfer.requestor == window; });
    };
    switch (event.type) {
    case SelectionRequest:
        return event.xselectionrequest.owner == window_;
    case SelectionClear:
        return event.xselectionclear.window == window_;
    case SelectionNotify:
        return event.xselection.requestor == window_;
    case PropertyNotify:
        return event.xproperty.window == window_ || transferTo(event.xproperty.window);
    case DestroyNotify:
        // The two windows are equal when the report comes from the destroyed window itself and not
        // from its parent.
        return event.xdestroywindow.event == event.xdestroywindow.window && transferTo(event.xdestroywindow.window);
    default:
        return false;
    }
}

// Returns false for an event that is not the clipboard's, so the caller can treat it as its own.
bool X11Clipboard::HandleEvent(const XEvent& event)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!Concerns(event))
        return false;
    Handle(event);
    return true;
}

void X11Clipboard::Handle(const XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        Serve(event.xselectionrequest);
        break;
    case SelectionClear:
        if (event.xselectionclear.selection == clipboard_)
            Lost();
        break;
    case SelectionNotify:
        Answered(event.xselection);
        break;
    case PropertyNotify:
        if (event.xproperty.window == window_) {
            // On the own window only new values of the property being fetched matter, and only
            // once a transfer in pieces has begun; the deletions made here raise events as well.
            if (fetch_ && fetch_->state == Fetch::State::kPieces && event.xproperty.atom == fetch_->property &&
                event.xproperty.state == PropertyNewValue)
                PieceArrived();
        } else if (event.xproperty.state == PropertyDelete) {
            // On a requestor's window a deletion means that it has taken the last piece and wants
            // the next.
            Continue(event.xproperty);
        }
        break;
    case DestroyNotify:
        EndTransfers(event.xdestroywindow.window);
        break;
    default:
        break;
    }
}

void X11Clipboard::Answered(const XSelectionEvent& event)
{
    if (event.selection != clipboard_)
        return;
    // A refusal names no property: it is the read in flight's when the target is its.
    const bool current =
        fetch_ && fetch_->state == Fetch::State::kWaiting &&
        (event.property == fetch_->property || (event.property == None && event.target == fetch_->target));
    if (!current) {
        // An answer that came too late: its owner answers again, its property is free.
        const auto late = std::find_if(unanswered_.begin(), unanswered_.end(),
                                       [&event](const Unanswered& entry) { return entry.property == event.property; });
        if (late != unanswered_.end()) {
            XDeleteProperty(display_, window_, late->property);
            unanswered_.erase(late);
        }
        return;
    }
    // Counts as progress, for which FetchText extends its shorter deadline.
    ++fetch_->answers;
    if (event.property == None) {
        fetch_->state = Fetch::State::kRefused;
        return;
    }
    const std::optional<Property> property = TakeProperty(display_, window_, event.property, kReadLimit);
    if (!property) {
        fetch_->state = Fetch::State::kRefused;
        return;
    }
    if (property->type == incr_) {
        // The size that follows is a lower bound: the pieces are counted as they come.
        const bool fits =
            property->format == 32 && property->count >= 1 &&
            static_cast<unsigned long>(*reinterpret_cast<const long*>(property->data.get())) <= kReadLimit;
        // The deletion (by the read) asks for the first piece.
        fetch_->state = fits ? Fetch::State::kPieces : Fetch::State::kRefused;
        XFlush(display_);
        return;
    }
    // The count is checked again because TakeProperty's limit is rounded up to whole units.
    if (property->type != fetch_->target || property->format != 8 || property->count > kReadLimit) {
        fetch_->state = Fetch::State::kRefused;
        return;
    }
    fetch_->bytes.assign(BytesOf(*property));
    fetch_->state = Fetch::State::kDone;
}

void X11Clipboard::PieceArrived()
{
    ++fetch_->answers;
    // The room shrinks with each piece, so the total cannot pass kReadLimit. At zero room one unit
    // is still read: the empty final piece gets through, while a piece of even one byte is
    // refused.
    const size_t room = kReadLimit - fetch_->bytes.size();
    const std::optional<Property> piece = TakeProperty(display_, window_, fetch_->property, room);
    XFlush(display_);
    if (!piece || piece->type != fetch_->target || piece->format != 8 || piece->count > room) {
        fetch_->state = Fetch::State::kRefused;
        return;
    }
    // An empty piece ends the transfer.
    if (piece->count == 0)
        fetch_->state = Fetch::State::kDone;
    else
        fetch_->bytes.append(BytesOf(*piece));
}

// A reply goes out on every path. Its property stays None for a refusal, without which the
// requestor would wait until it gave up.
void X11Clipboard::Serve(const XSelectionRequestEvent& request)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display_;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // A requestor of the oldest kind names no property: the target's name is the property's.
    const Atom property = request.property != None ? request.property : request.target;
    // The data is written to the property before the event is sent, so the requestor finds it
    // there when the reply arrives.
    if (request.selection == clipboard_ && owning_ && Answer(request.requestor, property, request.target))
        reply.xselection.property = property;
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
}

bool X11Clipboard::Answer(::Window requestor, Atom property, Atom target)
{
    const std::optional<std::u16string> text = StoreText();
    std::vector<uint8_t> dib;
    const bool image = PeekClipboardData(CF_DIB, dib);
    // The list names only what the store can give now: text in three forms, an image as PNG. It
    // begins with TARGETS itself.
    if (target == targets_) {
        std::vector<long> atoms = {static_cast<long>(targets_)};
        if (text) {
            for (const Atom offered : {utf8String_, text_, static_cast<Atom>(XA_STRING)})
                atoms.push_back(static_cast<long>(offered));
        }
        if (image)
            atoms.push_back(static_cast<long>(png_));
        // Format 32 goes as longs, whatever their size.
        XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
        return true;
    }
    // TEXT leaves the encoding to the owner, so the value is marked with its real type,
    // UTF8_STRING, and not with the type requested.
    if (text && (target == utf8String_ || target == text_)) {
        Put(requestor, property, utf8String_, Utf8FromUtf16(*text));
        return true;
    }
    if (text && target == XA_STRING) {
        Put(requestor, property, XA_STRING, Latin1Of(*text));
        return true;
    }
    if (image && target == png_) {
        // The conversion happens on request, so a bitmap that cannot be converted is refused here
        // even though TARGETS listed it.
        std::optional<std::string> png = PngOfPackedDib(dib);
        if (!png)
            return false;
        Put(requestor, property, png_, std::move(*png));
        return true;
    }
    return false;
}

void X11Clipboard::Put(::Window requestor, Atom property, Atom type, std::string bytes)
{
    if (bytes.size() <= largestPiece_) {
        XChangeProperty(display_, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        return;
    }
    // In pieces: the size first, then a piece each time the requestor deleted the last.
    const auto sameRequest = [&](const Transfer& transfer) {
        return transfer.requestor == requestor && transfer.property == property;
    };
    // A repeated request for the same property starts afresh; two transfers to one property would
    // mix their pieces.
    transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(), sameRequest), transfers_.end());
    // New transfers go to the back, so the front is the oldest. Its window keeps its event
    // selection if another transfer to it is still running.
    if (transfers_.size() >= kMostTransfers) {
        const ::Window oldest = transfers_.front().requestor;
        transfers_.pop_front();
        if (std::none_of(transfers_.begin(), transfers_.end(),
                         [oldest](const Transfer& transfer) { return transfer.requestor == oldest; }))
            XSelectInput(display_, oldest, NoEventMask);
    }
    // Selected before the INCR value is written, or the deletion that asks for the first piece
    // could be missed. The structure events tell when the requestor's window is destroyed.
    XSelectInput(display_, requestor, PropertyChangeMask | StructureNotifyMask);
    const long size = static_cast<long>(bytes.size());
    XChangeProperty(display_, requestor, property, incr_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers_.push_back(Transfer{requestor, property, type, std::move(bytes), 0});
}

void X11Clipboard::Continue(const XPropertyEvent& event)
{
    const auto found = std::find_if(transfers_.begin(), transfers_.end(), [&event](const Transfer& transfer) {
        return transfer.requestor == event.window && transfer.property == event.atom;
    });
    if (found == transfers_.end())
        return;
    Transfer& transfer = *found;
    // With a largest piece of 262144, a value of 600000 bytes goes as 262144, 262144 and 75712
    // bytes, and then as an empty piece that marks the end.
    const size_t piece = std::min(largestPiece_, transfer.bytes.size() - transfer.sent);
    XChangeProperty(display_, transfer.requestor, transfer.property, transfer.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer.bytes.data() + transfer.sent),
                    static_cast<int>(piece));
    transfer.sent += piece;
    // The empty piece was the last.
    if (piece == 0) {
        // Copied first, because `transfer` refers to the element that the next line erases.
        const ::Window requestor = transfer.requestor;
        transfers_.erase(found);
        if (std::none_of(transfers_.begin(), transfers_.end(),
                         [requestor](const Transfer& other) { return other.requestor == requestor; }))
            XSelectInput(display_, requestor, NoEventMask);
    }
    XFlush(display_);
}

void X11Clipboard::EndTransfers(::Window requestor)
{
    const size_t before = transfers_.size();
    transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                    [requestor](const Transfer& transfer) { return transfer.requestor == requestor; }),
                     transfers_.end());
    // The event selection is dropped only if the window really had transfers; other windows are
    // left alone.
    if (transfers_.size() != before)
        XSelectInput(display_, requestor, NoEventMask);
}

void X11Clipboard::Lost()
{
    // What this process gave up itself stays its own; a loss reported after it took the
    // selection back is no loss.
    if (!owning_ || parked_ || Owns())
        return;
    // Cleared before the notice, so that later requests are refused by Serve.
    // DesktopClipboardTaken runs with mutex_ held, as both ways into Handle hold it.
    owning_ = false;
    DesktopClipboardTaken();
}

}  // namespace Win
