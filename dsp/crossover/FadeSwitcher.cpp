/*
 * Steps a signal through idle, fade-out, hold and fade-in, and calls the switch callback once the
 * fade-out has reached its end. Trigger starts the cycle, Process advances it sample by sample and
 * can cross several states within one block, and ReleaseHold lets the hold start counting.
 * position_ is the sample count within the current state, so a fade continues smoothly over block
 * borders. A trigger during the fade-in waits in pending_ until the machine is idle again.
 */
#include "dsp/crossover/FadeSwitcher.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP {

std::unique_ptr<FadeSwitcher> FadeSwitcher::Create(unsigned channels, unsigned fadeOutLength, unsigned holdLength,
                                                   unsigned fadeInLength)
{
    return std::unique_ptr<FadeSwitcher>(new FadeSwitcher(channels, fadeOutLength, holdLength, fadeInLength));
}

FadeSwitcher::FadeSwitcher(unsigned channels, unsigned fadeOutLength, unsigned holdLength, unsigned fadeInLength)
    : channels_(channels), fadeOutLength_(fadeOutLength), holdLength_(holdLength), fadeInLength_(fadeInLength)
{
}

void FadeSwitcher::Enter(State state)
{
    state_ = state;
    position_ = 0;
    busy_ = true;
}

void FadeSwitcher::RunSwitch()
{
    if (switchCallback_)
        switchCallback_(*this);
}

void FadeSwitcher::Trigger()
{
    if (disabled_) {
        RunSwitch();
        return;
    }
    switch (state_) {
    case kIdle:
        Enter(kFadingOut);
        holdTimed_ = false;
        break;
    case kHolding:
        // A further change during the hold restarts the hold from zero. holdTimed_ is cleared
        // before the callback runs, because the callback may itself call ReleaseHold; clearing it
        // afterwards would lose that release and leave the output held.
        Enter(kHolding);
        holdTimed_ = false;
        RunSwitch();
        break;
    case kFadingIn:
        // The fade-in is allowed to finish, since jumping into a fade-out from a partial gain
        // would click. Several triggers in this state merge into one further cycle.
        pending_ = true;
        break;
    default:
        // The switch comes at the end of the fade anyway.
        break;
    }
}

void FadeSwitcher::ReleaseHold()
{
    if (disabled_)
        return;
    // With a trigger waiting, the release belongs to that later cycle; Process moves it into
    // holdTimed_ when the cycle starts.
    if (pending_)
        pendingTimed_ = true;
    else
        holdTimed_ = true;
}

void FadeSwitcher::Reset()
{
    // The change of an unfinished fade-out has not been applied yet, so it is applied here rather
    // than lost.
    if (state_ == kFadingOut)
        RunSwitch();
    state_ = kIdle;
    position_ = 0;
    busy_ = false;
    pending_ = false;
    pendingTimed_ = false;
    disabled_ = true;
}

// Raised-cosine gain, starting at position_, which the caller advances afterwards. With length 4
// the falling gains are 1, 0.854, 0.5 and 0.146, and the rising ones 0, 0.146, 0.5 and 0.854.
// Callers get here with position_ below length, so length is not zero.
void FadeSwitcher::Ramp(float* const* channels, unsigned offset, unsigned count, unsigned length, bool rising)
{
    float* const* alternate = alternateSource_ ? alternateSource_(*this, offset, count) : nullptr;
    const float scale = std::numbers::pi_v<float> / static_cast<float>(length);
    for (unsigned c = 0; c < channels_; ++c) {
        float* x = channels[c] + offset;
        const float* a = alternate != nullptr ? alternate[c] : nullptr;
        for (unsigned i = 0; i < count; ++i) {
            const float ramp = 0.5f * std::cos(scale * static_cast<float>(position_ + i));
            const float g = rising ? 0.5f - ramp : 0.5f + ramp;
            // With an alternate source this is a crossfade, x * g + a * (1 - g). The alternate's
            // pointers start at the requested offset, so they are indexed from 0.
            x[i] = a != nullptr ? (x[i] - a[i]) * g + a[i] : g * x[i];
        }
    }
}

void FadeSwitcher::Hold(float* const* channels, unsigned offset, unsigned count)
{
    float* const* alternate = alternateSource_ ? alternateSource_(*this, offset, count) : nullptr;
    for (unsigned c = 0; c < channels_; ++c) {
        if (alternate != nullptr)
            std::copy_n(alternate[c], count, channels[c] + offset);
        else
            std::fill_n(channels[c] + offset, count, 0.0f);
    }
}

void FadeSwitcher::Process(unsigned frames, float* const* channels)
{
    // The block's view of the hold; a release during the block takes effect with the next one.
    bool holdTimed = holdTimed_;
    disabled_ = false;
    unsigned done = 0;
    // With lengths 4, 2 and 4 and the hold already released, a block of 8 fades out over samples 0
    // to 3, holds 4 and 5, and rises over 6 and 7, leaving position_ at 2.
    while (done < frames) {
        const unsigned remaining = frames - done;
        switch (state_) {
        case kIdle:
            if (!pending_)
                return;
            pending_ = false;
            Enter(kFadingOut);
            holdTimed_ = pendingTimed_;
            holdTimed = holdTimed_;
            pendingTimed_ = false;
            break;
        case kFadingOut: {
            if (position_ < fadeOutLength_) {
                const unsigned count = std::min(remaining, fadeOutLength_ - position_);
                Ramp(channels, done, count, fadeOutLength_, false);
                position_ += count;
                done += count;
            }
            // Tested in the same pass as the ramp, so the callback runs in the block where the
            // fade ends, even if that block is used up. A fade-out length of 0 comes straight
            // here.
            if (position_ >= fadeOutLength_) {
                Enter(kHolding);
                // A hold the callback releases counts from the next block on.
                RunSwitch();
            }
            break;
        }
        case kHolding:
            if (!holdTimed) {
                // position_ stays put, so time spent waiting for the release does not count
                // towards the hold length.
                Hold(channels, done, remaining);
                return;
            }
            if (position_ >= holdLength_) {
                Enter(kFadingIn);
                break;
            }
            {
                const unsigned count = std::min(remaining, holdLength_ - position_);
                Hold(channels, done, count);
                position_ += count;
                done += count;
            }
            break;
        case kFadingIn:
            // A fade-in that ends exactly with a block is noticed in the next Process; until then
            // busy_ stays set.
            if (position_ >= fadeInLength_) {
                state_ = kIdle;
                position_ = 0;
                busy_ = false;
                break;
            }
            {
                const unsigned count = std::min(remaining, fadeInLength_ - position_);
                Ramp(channels, done, count, fadeInLength_, true);
                position_ += count;
                done += count;
            }
            break;
        default:
            return;
        }
    }
}

unsigned FadeLengthSamples(double milliseconds, double sampleRate)
{
    // For example, 2.9 ms at 44100 Hz is 127.89, which gives 128.
    return static_cast<unsigned>(std::lround(milliseconds * 0.001 * sampleRate));
}

}  // namespace DSP
