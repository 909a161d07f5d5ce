#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/ui/platform/X11Client.h"

namespace X11Client {

// Every error that the X server sends to any of its clients, as its RECORD extension reports it:
// a test sees the errors of connections it cannot reach (a loaded library's, the library's
// overlay's), even those that their own client never reads.
class ServerErrors {
public:
    // Starts recording on two connections of its own.
    ServerErrors();
    ~ServerErrors();
    ServerErrors(const ServerErrors&) = delete;
    ServerErrors& operator=(const ServerErrors&) = delete;

    // False when the server has no RECORD extension (or the recording could not start).
    bool Recording() const;
    // How many errors about any of the windows the server has sent so far, up to a request of
    // its own that it makes fail now: every request the server handled before that one is
    // counted. -1 when not recording, or when that error was not reported within 10 s.
    int About(const std::vector<WindowId>& windows);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace X11Client
