#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Clipboard.h"

// The X11 backend's side of the clipboard: the desktop's clipboard is the CLIPBOARD selection,
// held for this process by a window of its own. While it holds it, other programs' requests are
// answered from the store whenever the backend takes its events: TARGETS, the text as
// UTF8_STRING, TEXT (as UTF-8) and STRING (ISO Latin-1), and a bitmap as image/png; data larger
// than one request goes in pieces (INCR). When another program holds it, a read asks it for
// UTF8_STRING, else STRING, and waits a bounded time for the answer (taken in pieces too), which
// is refused whole when larger than kReadLimit or not well-formed.
//
// An owner must answer while it holds the selection: when the backend's last window goes, no one
// takes its events any more, so it gives the selection up until a window is made again (and
// takes it back then, unless another program took it meanwhile).
namespace Win {

class X11Clipboard final : public DesktopClipboard {
public:
    // The backend's connection, and the lock under which every Xlib call of the backend runs.
    X11Clipboard(Display* display, std::recursive_mutex& mutex);
    ~X11Clipboard() override;
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    void Claim() override;
    Contents Read() override;

    // [any-thread] True when the event was the clipboard's: a request, a loss, an answer, a step
    // of a transfer in pieces.
    bool HandleEvent(const XEvent& event);
    // [any-thread] Whether the backend has a window, so that its events are taken.
    void SetPumped(bool pumped);

    // The most bytes another program's text may hold.
    static constexpr size_t kReadLimit = size_t{4} << 20;
    // How long a read waits for another program's next answer, and for all of them.
    static constexpr std::chrono::milliseconds kAnswerWait{1000};
    static constexpr std::chrono::milliseconds kReadWait{3000};

private:
    // A read of another program's selection that waits for its answers.
    struct Fetch {
        enum class State { kWaiting, kPieces, kDone, kRefused };
        Atom property = None;
        Atom target = None;
        State state = State::kWaiting;
        std::string bytes;
        // Counts the answers that came, so that each one restarts the wait for the next.
        size_t answers = 0;
    };
    // A request that went unanswered in time: its owner is not waited for again, and its
    // property is not used again, until the answer comes after all.
    struct Unanswered {
        ::Window owner = None;
        Atom property = None;
    };
    // Data going to a requestor in pieces, each after it deleted the last.
    struct Transfer {
        ::Window requestor = None;
        Atom property = None;
        Atom type = None;
        std::string bytes;
        size_t sent = 0;
    };

    static Bool IsClipboardEvent(Display* display, XEvent* event, XPointer self);
    bool Concerns(const XEvent& event) const;
    void Handle(const XEvent& event);
    void Answered(const XSelectionEvent& event);
    void PieceArrived();
    void Serve(const XSelectionRequestEvent& request);
    bool Answer(::Window requestor, Atom property, Atom target);
    void Put(::Window requestor, Atom property, Atom type, std::string bytes);
    void Continue(const XPropertyEvent& event);
    void EndTransfers(::Window requestor);
    void Lost();
    bool Owns();
    std::optional<std::u16string> FetchText(std::unique_lock<std::recursive_mutex>& lock, ::Window owner, Atom target,
                                            bool& unanswered);

    Display* display_;
    std::recursive_mutex& mutex_;
    ::Window window_ = None;
    Atom clipboard_;
    Atom targets_;
    Atom utf8String_;
    Atom text_;
    Atom png_;
    Atom incr_;
    std::vector<Atom> properties_;
    size_t largestPiece_ = 0;
    bool owning_ = false;
    bool pumped_ = false;
    // Given up for want of a window while this process held it.
    bool parked_ = false;
    std::optional<Fetch> fetch_;
    std::vector<Unanswered> unanswered_;
    std::deque<Transfer> transfers_;
};

}  // namespace Win
