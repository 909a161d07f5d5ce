/*
 * Mixes a dry signal into a processed one along a shared cosine table, steered by a four-state
 * machine. SetBypassTarget only records the wish; UpdateState turns it into a state and a start
 * position. Process blends, copies or leaves the output alone, and calls UpdateState after each
 * blended stretch, so a fade can end inside a block.
 */
#include "dsp/framework/CrossfadeRamp.h"

#include <algorithm>
#include <cmath>

#include "dsp/framework/SharedTable.h"

namespace DSP {

CrossfadeRamp::CrossfadeRamp(unsigned channels, int length) : channels_(channels)
{
    // GetLength reads its size through table_, which is null until this call.
    SetLength(length);
}

void CrossfadeRamp::SetLength(int length)
{
    const int samples = std::max(length, 1);
    table_ = SharedTable<std::vector<float>>(samples, [samples] {
        constexpr float kPi = 3.1415927f;
        std::vector<float> table(static_cast<size_t>(samples));
        // The table stops short of 1: length 4 gives 0, 0.146, 0.5, 0.854. Full gain comes with
        // the state after the fade.
        for (int i = 0; i < samples; ++i)
            table[static_cast<size_t>(i)] =
                0.5f - 0.5f * std::cos(static_cast<float>(i) * kPi / static_cast<float>(samples));
        return table;
    });
    // Must follow the table change, since GetLength reports the new size.
    position_ = std::min(position_, GetLength());
}

bool CrossfadeRamp::SetBypassTarget(bool bypassed)
{
    if (bypassed == bypassTarget_)
        return false;
    bypassTarget_ = bypassed;
    return true;
}

void CrossfadeRamp::Snap()
{
    state_ = bypassTarget_ ? State::Dry : State::Idle;
    // The position keeps its old value; with the flag down, the next fade starts from 0.
    running_ = false;
}

unsigned CrossfadeRamp::Mirrored() const
{
    // The same gain seen from the other direction: 1 - table[L - 1 - p] is table[p + 1]. A fade
    // that already ran to its end mirrors to its start.
    const unsigned length = GetLength();
    // At length 128, a fade turned at position 32 goes on from 95.
    return position_ < length ? length - position_ - 1 : 0;
}

void CrossfadeRamp::UpdateState()
{
    const unsigned length = GetLength();
    switch (state_) {
    case State::Idle:
        if (bypassTarget_)
            state_ = immediate_ ? State::Dry : State::FadingToDry;
        break;
    case State::FadingToDry:
        if (!bypassTarget_) {
            state_ = State::FadingToProcessed;
            position_ = Mirrored();
        } else if (running_ && position_ >= length) {
            running_ = false;
            state_ = State::Dry;
        }
        break;
    case State::Dry:
        if (!bypassTarget_)
            state_ = immediate_ ? State::Idle : State::FadingToProcessed;
        break;
    case State::FadingToProcessed:
        if (bypassTarget_) {
            state_ = State::FadingToDry;
            if (running_)
                position_ = Mirrored();
        } else if (running_ && position_ >= length) {
            running_ = false;
            state_ = State::Idle;
        }
        break;
    }
    // A fade entered from Idle or Dry has the flag down and starts at 0; a reversal keeps its
    // mirrored position.
    if ((state_ == State::FadingToDry || state_ == State::FadingToProcessed) && !running_) {
        position_ = 0;
        running_ = true;
    }
}

void CrossfadeRamp::Process(unsigned frames, const float* const* dry, float* const* out)
{
    unsigned done = 0;
    while (done < frames) {
        const unsigned rest = frames - done;
        switch (state_) {
        case State::Idle:
            return;
        case State::Dry:
            for (unsigned c = 0; c < channels_; ++c) {
                if (dry[c] != nullptr && out[c] != nullptr)
                    std::copy(dry[c] + done, dry[c] + frames, out[c] + done);
            }
            return;
        case State::FadingToDry:
        case State::FadingToProcessed: {
            const unsigned length = GetLength();
            // Zero when a shorter table has cut the position to its end; UpdateState below then
            // moves the state on, so the loop still ends.
            const unsigned count = std::min(rest, position_ < length ? length - position_ : 0u);
            const bool toDry = state_ == State::FadingToDry;
            const float* table = table_->data();
            for (unsigned c = 0; c < channels_; ++c) {
                if (dry[c] == nullptr || out[c] == nullptr)
                    continue;
                const float* d = dry[c] + done;
                float* o = out[c] + done;
                for (unsigned i = 0; i < count; ++i) {
                    const float g = table[position_ + i];
                    o[i] = toDry ? g * d[i] + (1.0f - g) * o[i] : (1.0f - g) * d[i] + g * o[i];
                }
            }
            position_ += count;
            done += count;
            // At length 128 and position 100, a block of 64 blends 28 samples; the next pass
            // handles the other 36.
            UpdateState();
            break;
        }
        }
    }
}

}  // namespace DSP
