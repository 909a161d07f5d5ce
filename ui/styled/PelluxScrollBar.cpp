/*
 * Draws a scroll bar as a rounded track with a rounded thumb and no other parts. Two layout
 * properties give the track's thickness and its gap at both ends, and changing either updates the
 * thumb before the repaint. The thumb rectangle is built on the track rectangle, so both share one
 * geometry.
 */
#include "ui/styled/PelluxScrollBar.h"

#include "ui/graphics/DrawContext.h"

namespace UI {

PelluxScrollBar::PelluxScrollBar(Frame* frame, Window* parent, const String& name, Orientation orientation)
    : CorvelProperScrollBar(frame, parent, name, orientation)
{
    SetDesignerMode(0);
    AddUIntProperty(kSize, "UInt", size_);
    // A style sheet's value has taken the default's place without a signal.
    size_ = GetUIntProperty(kSize).value_or(size_);
    GetPropertyChangedSignal(kSize).Connect(*this, [this] {
        size_ = GetUIntProperty(kSize).value_or(8u);
        UpdateThumb();
        InvalidateWhole();
    });
    AddUIntProperty(kMargin, "UInt", margin_);
    margin_ = GetUIntProperty(kMargin).value_or(margin_);
    GetPropertyChangedSignal(kMargin).Connect(*this, [this] {
        margin_ = GetUIntProperty(kMargin).value_or(0u);
        // The thumb is sized and placed from the track.
        UpdateThumb();
        InvalidateWhole();
    });
}

PelluxScrollBar::~PelluxScrollBar() = default;

Rect PelluxScrollBar::GetTrackRect() const
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const auto size = static_cast<int32_t>(size_);
    const auto margin = static_cast<int32_t>(margin_);
    // A vertical bar 16 wide and 200 high, with size 8 and margin 2, has its track in columns 4 to
    // 11 and rows 2 to 197.
    if (IsVertical()) {
        const int32_t left = (w - size) / 2;
        return Rect(left, left + size - 1, margin, h - 1 - margin);
    }
    const int32_t top = (h - size) / 2;
    return Rect(margin, w - 1 - margin, top, top + size - 1);
}

Rect PelluxScrollBar::GetThumbRect() const
{
    const Rect track = GetTrackRect();
    const int32_t length = GetThumbLength();
    if (IsVertical()) {
        // The offset counts from the track's start, not the bar's: with the track starting at 2,
        // offset 10 and length 40 give rows 12 to 51.
        const int32_t top = track.y1 + GetThumbOffset();
        return Rect(track.x1, track.x2, top, top + length - 1);
    }
    const int32_t left = track.x1 + GetThumbOffset();
    return Rect(left, left + length - 1, track.y1, track.y2);
}

void PelluxScrollBar::Paint(DrawContext& dc)
{
    // With nothing to scroll the track is left out too, not just the thumb.
    if (IsRangeEmpty() || GetThumbLength() < 1)
        return;
    dc.DrawRoundRect(GetTrackRect(), kCornerRadius, DrawContext::kFill, GetTrackColor(), 255);
    dc.DrawRoundRect(GetThumbRect(), kCornerRadius, DrawContext::kFill, GetFillColor(), 255);
}

}  // namespace UI
