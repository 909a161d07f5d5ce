#pragma once

#include <cstdint>
#include <memory>

#include "ui/core/Window.h"

namespace UI {

class Image;
class SimpleTimer;

// Plays a looping animation from one image holding every frame side by side: sized to one frame,
// it shows the frame that the elapsed time selects and wraps at the end of the strip. The timer
// ticks at twice the frame rate, at most 60 times a second; playback follows the clock, so a late
// tick advances by more than one frame. [ui-thread]
class FilmStripAnimationLoop : public Window {
public:
    static constexpr const char* kFilmStrip = "Film Strip";
    static constexpr const char* kAnimationFps = "Animation FPS";
    static constexpr const char* kNumFrames = "Num Frames";

    FilmStripAnimationLoop(Frame* frame, Window* parent, const String& name);
    ~FilmStripAnimationLoop() override;

    void Paint(DrawContext& dc) override;

    // The timer callback: advances by the time since the previous tick.
    void Tick();

    unsigned int GetFrameCount() const { return frameCount_; }
    int GetFrameWidth() const { return frameWidth_; }
    float GetFrameRate() const { return frameRate_; }
    double GetFramePosition() const { return framePosition_; }
    // The frame shown: the whole part of the position.
    unsigned int GetFrameIndex() const { return static_cast<unsigned int>(framePosition_); }
    // 0 while no timer runs.
    uint32_t GetTimerInterval() const { return timer_ ? timerInterval_ : 0; }
    const std::shared_ptr<Image>& GetFilmStrip() const { return strip_; }

private:
    void Restart();
    void OnFilmStripChanged();
    void OnFrameRateChanged();
    void OnFrameCountChanged();

    std::unique_ptr<SimpleTimer> timer_;
    uint32_t timerInterval_ = 0;
    std::shared_ptr<Image> strip_;
    unsigned int frameCount_ = 1;
    int frameWidth_ = 1;
    float frameRate_ = 0.5f;
    double framePosition_ = 0.0;
    uint32_t lastTick_ = 0;
    bool lastTickSet_ = false;
};

}  // namespace UI
