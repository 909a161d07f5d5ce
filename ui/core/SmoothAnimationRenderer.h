#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/core/OverlayRecord.h"
#include "ui/graphics/LumavaneInterface.h"

namespace UI {

class Frame;

// Fills a frame's animation layers once per display frame, on the platform's call: each animation
// window renders into its animation context, and what changed goes into the frames as copies,
// so the render thread never touches a context. It measures its own cost and, when a full render
// takes more than 30 % of a display frame on average, lets the windows render fully only on one
// display frame in 2 to 6 (the pattern is recomputed every 300 calls, at the start of a cycle).
class SmoothAnimationRenderer final : public Lumavane::LumavaneInterface::AnimationRenderer {
public:
    // Nanoseconds of a steady clock.
    using Clock = std::function<uint64_t()>;
    static constexpr uint32_t kReevaluateEvery = 300;
    static constexpr uint32_t kMostSkippedFrames = 6;

    SmoothAnimationRenderer(const OverlayTable& overlays, const CustomDrawnTable& customDrawn, Frame* frame);

    // [ui-thread, called by the animation service] dt: the seconds since its last frame.
    void RenderAnimationFrames(Lumavane::AnimationFrames& frames, float dt) override;

    // [ui-thread]
    void SetRefreshRate(float rate) { refreshRate_ = rate; }
    float GetRefreshRate() const { return refreshRate_; }
    // [ui-thread] Replaces the steady clock (tests step time by hand).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    float GetAverageRenderTime() const { return average_; }
    uint32_t GetCountdown() const { return countdown_; }
    const std::vector<bool>& GetPattern() const { return pattern_; }

private:
    void RenderOverlayAnimations(Lumavane::AnimationFrames& frames, float dt, bool full);
    void RenderCustomDrawn(Lumavane::AnimationFrames& frames, float dt);

    const OverlayTable& overlays_;
    const CustomDrawnTable& customDrawn_;
    Frame* frame_;
    bool firstMeasurement_ = true;
    float average_ = 0.0f;
    // 1 - e^(-1/120): a new measurement weighs as much as two seconds of them at 60 Hz.
    float coefficient_ = 0.0082988f;
    uint32_t countdown_ = 0;
    std::vector<bool> pattern_{true};
    uint32_t position_ = 0;
    float refreshRate_ = 60.0f;
    Clock clock_;
};

}  // namespace UI
