#pragma once

#include <memory>
#include <vector>

namespace DSP {

// The raised-cosine fade that moves an element between its processed and its dry signal when it
// turns inactive or active again. It keeps its own state so that a fade spans blocks, and a
// reversal in the middle of a fade mirrors the position, so the gain never jumps.
class CrossfadeRamp {
public:
    enum class State { Idle = 0, FadingToDry = 1, Dry = 2, FadingToProcessed = 3 };

    // [ui-thread] A length below 1 becomes 1. Starts idle, not bypassed.
    CrossfadeRamp(unsigned channels, int length);

    // [ui-thread] table[i] = 0.5 - 0.5 cos(i pi / L), one table per length for the whole process;
    // a running fade goes on from where it is (its position is kept within the new length).
    void SetLength(int length);

    // [processing-thread] Moves the state on from the bypass target, the immediate flag and the
    // fade position; starts a fade where one is due.
    void UpdateState();
    // [processing-thread] Blends `dry` into `out` (both one pointer per channel; null channels are
    // skipped) as the state asks, across as many states as the block spans.
    void Process(unsigned frames, const float* const* dry, float* const* out);

    // [processing-thread] Answers whether the target changed; the caller then calls UpdateState.
    bool SetBypassTarget(bool bypassed);
    void SetImmediate(bool immediate) { immediate_ = immediate; }
    // [processing-thread] Straight to dry or to processed, without a fade.
    void Snap();

    unsigned GetNumChannels() const { return channels_; }
    unsigned GetLength() const { return static_cast<unsigned>(table_->size()); }
    const std::vector<float>& GetTable() const { return *table_; }
    State GetState() const { return state_; }
    bool GetBypassTarget() const { return bypassTarget_; }
    bool IsImmediate() const { return immediate_; }
    unsigned GetPosition() const { return position_; }
    bool IsRunning() const { return running_; }

private:
    unsigned Mirrored() const;

    unsigned channels_;
    State state_ = State::Idle;
    bool bypassTarget_ = false;
    bool immediate_ = false;
    unsigned position_ = 0;
    bool running_ = false;
    std::shared_ptr<const std::vector<float>> table_;
};

}  // namespace DSP
