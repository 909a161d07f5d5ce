#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace DSP {

// Fades a multichannel signal out, applies a change while the output is silent, holds and fades
// back in, so that a change that would click (a new filter type, a new block size) is heard as a
// short dip. Until the first Process, and again after Reset, a trigger applies the change at once:
// with no audio running there is nothing to fade.
//
// [processing-thread] Every operation; the switch callback runs on the caller's thread.
class FadeSwitcher {
public:
    using SwitchCallback = std::function<void(FadeSwitcher&)>;
    // Channel pointers of `count` samples of the signal to fade to and to hold instead of silence.
    using AlternateSource = std::function<float* const*(FadeSwitcher&, unsigned offset, unsigned count)>;

    enum State : unsigned { kIdle = 0, kFadingOut = 1, kHolding = 2, kFadingIn = 3 };

    // Lengths in samples; idle and disabled.
    static std::unique_ptr<FadeSwitcher> Create(unsigned channels, unsigned fadeOutLength, unsigned holdLength,
                                                unsigned fadeInLength);

    void SetSwitchCallback(SwitchCallback callback) { switchCallback_ = std::move(callback); }
    void SetAlternateSource(AlternateSource source) { alternateSource_ = std::move(source); }
    void Trigger();
    // [processing-thread] In place.
    void Process(unsigned frames, float* const* channels);
    void Reset();
    // Called by the switch callback once the change is in place: the hold counts from the next
    // Process on. Until then the output stays silent, however long the change takes.
    void ReleaseHold();

    unsigned GetState() const { return state_; }
    unsigned GetPosition() const { return position_; }
    bool IsBusy() const { return busy_; }
    bool IsDisabled() const { return disabled_; }
    bool IsPending() const { return pending_; }
    unsigned GetFadeOutLength() const { return fadeOutLength_; }
    unsigned GetHoldLength() const { return holdLength_; }
    unsigned GetFadeInLength() const { return fadeInLength_; }

private:
    FadeSwitcher(unsigned channels, unsigned fadeOutLength, unsigned holdLength, unsigned fadeInLength);

    void Enter(State state);
    void RunSwitch();
    // Samples [offset, offset + count) of the block, towards or away from the alternate source
    // (silence without one).
    void Ramp(float* const* channels, unsigned offset, unsigned count, unsigned length, bool rising);
    void Hold(float* const* channels, unsigned offset, unsigned count);

    unsigned channels_;
    unsigned state_ = kIdle;
    unsigned fadeOutLength_;
    unsigned holdLength_;
    unsigned fadeInLength_;
    unsigned position_ = 0;
    bool busy_ = false;
    bool holdTimed_ = false;
    bool pending_ = false;
    bool pendingTimed_ = false;
    bool disabled_ = true;
    SwitchCallback switchCallback_;
    AlternateSource alternateSource_;
};

// Samples of `milliseconds` at the rate, to the nearest integer (halves away from zero).
unsigned FadeLengthSamples(double milliseconds, double sampleRate);

}  // namespace DSP
