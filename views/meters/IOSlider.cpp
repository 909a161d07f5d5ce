/*
 * Moves an image handle along a track whose range is the slider's length minus the handle's, so
 * one position step is one pixel. A change of handle image recomputes the range, rescales the
 * position and then places the handle, in that order, as each step uses the one before. Plain
 * presses and drags go through the base slider, while shift, middle-button and double clicks come
 * out as signals of their own. Wheel steps set the position directly and report both the change
 * and the end of the interaction.
 */
#include "views/meters/IOSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ui/core/FrameCodes.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {

IOSlider::IOSlider(Frame* frame, Window* parent, const String& name) : Slider(frame, parent, name, 1)
{
    SetBoolProperty(kReadoutVisible, false);
}

IOSlider::~IOSlider() = default;

int IOSlider::HandleHalfExtent() const
{
    const int32_t extent =
        IsVertical() ? static_cast<int32_t>(imageRect_.Height()) : static_cast<int32_t>(imageRect_.Width());
    // Rounds down, so a handle of 21 pixels has a half extent of 10.
    return std::max(0, extent) / 2;
}

void IOSlider::SetHandleImage(const String& name)
{
    handleImageName_ = name;
    handleImage_ = Image::Create(name);
    const Size size = handleImage_->GetSize1x();
    imageRect_ = Rect(0, size.width - 1, 0, size.height - 1);
    // Grows the slider across its track until the handle fits; a larger slider keeps its size.
    if (IsVertical() && GetWidth() < size.width)
        SetWidth(size.width);
    else if (!IsVertical() && GetHeight() < size.height)
        SetHeight(size.height);
    UpdatePositionRange();
    PlaceHandle();
    InvalidateWhole();
}

void IOSlider::SetHandleBrightness(float brightness)
{
    if (!handleImage_)
        handleImage_ = Image::Create(handleImageName_);
    // An image without a set brightness counts as 0, so asking for 0 on a new image leaves its
    // bitmaps alone.
    if (brightness != handleImage_->GetBrightness().value_or(0.0f)) {
        handleImage_->SetBrightness(brightness);
        handleImage_->ClearBitmaps();
    }
    InvalidateWhole();
}

void IOSlider::UpdatePositionRange()
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    if (width <= 0 || height <= 0)
        return;
    // A height of 200 with a handle of 20 gives a range of 180. A handle longer than the slider
    // gives 0 rather than a negative range.
    const int64_t extent = IsVertical() ? int64_t{height} - imageRect_.Height() : int64_t{width} - imageRect_.Width();
    const auto range = static_cast<unsigned int>(std::clamp<int64_t>(extent, 0, std::numeric_limits<int32_t>::max()));
    const unsigned int old = GetRange();
    if (range == old)
        return;
    unsigned int position = 0;
    if (old != 0) {
        // Half away from zero; both factors are never negative.
        const double scaled = static_cast<double>(GetPosition()) * range / old;
        position = static_cast<unsigned int>(std::floor(scaled + 0.5));
    }
    StoreRange(range, position);
}

void IOSlider::GetHandleExtents(int& before, int& after) const
{
    before = HandleHalfExtent();
    after = before;
}

int IOSlider::PositionFromPoint(const Point& point, bool clamp) const
{
    // Vertical positions count up from the bottom. With a height of 200 and a handle of 21, y 189
    // is position 0 and y 10 is position 179, the end of the range.
    const int64_t q =
        IsVertical() ? int64_t{GetHeight() - 1} - HandleHalfExtent() - point.y : int64_t{point.x} - HandleHalfExtent();
    if (clamp)
        return static_cast<int>(std::clamp<int64_t>(q, 0, GetRange()));
    return static_cast<int>(std::clamp<int64_t>(q, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void IOSlider::PlaceHandle()
{
    const auto position = static_cast<int32_t>(GetPosition());
    const auto w = static_cast<int32_t>(imageRect_.Width());
    const auto h = static_cast<int32_t>(imageRect_.Height());
    if (IsVertical()) {
        // Twice the half height: an odd handle keeps its middle row on the position's row.
        const int32_t top = (GetHeight() - 1) - 2 * (h / 2) - position;
        handleRect_ = Rect(0, w - 1, top, top + h - 1);
    } else {
        handleRect_ = Rect(position, position + w - 1, 0, h - 1);
    }
}

void IOSlider::Paint(DrawContext& dc)
{
    if (GetClientRect().IsEmpty())
        return;
    // Repeated here because the position may have changed since the last layout.
    PlaceHandle();
    if (handleImage_)
        dc.DrawImagePart(*handleImage_, imageRect_, Point(handleRect_.x1, handleRect_.y1), GetEffectiveAlpha());
    // Goes to Window rather than Slider, so the base slider's own painting does not run.
    Window::Paint(dc);
}

void IOSlider::Layout()
{
    Slider::Layout();
    PlaceHandle();
}

bool IOSlider::OnLeftDown(const Point& point, uint32_t modifiers)
{
    lastPoint_ = point;
    wheelRemainder_ = 0.0f;
    // Shift is tested before the middle button and wins when both are held.
    if ((modifiers & FrameCodes::kShift) != 0) {
        ShiftPressed.Emit();
        return false;
    }
    if ((modifiers & FrameCodes::kMiddleButton) != 0) {
        SecondaryPressed.Emit();
        return true;
    }
    return HandlePress(point);
}

// A plain double click emits the same signal as a middle-button press.
bool IOSlider::OnLeftDoubleClick(const Point& point, uint32_t modifiers)
{
    lastPoint_ = point;
    if ((modifiers & FrameCodes::kShift) != 0)
        ShiftPressed.Emit();
    else
        SecondaryPressed.Emit();
    wheelRemainder_ = 0.0f;
    return true;
}

bool IOSlider::OnMouseMove(const Point& point, uint32_t)
{
    if (!HasMouseCapture())
        return false;
    if (GetMode() != kDragging)
        return true;
    // The handle follows the pointer one pixel per pixel, where the press took hold of it.
    const int offset = GetDragOffset().ValueOr(0);
    const WindowRef self(this);
    // Both coordinates are shifted because the axis in use depends on the orientation. Vertical
    // positions fall as y grows, so adding the offset to y lowers the position just as subtracting
    // it from x does.
    MoveToPoint(Point(point.x - offset, point.y + offset));
    if (!self)
        return true;
    lastPoint_ = point;
    wheelRemainder_ = 0.0f;
    return true;
}

bool IOSlider::OnMouseWheelDelta(const Point&, int delta, uint32_t modifiers)
{
    const float notches = static_cast<float>(delta) / FrameCodes::kWheelNotch;
    int64_t step = 0;
    if ((modifiers & FrameCodes::kCtrl) != 0) {
        // Ctrl moves a tenth of a step per notch and carries the fraction over: a remainder of 0.7
        // plus five notches makes 1.2, which moves one step and keeps 0.2.
        wheelRemainder_ += notches / 10.0f;
        const float whole = std::trunc(wheelRemainder_);
        wheelRemainder_ -= whole;
        step = static_cast<int64_t>(whole);
    } else {
        wheelRemainder_ = 0.0f;
        step = static_cast<int64_t>(std::trunc((modifiers & FrameCodes::kShift) != 0 ? notches * 10.0f : notches));
    }
    const int64_t target = std::clamp<int64_t>(int64_t{GetPosition()} + step, 0, GetRange());
    // At an end of the range, or with less than a whole step, the event is consumed without a
    // signal.
    if (target == GetPosition())
        return true;
    SetPosition(static_cast<unsigned int>(target));
    // A listener may destroy the slider, so the second signal is sent only if it still exists.
    const WindowRef self(this);
    UserPositionChanged.Emit(GetPosition());
    if (self)
        InteractionEnded.Emit();
    return true;
}

}  // namespace UI
