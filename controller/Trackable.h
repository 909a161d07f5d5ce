#pragma once

#include <memory>

namespace qx_signal_detail {

// Carries no data: only the life of its shared-ownership control block matters. Connections keep
// a weak reference to it, so a connection is live exactly while some strong reference exists.
struct TrackableInternals {};

}  // namespace qx_signal_detail

// The lifetime token of an object. Signal connections made "on behalf of" the object keep only a
// weak reference to the token, so they expire the moment the token is released.
//
// A copy is a different object with a different lifetime, so copying makes a fresh token and
// assignment keeps the target's own token: connections never follow a value around.
class Trackable {
public:
    Trackable();
    Trackable(const Trackable&);
    Trackable& operator=(const Trackable&) { return *this; }
    ~Trackable() = default;

    // [any-thread, its owner's] The strong reference; connections are given weak references made from it.
    const std::shared_ptr<qx_signal_detail::TrackableInternals>& GetTrackableInternals() const { return internals_; }

    // [any-thread, its owner's] Replaces the token with a fresh one: every connection tracked so far expires
    // at once, later connections are tracked by the new token.
    void ResetTracking();

private:
    std::shared_ptr<qx_signal_detail::TrackableInternals> internals_;
};
