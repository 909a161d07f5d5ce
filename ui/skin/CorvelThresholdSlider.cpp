/*
 * Implements a vertical slider whose handle is a tab at one side with a level line running from
 * it, and the group that ties the slider to a float parameter. HandleRect turns the position into
 * the tab's rectangle, and painting, handle hits, focus and readout placement start from it. The
 * slider's position signal reaches OnUserPosition, where PositionToValue makes the value to apply;
 * ValueToPosition is the way back. Both must treat the minimum override alike, or position 0 would
 * not survive the round trip.
 */
#include "ui/skin/CorvelThresholdSlider.h"

#include <algorithm>
#include <cmath>

#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowAnimator.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

namespace {

// The slider and group widths and their shared height are starting sizes, set in the two
// constructors.
constexpr int32_t kSliderWidth = 60;
constexpr int32_t kGroupWidth = 80;
constexpr int32_t kHeight = 150;
// How far beside the track a press still counts as near it.
constexpr int32_t kNearTrackReach = 15;
// Mode 1 puts the readout this far beyond the slider's right edge, before its offset.
constexpr int32_t kOutsideReadoutGap = 31;
// The line is faint while the second marker shows, so that the marker stands out.
constexpr uint8_t kLineAlphaUnderMarker = 50;
constexpr uint8_t kLineAlpha = 200;
// Far beyond any window, well inside int.
constexpr float kFarPosition = 1.0e6f;

}  // namespace

CorvelThresholdSlider::CorvelThresholdSlider(Frame* frame, Window* parent, const String& name, bool handleOnLeft,
                                             std::optional<int32_t> handleWidth)
    : CorvelProperSlider(frame, parent, name, 1), handleOnLeft_(handleOnLeft),
      handleWidth_(handleWidth.value_or(kDefaultHandleWidth))
{
    // The base's travel is the track less its handle length: one less than the tab's height
    // gives the tab's travel of track height - tab height + 1.
    SetHandleLength(static_cast<unsigned int>(kHandleHeight - 1));
    // The readout's box follows its text, not the family's palette heights.
    horizontalReadoutHeightOverride = checked_value<int>();
    verticalReadoutHeightOverride = checked_value<int>();
    readoutOffsetY = 0;
    // With the tab on the left, any other placement mode the base set is replaced by 0, and the
    // readout is placed again because its position depends on the mode.
    if (handleOnLeft_ && readoutPlacementMode != 0) {
        readoutPlacementMode = 0;
        PlaceReadout();
    }
    // The width is the slider's own; the height follows the group.
    SetWidth(kSliderWidth);
    SetBounds(GetBounds().x1, GetBounds().y1, kSliderWidth, kHeight);
    if (Text* readout = GetReadout())
        readout->SetColorProperty(GetPaletteColor(kReadoutColorEntry).value_or(0));
}

// Position 0 puts the tab's bottom row on the track's last row, and each step lifts it one pixel:
// with track.y2 at 149, position 10 gives a bottom row of 139. A horizontal slider has no tab and
// gets a default Rect.
Rect CorvelThresholdSlider::HandleRect() const
{
    if (!IsVertical())
        return Rect();
    const Rect track = GetTrackRect();
    const int32_t left = handleOnLeft_ ? 0 : track.x2 - handleWidth_ + 1;
    // 64-bit arithmetic keeps a very large position from overflowing before the clamp.
    const int64_t travel = int64_t{GetHeight()} - kHandleHeight;
    int64_t top = int64_t{track.y2} - GetPosition() - kHandleHeight + 1;
    // A window lower than the tab makes travel negative, and std::clamp needs its lower bound not
    // above its upper one, so the tab is then pinned to row 0.
    top = travel < 0 ? 0 : std::clamp<int64_t>(top, 0, travel);
    const auto t = static_cast<int32_t>(top);
    return Rect(left, left + handleWidth_ - 1, t, t + kHandleHeight - 1);
}

bool CorvelThresholdSlider::IsNearTrack(const Point& point) const
{
    const Rect track = GetTrackRect();
    // Only the side facing the line has a limit; towards the tab's side, and in height, any point
    // counts as near.
    return handleOnLeft_ ? point.x <= track.x2 + kNearTrackReach : point.x >= track.x1 - kNearTrackReach;
}

void CorvelThresholdSlider::GetDragMargins(int& before, int& after) const
{
    before = kDragMarginThreshold;
    after = kDragMarginThreshold;
}

bool CorvelThresholdSlider::HitsHandle(const Point& point) const
{
    return HandleRect().Contains(point);
}

// The inverse of HandleRect: the tab's top row at position p gives p again.
int CorvelThresholdSlider::PositionFromPoint(const Point& point, bool clamp) const
{
    // The point is taken as the tab's top row.
    const int64_t q = int64_t{GetTrackRect().y2} - point.y + 1 - kHandleHeight;
    // The clamped answer is a valid position. The other may be negative or beyond the range and is
    // held only to what an int can carry.
    if (clamp)
        return static_cast<int>(std::clamp<int64_t>(q, 0, GetRange()));
    return static_cast<int>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

void CorvelThresholdSlider::PlaceReadout()
{
    Text* const readout = GetReadout();
    if (readout == nullptr)
        return;
    const Rect handle = HandleRect();
    const int32_t tw = readout->GetWidth();
    const int32_t th = readout->GetHeight();
    const int32_t y = handle.y1 + (kHandleHeight - th) / 2 + 1;
    const int32_t centred = handle.x1 + (handleWidth_ - tw) / 2;
    // Mode 0 keeps the readout from passing the tab's right edge: a tab on columns 30 to 49 and a
    // readout 30 wide give 25 when centred, cut to 20 so that it ends at 49. Mode 1 aligns its
    // right edge beyond the slider, and other modes keep its left edge from going below 0.
    const int o = readoutPlacementOffset;
    int32_t x = 0;
    if (readoutPlacementMode == 0)
        x = std::min(centred + o, handle.x2 - tw + 1);
    else if (readoutPlacementMode == 1)
        x = GetWidth() + o + kOutsideReadoutGap - tw;
    else
        x = std::max(centred + o - 1, 0);
    // The readout lives in the group's parent: slider coordinates to that window's.
    Point at(x + GetFramePosition().x, y + GetFramePosition().y);
    if (const Window* parent = readout->GetParent())
        at = Point(at.x - parent->GetFramePosition().x, at.y - parent->GetFramePosition().y);
    // Only the place changes; the width and height go back as they were read.
    readout->SetBounds(at.x, at.y, tw, th);
}

// Covers the slider's whole width but only the tab's rows, in frame coordinates, so the focus
// marks move with the tab.
Rect CorvelThresholdSlider::GetFocusRect() const
{
    const Rect handle = HandleRect();
    return Rect(0, GetWidth() - 1, handle.y1, handle.y2).Translated(GetFramePosition());
}

void CorvelThresholdSlider::OnPaletteChanged()
{
    // Paint uses this stored colour, so a palette change shows only after it is read again here.
    lineColor_ = GetPaletteColor(kLineColorEntry).value_or(0);
    ReadMarkerColor();
    if (Text* readout = GetReadout())
        readout->SetColorProperty(GetPaletteColor(kReadoutColorEntry).value_or(0));
    // Calls Slider directly, past the CorvelProperSlider level.
    Slider::OnPaletteChanged();
    InvalidateWhole();
}

void CorvelThresholdSlider::Paint(DrawContext& dc)
{
    const uint8_t a = GetEffectiveAlpha();
    const Rect h = HandleRect();
    // A disabled slider shows no second marker, and its line keeps the stronger alpha.
    const bool marker = secondMarkerVisible && IsEnabled();

    // The line's length. In a slider 60 wide with a tab 20 wide it is 40 pixels when wide and 18
    // otherwise, and in both cases it begins right beside the tab.
    const int32_t b = wideLine ? GetWidth() - handleWidth_ : GetWidth() - 2 - 2 * handleWidth_;
    const int32_t x0 = handleOnLeft_ ? h.x2 + 1 : h.x1 - b;
    const int32_t y = h.y1 + kHandleHeight / 2;
    dc.FillRect(Rect(x0, x0 + b - 1, y, y), DrawContext::kFill, lineColor_,
                marker ? kLineAlphaUnderMarker : kLineAlpha);
    if (marker) {
        // The marker is given in slider positions, one pixel each: at position 40 a marker at 55
        // lies 15 rows above the line.
        const int32_t my = y + static_cast<int32_t>(GetPosition()) - secondMarkerPosition;
        dc.FillRect(Rect(x0, x0 + b - 1, my, my), DrawContext::kFill, secondMarkerColor, a);
    }

    // Drawn between line and tab, so the window's own painting may cover the line while the tab
    // stays on top.
    Window::Paint(dc);

    // The tab: closed on the side away from the open edge, where the line leaves it.
    const int32_t closed = handleOnLeft_ ? h.x2 : h.x1;
    // The horizontal edges leave out the closed column, whose corners are drawn once, further
    // down. For a right-hand tab on columns 40 to 59 the edges run from 41 to 59.
    const int32_t from = handleOnLeft_ ? h.x1 : h.x1 + 1;
    const int32_t to = handleOnLeft_ ? h.x2 - 1 : h.x2;
    dc.FillRect(Rect(from, to, h.y1, h.y1), DrawContext::kFill, kTabEdgeColor, a);
    dc.FillRect(Rect(from, to, h.y2, h.y2), DrawContext::kFill, kTabEdgeColor, a);
    dc.FillRect(Rect(closed, closed, h.y1 + 1, h.y2 - 1), DrawContext::kFill, kTabEdgeColor, a);
    // The two corner pixels get less than half the alpha, which makes the tab look rounded.
    const uint8_t corner = ScaleAlpha(a, 120);
    dc.FillRect(Rect(closed, closed, h.y1, h.y1), DrawContext::kFill, kTabEdgeColor, corner);
    dc.FillRect(Rect(closed, closed, h.y2, h.y2), DrawContext::kFill, kTabEdgeColor, corner);
    dc.FillRect(Rect(from, to, h.y1 + 1, h.y2 - 1), DrawContext::kFill, kTabFillColor, a);
}

bool CorvelThresholdSlider::OnLeftDown(const Point& point, uint32_t modifiers)
{
    // Alt counts from the event or from the keyboard itself. An Alt press beside the tab is
    // refused, so that only the tab can take the Alt-click the group uses for a reset.
    const bool alt = (modifiers & FrameCodes::kAlt) != 0 || Native::IsAltDown();
    if (alt && !HandleRect().Contains(point))
        return false;
    // A Shift press is left unhandled for the caller to pass on.
    if ((modifiers & FrameCodes::kShift) != 0)
        return false;
    const bool handled = CorvelProperSlider::OnLeftDown(point, modifiers);
    // The state is tested after the base call, so a slider that was hidden or disabled by then
    // does not take the focus.
    if (handled && IsVisible() && IsEnabled())
        RequestFocus();
    return handled;
}

bool CorvelThresholdSlider::OnLeftDoubleClick(const Point& point, uint32_t modifiers)
{
    // Without editing, a double-click moves the slider to the point like a jump, unless Shift
    // clicks are to be passed on.
    if (!doubleClickEdits) {
        if (GetPassShiftClicks() && (modifiers & FrameCodes::kShift) != 0)
            return false;
        MoveToPoint(point);
        return true;
    }
    if (HandleRect().Contains(point)) {
        // The group connects this signal to the parameter's reset.
        DoubleClicked.Emit();
        return true;
    }
    // On a readout the second press is treated as one more ordinary press.
    if (GetHorizontalReadoutRect().Contains(point) || GetVerticalReadoutRect().Contains(point))
        return OnLeftDown(point, modifiers);
    return false;
}

CorvelThresholdSliderGroup::CorvelThresholdSliderGroup(Frame* frame, Window* parent, const String& name,
                                                       Controller::FloatParam* param, bool onRight,
                                                       const SliderMaker& makeSlider)
    : CorvelProperSliderGroup(frame, parent, name, String(""), 1, param, true), ticksOnRight(onRight)
{
    // A maker can supply a slider of its own kind; it must return one, since the signals are
    // connected right away. The default has its tab on the right.
    slider_ = makeSlider ? makeSlider(frame, this) : new CorvelThresholdSlider(frame, this, "Slider", false);
    slider_->UserPositionChanged.Connect(*this, [this](unsigned int position) { OnUserPosition(position); });
    // A double-click on the handle and an Alt-click reset the parameter.
    const auto reset = [this] { GetParam()->ResetToDefault(); };
    slider_->DoubleClicked.Connect(*this, reset);
    slider_->AltClicked.Connect(*this, reset);
    // slider_ has to be set by now: while it is null, the mappings below answer only 0 or the
    // range's minimum.
    UpdateSliderPosition();
    UpdateReadoutText();
    SetBounds(GetBounds().x1, GetBounds().y1, kGroupWidth, kHeight);

    // The enum type goes into the registry before the property that uses it is added.
    if (Canvas* canvas = GetCanvas())
        RegisterCaselessEnumType<DefaultFont>(canvas->GetPropertyTypeRegistry(), kReadoutFont, DefaultFontNames());
    if (Signal<>* signal = GetAddedPropertySignal(AddTypedProperty(kReadoutFont, kReadoutFont, DEFAULTFONT_NORMAL)))
        signal->Connect(*this, [this] {
            const DefaultFont font = GetTypedProperty<DefaultFont>(kReadoutFont).value_or(DEFAULTFONT_NORMAL);
            // The slider and readout are looked up at each change rather than captured, and either
            // may be null.
            if (Text* readout = GetSlider() != nullptr ? GetSlider()->GetReadout() : nullptr)
                readout->SetFont(static_cast<unsigned int>(font));
        });
    if (Signal<>* signal = GetAddedPropertySignal(AddBoolProperty(kTicksVisible, "Bool", true)))
        signal->Connect(*this, [this] {
            ticksVisible = GetBoolProperty(kTicksVisible).value_or(true);
            InvalidateWhole();
        });
    // Read back once because a style sheet's value may have replaced the default without a signal.
    ticksVisible = GetBoolProperty(kTicksVisible).value_or(true);
}

// Maps a value linearly onto the slider's travel without holding it there. For a range of -60 to 0
// on a travel of 120, -30 gives 60 and -70 gives -20.
int CorvelThresholdSliderGroup::TickPosition(float value) const
{
    if (slider_ == nullptr)
        return 0;
    const value_range<float> range = GetParam()->GetRange();
    const float mapped =
        LinearMap<float>(value, range.minimum, range.maximum, 0.0f, static_cast<float>(slider_->GetRange()));
    // Converting a float that an int cannot hold is undefined in C++, so infinities and NaN become
    // 0 and the rest is clamped first.
    if (!std::isfinite(mapped))
        return 0;
    return static_cast<int>(std::clamp(mapped, -kFarPosition, kFarPosition));
}

int CorvelThresholdSliderGroup::ValueToPosition(float value) const
{
    // The override stands for position 0 even if it lies outside the parameter's range;
    // PositionToValue gives it back for 0.
    if (minimumOverride_ && value == *minimumOverride_)
        return 0;
    return std::max(0, TickPosition(value));
}

void CorvelThresholdSliderGroup::Layout()
{
    // A slider of fixed width keeps its own bounds; any other fills the group.
    if (slider_ != nullptr && !slider_->IsFixedWidth())
        slider_->SetBounds(0, 0, GetWidth(), GetHeight());
}

float CorvelThresholdSliderGroup::PositionToValue(unsigned int position) const
{
    const value_range<float> range = GetParam()->GetRange();
    if (slider_ == nullptr)
        return range.minimum;
    if (minimumOverride_ && position == 0)
        return *minimumOverride_;
    // A reversed range would break the clamp below, so it yields its minimum.
    if (range.maximum < range.minimum)
        return range.minimum;
    const float span = static_cast<float>(slider_->GetRange());
    // For -60 to 0 on a travel of 120, position 30 gives -45 before snapping. An empty travel
    // would divide by zero and gives the minimum.
    const float value = span <= 0.0f
                            ? range.minimum
                            : range.minimum + (range.maximum - range.minimum) * static_cast<float>(position) / span;
    return SnapValue(std::clamp(value, range.minimum, range.maximum));
}

void CorvelThresholdSliderGroup::OnUserPosition(unsigned int position)
{
    if (slider_ == nullptr)
        return;
    ApplyValue(PositionToValue(position));
}

CorvelThresholdSlider* CorvelThresholdSliderGroup::GetThresholdSlider() const
{
    // Null when the slider is of another kind, in which case DrawTicks draws nothing.
    return dynamic_cast<CorvelThresholdSlider*>(GetSlider());
}

// The limits are exclusive: a span of 65 still steps by 5 and one of 25 by 2. A reversed range
// gets 2, so the step is never zero.
float CorvelThresholdSliderGroup::TickStep(float minimum, float maximum)
{
    if (maximum < minimum)
        return 2.0f;
    const float span = maximum - minimum;
    if (span > 65.0f)
        return 10.0f;
    if (span > 25.0f)
        return 5.0f;
    return 2.0f;
}

void CorvelThresholdSliderGroup::DrawTicks(DrawContext& dc, bool primary)
{
    const Controller::FloatParam* const param = GetParam();
    const CorvelThresholdSlider* const slider = GetThresholdSlider();
    if (param == nullptr || slider == nullptr)
        return;
    const value_range<float> range = param->GetRange();
    const float step = TickStep(range.minimum, range.maximum);
    // Starts on the multiple of the step at or below the minimum, so that ticks fall on round
    // values: a range of -62 to 0 steps by 5 and starts at -65.
    const float first = std::floor(range.minimum / step) * step;
    const Rect handle = slider->HandleRect();
    int32_t x1 = 0;
    // Ticks are 3 pixels wide. The primary set keeps one pixel clear of the tab; the other lies
    // against the group's outer edge.
    if (ticksOnRight)
        x1 = primary ? handle.x2 + 2 : GetWidth() - 3;
    else
        x1 = primary ? handle.x1 - 4 : 0;
    const uint8_t alpha = ScaleAlpha(GetEffectiveAlpha(), 128);
    // Counted, not summed, so that no rounding drift adds or loses the last tick; a range too wide
    // to show stops at 10000 ticks.
    for (int i = 0;; ++i) {
        const float value = first + static_cast<float>(i) * step;
        // Written as a negated test so that a NaN also ends the loop.
        if (!(value <= range.maximum) || i > 10000)
            break;
        // Uses TickPosition because ValueToPosition would lift a tick below the minimum to
        // position 0.
        const int32_t y = GetHeight() - TickPosition(value) - 7;
        dc.FillRect(Rect(x1, x1 + 2, y, y), DrawContext::kFill, kTickColor, alpha);
    }
}

void CorvelThresholdSliderGroup::Paint(DrawContext& dc)
{
    // Ticks are drawn before the window's own painting and so lie under it. The second set needs
    // ticksVisible as well.
    if (ticksVisible) {
        DrawTicks(dc, true);
        if (ticksBothSides)
            DrawTicks(dc, false);
    }
    Window::Paint(dc);
}

}  // namespace UI
