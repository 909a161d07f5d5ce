/*
 * Maps an integer position to a thumb on a track and turns presses, drags, the wheel and timers
 * back into position changes. User input reaches SetPosition, directly or through Step; it clamps,
 * recomputes the thumb and then emits, while SetRange updates silently. A press selects the drag
 * mode, which decides what moves and timer ticks do until the release resets it. A held button or
 * track press first waits on the delay timer, which then hands over to the repeat timer.
 */
#include "ui/controls/ScrollBar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ui/canvas/Canvas.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/PlatformSupport.h"

namespace UI {

namespace {

// Half away from zero, held inside int32.
int32_t RoundAway(double value)
{
    // Clamping comes before the cast because converting a double outside int32 is undefined.
    return static_cast<int32_t>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

}  // namespace

ScrollBar::ScrollBar(Frame* frame, Window* parent, const String& name, Orientation orientation)
    : Window(frame, parent, name), orientation_(orientation)
{
}

ScrollBar::~ScrollBar()
{
    // The timers were started with this object as their target, so they must not outlive it.
    StopTimers();
}

int32_t ScrollBar::ComputeThumbLength() const
{
    const int32_t track = GetTrackRect().GetExtent(IsVertical());
    // With nothing to scroll or no page the thumb fills the track; this also keeps a non-positive
    // page out of the division below.
    if (IsRangeEmpty() || page_ <= 0)
        return track;
    // The page's share of range plus page: a track of 200 with page 100 over 0..100 gives 200 *
    // 100 / 201, about 99.5, which rounds to 100.
    const double proposed = static_cast<double>(track) * page_ / (static_cast<double>(maximum_) + page_ - minimum_ + 1);
    const int32_t length = std::max(RoundAway(proposed), GetMinimumThumbLength(page_, maximum_, proposed));
    // The minimum length may exceed a very short track, so the track has the last word.
    return std::min(length, track);
}

void ScrollBar::SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page)
{
    const bool empty = maximum < minimum;
    const int32_t clamped = empty ? 0 : std::clamp(position, minimum, maximum);
    // Two empty ranges count as the same whatever their ends, so with position and page unchanged
    // the old ends are kept.
    const bool sameRange = (empty && IsRangeEmpty()) || (minimum == minimum_ && maximum == maximum_);
    if (sameRange && clamped == position_ && page == page_)
        return;
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = clamped;
    page_ = page;
    UpdateThumb();
}

void ScrollBar::SetPosition(int32_t position)
{
    const int32_t clamped = IsRangeEmpty() ? 0 : std::clamp(position, minimum_, maximum_);
    if (clamped == position_)
        return;
    position_ = clamped;
    // The thumb is brought up to date before the signal, so a listener that reads this bar sees
    // the new state.
    UpdateThumb();
    positionChanged_.Emit(position_);
}

void ScrollBar::Step(int32_t delta)
{
    // Added in 64 bits because position plus delta can leave int32; SetPosition then clamps to the
    // range.
    const int64_t target = int64_t{position_} + delta;
    SetPosition(static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX)));
}

void ScrollBar::UpdateThumb()
{
    if (IsRangeEmpty()) {
        thumbOffset_ = 0;
        thumbLength_ = 0;
    } else {
        thumbLength_ = ComputeThumbLength();
        const Rect track = GetTrackRect();
        const int32_t room = track.GetEnd(IsVertical()) - track.GetStart(IsVertical()) - thumbLength_ + 1;
        // In doubles: a range over the whole of int32 must not overflow.
        const double span = static_cast<double>(maximum_) - minimum_;
        // With 100 pixels of room, position 25 in 0..100 puts the thumb at 25. A range of one
        // value has a span of 0 and would divide by zero, so its thumb stays at the start.
        thumbOffset_ = span == 0 ? 0 : RoundAway((static_cast<double>(position_) - minimum_) * room / span);
    }
    Invalidate(GetTrackRect());
}

void ScrollBar::StartDelayTimer()
{
    if (Canvas* canvas = GetCanvas()) {
        delayTimer_ = canvas->StartTimer(this, GetRepeatDelay(), true);
        delayRunning_ = true;
    }
}

void ScrollBar::StopTimers()
{
    Canvas* const canvas = GetCanvas();
    // A timer id means something only while its running flag is set; the flags are cleared below
    // even without a canvas.
    if (delayRunning_ && canvas != nullptr)
        canvas->StopTimer(delayTimer_);
    if (repeatRunning_ && canvas != nullptr)
        canvas->StopTimer(repeatTimer_);
    delayRunning_ = false;
    repeatRunning_ = false;
}

bool ScrollBar::OnLeftDown(const Point& point, uint32_t)
{
    const Rect decrease = GetDecreaseButtonRect();
    const Rect increase = GetIncreaseButtonRect();
    // An empty range starts no drag, capture or timer; the buttons still report their end, so a
    // listener can react.
    if (IsRangeEmpty()) {
        if (decrease.Contains(point))
            endReached_.Emit(0);
        else if (increase.Contains(point))
            endReached_.Emit(1);
        return true;
    }
    Frame* const frame = GetFrame();
    const auto capture = [&] {
        if (frame != nullptr)
            CaptureMouse();
        InvalidateWhole();
    };
    // A tenth of a page per button step, truncated toward zero.
    const int32_t buttonStep = page_ / 10;
    if (decrease.Contains(point)) {
        dragMode_ = kDecreasing;
        capture();
        if (position_ > minimum_)
            Step(-buttonStep);
        else
            endReached_.Emit(0);
        // The timer also starts when the end was already reached, so a held press resumes stepping
        // if the range grows meanwhile.
        StartDelayTimer();
        return true;
    }
    if (increase.Contains(point)) {
        dragMode_ = kIncreasing;
        capture();
        if (position_ < maximum_)
            Step(buttonStep);
        else
            endReached_.Emit(1);
        StartDelayTimer();
        return true;
    }
    const Rect track = GetTrackRect();
    if (!track.Contains(point))
        return true;
    const int32_t g = Along(point) - track.GetStart(IsVertical());
    if (g >= thumbOffset_ && g <= thumbOffset_ + thumbLength_ - 1) {
        dragMode_ = kThumbDrag;
        // Remembers where inside the thumb it was grabbed, so that the first move does not make it
        // jump to the pointer.
        grabOffset_ = g - thumbOffset_;
        thumbPressed_ = true;
        capture();
        return true;
    }
    dragMode_ = kTrackPaging;
    capture();
    // The first page is taken at once, toward the side of the thumb that was pressed; the timer
    // covers only what follows.
    Step(g < thumbOffset_ ? -page_ : page_);
    StartDelayTimer();
    return true;
}

bool ScrollBar::OnLeftUp(const Point&, uint32_t)
{
    if (HasMouseCapture())
        ReleaseMouse();
    dragMode_ = kNoDrag;
    thumbPressed_ = false;
    InvalidateWhole();
    StopTimers();
    return true;
}

bool ScrollBar::OnMouseMove(const Point& point, uint32_t)
{
    // In the other drag modes a move is consumed without effect, since their stepping comes from
    // the timers.
    if (dragMode_ != kThumbDrag || IsRangeEmpty())
        return dragMode_ != kNoDrag;
    const Rect track = GetTrackRect();
    const int32_t a = Along(point) - track.GetStart(IsVertical());
    const int32_t room = track.GetExtent(IsVertical()) - thumbLength_;
    // The inverse of UpdateThumb: over 0..100 with 100 pixels of room, a pointer at 60 that
    // grabbed the thumb 10 pixels in gives position 50. Without room the thumb cannot travel and
    // the division is skipped.
    if (room > 0)
        SetPosition(RoundAway(minimum_ + static_cast<double>(a - grabOffset_) * (maximum_ - minimum_) / room));
    return true;
}

bool ScrollBar::OnMouseWheelDelta(const Point&, int delta, uint32_t modifiers)
{
    if (IsRangeEmpty())
        return true;
    // A positive delta lowers the position: one notch of 120 at step 40 changes it by -40, by -400
    // with Shift, and by about -13 with Ctrl.
    double change = -static_cast<double>(delta) / FrameCodes::kWheelNotch * wheelStep_;
    if ((modifiers & FrameCodes::kShift) != 0)
        change *= 10.0;
    if ((modifiers & FrameCodes::kCtrl) != 0)
        change /= 3.0;
    SetPosition(RoundAway(position_ + change));
    return true;
}

void ScrollBar::OnTimer(uint32_t id)
{
    if (delayRunning_ && id == delayTimer_) {
        if (Canvas* canvas = GetCanvas()) {
            canvas->StopTimer(delayTimer_);
            repeatTimer_ = canvas->StartTimer(this, GetRepeatInterval(), false);
            repeatRunning_ = true;
        }
        // Cleared even without a canvas, so that the delay is never handled twice.
        delayRunning_ = false;
        return;
    }
    if (repeatRunning_ && id == repeatTimer_)
        Repeat();
}

void ScrollBar::Repeat()
{
    Frame* const frame = GetFrame();
    if (frame == nullptr)
        return;
    // A timer tick carries no pointer position, so it is read now and moved from frame to bar
    // coordinates.
    const Point inFrame = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame);
    const Point point(inFrame.x - GetFramePosition().x, inFrame.y - GetFramePosition().y);
    const int32_t buttonStep = page_ / 10;
    switch (dragMode_) {
    case kDecreasing:
        // Off the button nothing steps, but the timer keeps running, so stepping resumes when the
        // pointer returns.
        if (GetDecreaseButtonRect().Contains(point))
            Step(-buttonStep);
        break;
    case kIncreasing:
        if (GetIncreaseButtonRect().Contains(point))
            Step(buttonStep);
        break;
    case kTrackPaging: {
        const Rect track = GetTrackRect();
        if (!track.Contains(point))
            break;
        // Over the thumb the paging has arrived: nothing until the pointer leaves it.
        const int32_t g = Along(point) - track.GetStart(IsVertical());
        if (g < thumbOffset_)
            Step(-page_);
        else if (g > thumbOffset_ + thumbLength_ - 1)
            Step(page_);
        break;
    }
    default:
        break;
    }
}

}  // namespace UI
