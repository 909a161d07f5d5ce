#pragma once

#include <cstdint>

#include "controller/Signal.h"
#include "ui/canvas/BasicWindowCreators.h"
#include "ui/core/Window.h"

namespace UI {

// A scroll bar over an integer range: a track with a thumb whose length shows the page, and step
// buttons at both ends that a subclass may give an area. Presses on the buttons and on the track
// repeat while held, on canvas timers. Subclasses give the geometry and paint.
class ScrollBar : public Window {
public:
    enum DragMode : int { kNoDrag = 0, kThumbDrag = 1, kTrackPaging = 2, kDecreasing = 3, kIncreasing = 4 };
    static constexpr float kDefaultWheelStep = 40.0f;

    // [ui-thread] Orientation 0 horizontal, 1 vertical.
    ScrollBar(Frame* frame, Window* parent, const String& name, Orientation orientation);
    ~ScrollBar() override;

    // Ends of the range are inclusive; the range is empty while maximum < minimum.
    virtual int32_t ComputeThumbLength() const;
    virtual Rect GetDecreaseButtonRect() const = 0;
    virtual Rect GetIncreaseButtonRect() const = 0;
    virtual Rect GetTrackRect() const = 0;
    virtual int32_t GetMinimumThumbLength(int32_t page, int32_t maximum, double proposed) const = 0;
    // Milliseconds before a held press repeats, and between repeats.
    virtual uint32_t GetRepeatDelay() const { return 200; }
    virtual uint32_t GetRepeatInterval() const { return 100; }

    // [ui-thread] The position is clamped into the range (0 for an empty one). Nothing happens
    // when nothing changed; no signal either way.
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page);
    // [ui-thread] Clamped into the range; a change emits the position-changed signal.
    void SetPosition(int32_t position);
    void Step(int32_t delta);
    // [ui-thread] Thumb offset and length from range, position and page.
    void UpdateThumb();

    Signal<int>& GetPositionChangedSignal() { return positionChanged_; }
    // 0: the decrease button found nothing to scroll; 1: the increase button.
    Signal<int>& GetEndReachedSignal() { return endReached_; }

    bool IsVertical() const { return orientation_ == kVertical; }
    Orientation GetOrientation() const { return orientation_; }
    int32_t GetPosition() const { return position_; }
    int32_t GetPage() const { return page_; }
    int32_t GetMinimum() const { return minimum_; }
    int32_t GetMaximum() const { return maximum_; }
    bool IsRangeEmpty() const { return maximum_ < minimum_; }
    int32_t GetThumbOffset() const { return thumbOffset_; }
    int32_t GetThumbLength() const { return thumbLength_; }
    bool IsThumbPressed() const { return thumbPressed_; }
    int GetDragMode() const { return dragMode_; }
    float GetWheelStep() const { return wheelStep_; }
    void SetWheelStep(float step) { wheelStep_ = step; }

    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    // The wheel in steps of 120 per notch.
    bool OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers) override;
    void OnTimer(uint32_t id) override;
    void Layout() override { UpdateThumb(); }

private:
    void StartDelayTimer();
    void StopTimers();
    // One repeat of the held press, with the pointer where it is now.
    void Repeat();
    int32_t Along(const Point& point) const { return IsVertical() ? point.y : point.x; }

    Signal<int> positionChanged_;
    Signal<int> endReached_;
    Orientation orientation_;
    int32_t position_ = 0;
    int32_t page_ = 100;
    int32_t minimum_ = 0;
    int32_t maximum_ = 100;
    int32_t thumbOffset_ = 0;
    int32_t thumbLength_ = 0;
    int32_t grabOffset_ = 0;
    bool thumbPressed_ = false;
    int dragMode_ = kNoDrag;
    uint32_t delayTimer_ = 0;
    bool delayRunning_ = false;
    uint32_t repeatTimer_ = 0;
    bool repeatRunning_ = false;
    float wheelStep_ = kDefaultWheelStep;
};

}  // namespace UI
