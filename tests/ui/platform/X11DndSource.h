#pragma once

#include <string>
#include <utility>
#include <vector>

// A second X client that plays an XDND source, as a file manager does: it owns XdndSelection,
// sends the drag's client messages to a target window and answers the target's requests for the
// data. Kept apart from the tests, whose headers Xlib's macros would break.
namespace X11DndSource {

using WindowId = unsigned long;

struct Reply {
    bool received = false;
    bool accepted = false;
    // The action's atom name; empty for none.
    std::string action;
};

class Source {
public:
    Source();
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    bool IsOpen() const;
    // The types and their bytes, in the order the drag offers them (more than three go in
    // XdndTypeList).
    void Offer(std::vector<std::pair<std::string, std::string>> data);
    void Enter(WindowId target, long version = 5);
    void Position(WindowId target, int xRoot, int yRoot, const char* action = "XdndActionCopy");
    void Leave(WindowId target);
    void Drop(WindowId target);
    // Takes every event that came: answers the data requests, keeps the replies.
    void Pump();
    // The window's XdndAware version; 0 when it has none.
    long AwareVersion(WindowId target);

    int statuses = 0;
    Reply status;
    Reply finished;
    // The types asked for, in order.
    std::vector<std::string> requested;

private:
    void Send(WindowId target, const char* type, long l1, long l2, long l3, long l4);

    struct State;
    State* state_;
};

}  // namespace X11DndSource
