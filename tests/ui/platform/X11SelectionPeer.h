#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Another program on the X server that uses the CLIPBOARD selection, as a text editor does: it
// takes the clipboard and answers requests for it, or asks its owner for a type. It runs on a
// thread of its own, so that it answers while the test's thread waits inside a read of the
// stand-in. Kept apart from the tests, whose headers Xlib's macros would break.
namespace X11SelectionPeer {

// What the peer answers for one target.
struct Offer {
    Offer(std::string target_, std::string bytes_, std::string type_ = std::string(), int format_ = 8,
          size_t piece_ = 0, long announced_ = -1)
        : target(std::move(target_)), bytes(std::move(bytes_)), type(std::move(type_)), format(format_), piece(piece_),
          announced(announced_)
    {
    }
    std::string target;
    std::string bytes;
    // The property's type; the target's name when empty.
    std::string type;
    int format = 8;
    // In pieces (INCR) of this many bytes when not 0.
    size_t piece = 0;
    // The size an answer in pieces announces; the bytes' size when negative.
    long announced = -1;
};

// What a request brought back.
struct Reply {
    // The owner answered with no property.
    bool refused = false;
    std::string type;
    int format = 0;
    std::string bytes;
    // The names of the atoms of an ATOM answer.
    std::vector<std::string> atoms;
    // It came in pieces.
    bool pieces = false;
};

class Peer {
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool IsOpen() const;
    // Takes the clipboard with these answers (TARGETS lists their targets); one that does not
    // answer takes requests and leaves them unanswered until AnswerLate.
    void Own(std::vector<Offer> offers, bool answers = true);
    // Answers the requests it left unanswered, from its offers.
    void AnswerLate();
    // Gives the clipboard up (nobody holds it then).
    void Disown();
    // Whether it holds the clipboard, as the server says.
    bool Owns();
    // Whether the clipboard has an owner at all, as the server says.
    bool AnyoneOwns();
    // The requests it was sent while it held the clipboard.
    size_t Requests();
    // Asks the clipboard's owner for the target; the reply comes to TakeReply.
    void Request(const std::string& target);
    // The reply once it came whole; none before.
    std::optional<Reply> TakeReply();

private:
    struct State;
    State* state_;
};

}  // namespace X11SelectionPeer
