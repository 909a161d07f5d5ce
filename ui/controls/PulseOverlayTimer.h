#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace UI {

class PulseOverlayTimer;

// A window that blinks in step with the others of its timer. A client leaves every timer it joined
// when it is destroyed, and a timer that goes first tells its clients, so neither side is ever
// left holding a pointer to the other.
class PulseOverlayTimerClient {
public:
    PulseOverlayTimerClient() = default;
    PulseOverlayTimerClient(const PulseOverlayTimerClient&) = delete;
    PulseOverlayTimerClient& operator=(const PulseOverlayTimerClient&) = delete;
    // [ui-thread]
    virtual ~PulseOverlayTimerClient();

    // [ui-thread] The timer's state (0 stopped, 1 to 4 the phase) and overlay alpha.
    virtual void OnPulse(int state, uint8_t alpha) = 0;
    // [ui-thread] The timer is being destroyed; the client is no longer listed there.
    virtual void OnPulseTimerDestroyed(PulseOverlayTimer*) {}

private:
    friend class PulseOverlayTimer;
    std::vector<PulseOverlayTimer*> timers_;
};

// One alpha cycle that several clients share: half a second opaque (phase 1), half a second
// fading out (2), half a second clear (3), half a second fading in (4), driven by the frame's
// window animator. Runs while it has clients; a client that joins in the middle of a cycle shows
// opaque until the next fade-out begins. UI thread only.
class PulseOverlayTimer : public Window {
public:
    static constexpr int kAnimationKey = 3214783;

    enum Phase : int { kStopped = 0, kOpaque = 1, kFadingOut = 2, kClear = 3, kFadingIn = 4 };

    // [ui-thread]
    PulseOverlayTimer(Frame* frame, Window* parent, const String& name);
    // [ui-thread] Stops its animation and tells the clients still listed.
    ~PulseOverlayTimer() override;

    // [ui-thread] A client already listed is left as it is; the first client starts the cycle,
    // in the clear phase when startClear is set.
    void AddClient(PulseOverlayTimerClient* client, bool startClear);
    // [ui-thread] The last client leaving stops the timer.
    void RemoveClient(PulseOverlayTimerClient* client);
    int GetPulseState(const PulseOverlayTimerClient* client) const;
    uint8_t GetOverlayAlpha(const PulseOverlayTimerClient* client) const;

    int GetPhase() const { return phase_; }
    std::size_t GetClientCount() const { return clients_.size(); }

    void OnAnimationValue() override;

private:
    struct Entry {
        PulseOverlayTimerClient* client;
        bool late;
    };

    void SetPhase(int phase);
    void OnPhaseFinished();
    void NotifyClients();
    const Entry* Find(const PulseOverlayTimerClient* client) const;

    std::vector<Entry> clients_;
    int phase_ = kStopped;
    uint8_t alpha_ = 0;
};

}  // namespace UI
