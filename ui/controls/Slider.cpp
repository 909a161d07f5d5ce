#include "ui/controls/Slider.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/KeyCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include <unicode/uchar.h>

#include "ui/canvas/Canvas.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/SliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

namespace {

// The key modifier flags: Ctrl, Shift and the third modifier.
constexpr uint32_t kKeyCtrl = 0x08;
constexpr uint32_t kKeyShift = 0x10;
constexpr uint32_t kKeyModifiers = 0x38;
// The canvas font the inline editor's measuring text is measured in.
constexpr int32_t kInlineEditFontId = 4;

constexpr uint32_t kTrackColor = 0xFF888888u;
constexpr uint32_t kHandleColor = 0xFFAAAAAAu;
constexpr uint32_t kOutlineColor = 0xFF000000u;
constexpr uint32_t kReadoutColor = 0xFF000000u;

}  // namespace

Slider::Slider(Frame* frame, Window* parent, const String& name, int orientation)
    : Window(frame, parent, name), orientation_(orientation), vertical_(orientation != 0)
{
    // A group's slider puts its readout beside the group, in the group's parent.
    Window* readoutParent = parent;
    if (parent != nullptr && dynamic_cast<SliderGroup*>(parent) != nullptr)
        readoutParent = parent->GetParent();
    auto* readout = new Text(frame, readoutParent, name + " Readout Text", String(""), std::nullopt, 4, std::nullopt,
                             kReadoutColor);
    readout_ = WindowRef(readout);

    if (Canvas* canvas = GetCanvas())
        RegisterCaselessEnumType<HAlignment>(canvas->GetPropertyTypeRegistry(), kHAlignmentTypeName,
                                             {String("Left"), String("Center"), String("Right")});
    // A style sheet's value takes the default's place without a signal: each handler runs once
    // on what the property holds after adding.
    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* signal = GetAddedPropertySignal(added)) {
            signal->Connect(*this, handler);
            handler();
        }
    };
    connect(AddTypedProperty(kReadoutHorizontalAlignment, kHAlignmentTypeName, HAlignment::Left),
            [this] { PlaceReadoutHorizontal(); });
    connect(AddUIntProperty(kReadoutTextColor, "Color", kReadoutColor), [this] {
        if (Text* text = GetReadout())
            text->SetColorProperty(GetUIntProperty(kReadoutTextColor).value_or(kReadoutColor));
    });
    connect(AddBoolProperty(kReadoutVisible, "Bool", true), [this] {
        if (Text* text = GetReadout())
            text->SetVisible(GetBoolProperty(kReadoutVisible).value_or(true));
    });
    AddTypedProperty(kSensitivity, "Checked Float", checked_value<float>());

    parentConnection_ = GetParentChangedSignal().Connect(*this, [this] { AdoptReadout(); });
    frameConnection_ = GetFrameChangedSignal().Connect(*this, [this] { AdoptReadout(); });
    Native::AnnounceControl(this);
}

Slider::~Slider()
{
    // The window's own teardown reports parent changes; the readout must not follow them.
    parentConnection_.Disconnect();
    frameConnection_.Disconnect();
    StopRepeatTimer();
    delete GetReadout();
}

Text* Slider::GetReadout() const
{
    return static_cast<Text*>(readout_.Get());
}

Window* Slider::GetReadoutHome() const
{
    Window* const parent = GetParent();
    return parent != nullptr ? parent->GetParent() : nullptr;
}

void Slider::AdoptReadout()
{
    Text* const readout = GetReadout();
    if (readout == nullptr || IsDestroying())
        return;
    Window::SetParent(readout, GetReadoutHome(), GetFrame());
    PlaceReadout();
}

void Slider::StartDragWithOffset(int offset)
{
    if (!HoldsCapture()) {
        const WindowRef self(this);
        CaptureAndFocus();
        if (!self)
            return;
    }
    dragOffset_ = offset;
    mode_ = kDragging;
    dragStart_ = position_;
}

// Geometry.

Rect Slider::GetTrackRect() const
{
    return Rect(0, GetWidth() - 1, 0, GetHeight() - 1);
}

void Slider::GetHandleExtents(int& before, int& after) const
{
    before = static_cast<int>(GetHandleLength());
    after = static_cast<int>(GetHandleLength());
}

int Slider::PositionFromPoint(const Point& point, bool clamp) const
{
    const Rect track = GetTrackRect();
    const int64_t length = GetHandleLength();
    const int64_t q =
        IsVertical() ? int64_t{track.y2} - point.y + 1 - length : int64_t{point.x} - track.x1 + 1 - length;
    if (clamp)
        return static_cast<int>(std::clamp<int64_t>(q, 0, range_));
    return static_cast<int>(std::clamp<int64_t>(q, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int Slider::DragDeltaFromPoint(const Point& point, unsigned int start) const
{
    const Rect track = GetTrackRect();
    const int64_t d = IsVertical() ? int64_t{track.y2} - point.y - start - 1 : int64_t{point.x} - track.x1 - start - 1;
    return static_cast<int>(std::clamp<int64_t>(d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

Rect Slider::GetHandleRect() const
{
    const auto position = static_cast<int32_t>(position_);
    const auto length = static_cast<int32_t>(GetHandleLength());
    if (IsVertical())
        return Rect(0, GetWidth() - 1, GetHeight() - length - position, GetHeight() - position - 1);
    return Rect(position, position + length - 1, 0, GetHeight() - 1);
}

Rect Slider::GetHorizontalReadoutRect() const
{
    if (IsVertical())
        return Rect();
    const int32_t left = readoutOffsetX + GetWidth();
    const int32_t top = readoutOffsetY + GetHeight() / 2 - readoutHeight_ / 2;
    return Rect(left, left - 1 + readoutWidth_, top, top + readoutHeight_ - 1);
}

Rect Slider::GetVerticalReadoutRect() const
{
    if (!IsVertical())
        return Rect();
    const int32_t left = GetWidth() / 2 + readoutOffsetX - readoutWidth_ / 2;
    const int32_t top = GetHeight() + readoutOffsetY;
    return Rect(left, left + readoutWidth_ - 1, top, top + readoutHeight_ - 1);
}

bool Slider::HitsHandle(const Point& point) const
{
    int before = 0;
    int after = 0;
    GetHandleExtents(before, after);
    const int64_t q = PositionFromPoint(point, false);
    const int64_t position = position_;
    return position - before <= q && q <= position + after && AcceptsHandlePoint(point);
}

bool Slider::ContainsPoint(const Point& point) const
{
    return GetHitRect().Contains(point) || OrientedReadoutRect().Contains(point);
}

void Slider::UpdatePositionRange()
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    if (w < 3 || h < 3)
        return;
    // Signed: a track shorter than the handle has no room at all, not a wrapped-around range.
    const int64_t room = GetTrackRect().GetExtent(IsVertical()) - int64_t{GetHandleLength()};
    const auto range =
        static_cast<unsigned int>(std::clamp<int64_t>(room, 0, std::numeric_limits<unsigned int>::max()));
    if (range == range_)
        return;
    unsigned int position = 0;
    if (range_ != 0) {
        const float scaled = static_cast<float>(position_) / static_cast<float>(range_) * static_cast<float>(range);
        position = static_cast<unsigned int>(std::round(scaled));
    }
    StoreRange(range, position);
}

void Slider::StoreRange(unsigned int range, unsigned int position)
{
    range_ = range;
    position_ = std::min(position, range_);
    InvalidateWhole();
}

void Slider::Layout()
{
    UpdatePositionRange();
    Text* const readout = GetReadout();
    const int32_t textHeight = readout != nullptr ? readout->GetHeight() : 0;
    if (IsVertical()) {
        readoutWidth_ = static_cast<int>(readoutWidthOverride_.ValueOr(30));
        readoutHeight_ = verticalReadoutHeightOverride.ValueOr(textHeight);
        PlaceReadoutVertical();
    } else {
        readoutWidth_ = static_cast<int>(readoutWidthOverride_.ValueOr(50));
        readoutHeight_ = horizontalReadoutHeightOverride.ValueOr(textHeight - 2);
        PlaceReadoutHorizontal();
    }
}

void Slider::SetReadoutWidth(checked_value<unsigned int> width)
{
    if (width == readoutWidthOverride_)
        return;
    readoutWidthOverride_ = width;
    Layout();
}

// The readout.

Point Slider::ToReadoutParent(const Point& point) const
{
    const Point inFrame = point + GetFramePosition();
    const Text* const readout = GetReadout();
    const Window* const parent = readout != nullptr ? readout->GetParent() : nullptr;
    if (parent == nullptr)
        return inFrame;
    return Point(inFrame.x - parent->GetFramePosition().x, inFrame.y - parent->GetFramePosition().y);
}

void Slider::SetReadoutText(const String& text)
{
    if (Text* readout = GetReadout())
        readout->SetText(text);
    PlaceReadout();
}

void Slider::PlaceReadout()
{
    if (IsVertical())
        PlaceReadoutVertical();
    else
        PlaceReadoutHorizontal();
}

void Slider::PlaceReadoutVertical()
{
    Text* const readout = GetReadout();
    if (readout == nullptr)
        return;
    const Rect box = GetVerticalReadoutRect();
    const int32_t tw = readout->GetWidth();
    const int32_t th = readout->GetHeight();
    int32_t x = 0;
    if (readoutCentred) {
        x = std::max(box.x1 + ((box.x2 - box.x1) - (tw - 1)) / 2 - 2, 0);
    } else {
        const int32_t m = box.x2 - (tw - 1);
        x = std::min(box.x1 + (m - box.x1) / 2 + 1, m);
    }
    const int32_t y = box.y1 + ((box.y2 - box.y1) - (th - 1)) / 2;
    const Point at = ToReadoutParent(Point(x, y));
    readout->SetBounds(at.x, at.y, tw, th);
}

void Slider::PlaceReadoutHorizontal()
{
    Text* const readout = GetReadout();
    if (readout == nullptr)
        return;
    if (!IsVertical()) {
        const int32_t tw = readout->GetWidth();
        const int32_t th = readout->GetHeight();
        const Point anchor(readoutOffsetX + GetWidth(), GetHeight() / 2 + readoutOffsetY);
        int32_t left = anchor.x - tw;
        switch (GetTypedProperty<HAlignment>(kReadoutHorizontalAlignment).value_or(HAlignment::Right)) {
        case HAlignment::Center:
            left = anchor.x - tw / 2;
            break;
        case HAlignment::Left:
            left = anchor.x;
            break;
        case HAlignment::Right:
            break;
        }
        const Point at = ToReadoutParent(Point(left, anchor.y - th / 2));
        readout->SetBounds(at.x, at.y, tw, th);
    }
    if (horizontalReadoutHeightOverride.IsValid() && horizontalReadoutHeightOverride.Get() == 0)
        readout->Hide();
}

// Position.

String Slider::GetAccessibleRangeText(bool maximum) const
{
    return maximum ? String("%1").Arg(GetRange()) : String("0");
}

bool Slider::TakeAccessibleValue(const String& text)
{
    const std::optional<uint32_t> position = text.ToUInt(10);
    if (!position)
        return false;
    SetPosition(*position);
    UserPositionChanged.Emit(*position);
    return true;
}

void Slider::ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot)
{
    UserPositionChanged.Connect(tracker, std::move(slot));
}

void Slider::SetPosition(unsigned int position)
{
    const unsigned int clamped = std::min(position, range_);
    const bool changed = clamped != position_;
    position_ = clamped;
    PlaceReadout();
    if (!changed)
        return;
    PositionChanged.Emit(position_);
    InvalidateWhole();
}

void Slider::MoveToPoint(const Point& point)
{
    auto q = static_cast<unsigned int>(PositionFromPoint(point, true));
    if (!snapPositions.empty()) {
        unsigned int best = snapPositions.front();
        int64_t bestDistance = std::numeric_limits<int64_t>::max();
        // "<=": of two equally near positions the later one wins.
        for (const unsigned int snap : snapPositions) {
            const int64_t distance = std::llabs(int64_t{snap} - int64_t{q});
            if (distance <= bestDistance) {
                best = snap;
                bestDistance = distance;
            }
        }
        q = best;
    }
    const unsigned int before = position_;
    SetPosition(q);
    if (position_ != before)
        UserPositionChanged.Emit(position_);
}

// Input.

bool Slider::HoldsCapture() const
{
    return HasMouseCapture();
}

void Slider::TakeFocus()
{
    if (!takesFocus) {
        FocusRequested.Emit();
        return;
    }
    RequestFocus();
}

void Slider::CaptureAndFocus()
{
    CaptureMouse();
    TakeFocus();
    Captured.Emit();
}

void Slider::StartRepeatTimer(uint32_t intervalMs, bool oneShot)
{
    StopRepeatTimer();
    if (Canvas* canvas = GetCanvas()) {
        repeatTimer_ = canvas->StartTimer(this, intervalMs, oneShot);
        repeatRunning_ = true;
    }
}

void Slider::StopRepeatTimer()
{
    if (repeatRunning_) {
        if (Canvas* canvas = GetCanvas())
            canvas->StopTimer(repeatTimer_);
    }
    repeatRunning_ = false;
}

bool Slider::HandlePress(const Point& point)
{
    const bool alt = Native::IsAltDown();
    const bool shift = Native::IsShiftDown();
    const bool ctrl = Native::IsControlDown();
    if ((alt && !shift) || (alt && shift && ctrl)) {
        AltClicked.Emit();
        Pressed.Emit();
        MouseActivity.Emit();
        return true;
    }
    if (!IsVertical() && GetHorizontalReadoutRect().Contains(point)) {
        TakeFocus();
        Pressed.Emit();
        MouseActivity.Emit();
        return true;
    }
    const bool onReadout = IsVertical() && GetVerticalReadoutRect().Contains(point);
    const bool onHandle = HitsHandle(point);
    const int g = PositionFromPoint(point, false);
    const Rect hit = GetHitRect();
    Point p = point;
    if (!hit.Contains(p) && !onHandle && !onReadout) {
        if (!InArrowRect(p)) {
            if (!pressOutsideConsumed)
                return false;
            Pressed.Emit();
            MouseActivity.Emit();
            return true;
        }
        const WindowRef self(this);
        mode_ = kArrowWaiting;
        StartRepeatTimer(kRepeatDelayMs, true);
        ArrowStep.Emit(GetIncrementArrowRect().Contains(p), PositionFromPoint(p, true), false);
        if (!self)
            return true;
        CaptureAndFocus();
        if (!self)
            return true;
        InvalidateWhole();
        Pressed.Emit();
        MouseActivity.Emit();
        return true;
    }
    if (!onHandle && !onReadout) {
        const Rect track = GetTrackRect();
        p = Point(std::clamp(p.x, track.x1, std::max(track.x1, track.x2)),
                  std::clamp(p.y, track.y1, std::max(track.y1, track.y2)));
    }
    const WindowRef self(this);
    CaptureAndFocus();
    if (self)
        Pressed.Emit();
    if (!self)
        return true;
    if (onHandle || onReadout) {
        dragOffset_ = g - static_cast<int>(position_);
        mode_ = kDragging;
    } else if (!trackPressPages) {
        MoveToPoint(p);
        if (!self)
            return true;
        dragOffset_ = 0;
        mode_ = kDragging;
    } else {
        mode_ = kPageWaiting;
        StartRepeatTimer(kRepeatDelayMs, true);
        PageStep.Emit(static_cast<int64_t>(position_) < g, g, false);
        if (!self)
            return true;
    }
    dragStart_ = position_;
    InvalidateWhole();
    MouseActivity.Emit();
    return true;
}

void Slider::OnTimer(uint32_t id)
{
    if (!repeatRunning_ || id != repeatTimer_ || !HoldsCapture())
        return;
    switch (mode_) {
    case kPageWaiting:
        // The one-shot delay is over; it goes by itself.
        repeatRunning_ = false;
        StartRepeatTimer(kRepeatIntervalMs, false);
        mode_ = kPageRepeating;
        break;
    case kArrowWaiting:
        repeatRunning_ = false;
        StartRepeatTimer(kRepeatIntervalMs, false);
        mode_ = kArrowRepeating;
        break;
    case kPageRepeating:
    case kArrowRepeating:
        break;
    default:
        return;
    }
    Frame* const frame = GetFrame();
    const Point inFrame = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame);
    const Point point(inFrame.x - GetFramePosition().x, inFrame.y - GetFramePosition().y);
    const int g = PositionFromPoint(point, false);
    const bool increase = static_cast<int64_t>(position_) < g;
    if (mode_ == kPageRepeating)
        PageStep.Emit(increase, g, true);
    else
        ArrowStep.Emit(increase, g, true);
}

bool Slider::OnLeftDown(const Point& point, uint32_t modifiers)
{
    if (passShiftClicks_ && (modifiers & FrameCodes::kShift) != 0)
        return false;
    return HandlePress(point);
}

bool Slider::OnLeftDoubleClick(const Point& point, uint32_t modifiers)
{
    if (passShiftClicks_ && (modifiers & FrameCodes::kShift) != 0)
        return false;
    if (!doubleClickEdits)
        return OnLeftDown(point, modifiers);
    if (OrientedReadoutRect().Contains(point)) {
        EditReadoutInline();
        return true;
    }
    if (!InArrowRect(point)) {
        DoubleClicked.Emit();
        return true;
    }
    return OnLeftDown(point, modifiers);
}

bool Slider::OnLeftUp(const Point&, uint32_t)
{
    if (!HoldsCapture())
        return true;
    ReleaseMouse();
    dragOffset_ = checked_value<int>();
    mode_ = kIdle;
    dragStart_ = checked_value<unsigned int>();
    StopRepeatTimer();
    const WindowRef self(this);
    MouseReleased.Emit();
    if (!self)
        return true;
    InteractionEnded.Emit();
    if (self)
        InvalidateWhole();
    return true;
}

bool Slider::OnRightDown(const Point& point, uint32_t)
{
    const WindowRef self(this);
    RightPressed.Emit();
    if (self && rightPressMoves && GetHitRect().Contains(point)) {
        MoveToPoint(point);
        return true;
    }
    return false;
}

bool Slider::OnMouseMove(const Point& point, uint32_t modifiers)
{
    if (!HoldsCapture())
        return false;
    const WindowRef self(this);
    MouseActivity.Emit();
    if (!self || mode_ != kDragging)
        return true;
    const int off = dragOffset_.ValueOr(0);
    const unsigned int start = dragStart_.ValueOr(position_);
    const std::optional<checked_value<float>> sensitivity = GetCheckedFloatProperty(kSensitivity);
    if (snapPositions.empty() && (modifiers & FrameCodes::kCtrl) != 0) {
        int before = 0;
        int after = 0;
        GetHandleExtents(before, after);
        const Point q(point.x - off - before, point.y + off - after);
        DragDelta.Emit(start, DragDeltaFromPoint(q, start));
    } else if (sensitivity && sensitivity->IsValid() && sensitivity->Get() != 0.0f) {
        const Point q(point.x - off, point.y + off);
        const double scaled = std::trunc(static_cast<double>(DragDeltaFromPoint(q, start)) * sensitivity->Get());
        DragDelta.Emit(start, static_cast<int>(std::clamp<double>(scaled, std::numeric_limits<int>::min(),
                                                                  std::numeric_limits<int>::max())));
    } else {
        MoveToPoint(Point(point.x - off, point.y + off));
        if (self)
            dragStart_ = position_;
    }
    return true;
}

bool Slider::OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat)
{
    if (std::find(ignoredKeys.begin(), ignoredKeys.end(), key) != ignoredKeys.end())
        return false;
    const bool alt = Native::IsAltDown();
    if ((key == kF2Key || key == kKeypadEnterKey) && (modifiers & kKeyModifiers) == 0 && !alt) {
        if (OrientedReadoutRect().IsEmpty())
            EditRequested.Emit();
        else
            EditReadoutInline();
        return true;
    }
    unsigned int step = 1;
    if ((modifiers & kKeyShift) != 0 && !alt)
        step = 2;
    if ((modifiers & kKeyCtrl) != 0)
        step -= 1;
    switch (key) {
    case kUpKey:
    case kRightKey:
        KeyStep.Emit(true, step, repeat);
        return true;
    case kLeftKey:
    case kDownKey:
        KeyStep.Emit(false, step, repeat);
        return true;
    case kPageUpKey:
        KeyStep.Emit(true, step + 1, repeat);
        return true;
    case kPageDownKey:
        KeyStep.Emit(false, step + 1, repeat);
        return true;
    case kHomeKey:
        KeyStep.Emit(vertical_, checked_value<unsigned int>(), repeat);
        return true;
    case kEndKey:
        KeyStep.Emit(!vertical_, checked_value<unsigned int>(), repeat);
        return true;
    default:
        return false;
    }
}

bool Slider::OnKeyUp(uint32_t, uint32_t)
{
    KeyReleased.Emit();
    return true;
}

// Inline editing.

void Slider::GetInlineEditPlacement(int& width, Point& centre) const
{
    std::optional<int> measured;
    if (inlineEditMeasuringText.IsValid()) {
        Canvas* const canvas = GetCanvas();
        Font* const font = canvas != nullptr ? canvas->GetFont(kInlineEditFontId) : nullptr;
        const float scale = GetFrameDisplayScale();
        measured = font != nullptr ? font->GetTextWidth(inlineEditMeasuringText.Get(), scale) : 0;
    }
    if (IsVertical()) {
        const Rect box = GetVerticalReadoutRect();
        width = measured.value_or(static_cast<int>(box.Width()));
        centre = Point(box.x1 - 1 + (readoutCentred ? 0 : 5) + width / 2,
                       box.y1 - 1 + static_cast<int32_t>(box.Height()) / 2);
        return;
    }
    const int bw = readoutWidth_;
    const int bh = readoutHeight_;
    width = measured.value_or(bw - bh + 2);
    centre = Point(readoutOffsetX + GetWidth() + bh - bw - 2 + width / 2, readoutOffsetY + GetHeight() - bh + bh / 2);
}

std::vector<char> RefusedNumberEntryCharacters()
{
    constexpr uint32_t kRefusedCategories = U_GC_L_MASK | U_GC_P_MASK | U_GC_S_MASK | U_GC_Z_MASK;
    std::vector<char> rejected;
    for (UChar32 c = 0; c <= 254; ++c) {
        const bool blank = (c >= 9 && c <= 13) || c == 32;
        const bool allowedSign = c == ',' || c == '-' || c == '.';
        if (blank || (!allowedSign && (U_GET_GC_MASK(c) & kRefusedCategories) != 0))
            rejected.push_back(static_cast<char>(static_cast<unsigned char>(c)));
    }
    return rejected;
}

std::vector<char> Slider::GetRejectedEditCharacters() const
{
    return RefusedNumberEntryCharacters();
}

void Slider::EditReadoutInline()
{
    if (!inlineEditingEnabled)
        return;
    int width = 0;
    Point centre;
    GetInlineEditPlacement(width, centre);
    const std::vector<char> rejected = GetRejectedEditCharacters();
    String text = inlineEditMeasuringText.IsValid() ? inlineEditMeasuringText.Get()
                                                    : (GetReadout() != nullptr ? GetReadout()->GetText() : String(""));
    const WindowRef self(this);
    const bool accepted =
        EditTextInline(GetFramePosition() + centre, text, width, rejected, inlineEditAlignment.ValueOr(0));
    // The entry ran a message loop: anything may have gone meanwhile.
    if (!self)
        return;
    if (accepted)
        TextEntered.Emit(text);
    if (self)
        TakeFocus();
}

// Look and state.

void Slider::Paint(DrawContext& dc)
{
    const Rect client = GetClientRect();
    dc.FillRect(client, DrawContext::kFill, kTrackColor, 255);
    dc.FillRect(client, DrawContext::kFrame, kOutlineColor, 255);
    const Rect handle = GetHandleRect();
    dc.FillRect(handle, DrawContext::kFill, kHandleColor, 255);
    dc.FillRect(handle, DrawContext::kFrame, kOutlineColor, 255);
    Window::Paint(dc);
}

Rect Slider::GetFocusRect() const
{
    const std::optional<checked_value<Rect>> override = GetCheckedRectProperty("Focus Rect Override");
    if (override && override->IsValid())
        return Window::GetFocusRect();
    return GetTrackRect().Translated(GetFramePosition());
}

void Slider::OnEnabledChanged(bool enabled)
{
    const uint8_t alpha = enabled ? 255 : GetDisabledAlpha();
    if (alpha == GetSubtreeAlpha())
        return;
    // The readout is not a child: it dims with the slider by hand.
    SetSubtreeAlpha(alpha);
    if (Text* readout = GetReadout())
        readout->SetSubtreeAlpha(alpha);
}

void Slider::OnAlphaChanged(uint8_t, int)
{
    if (Text* readout = GetReadout())
        readout->SetAlpha(GetOwnAlpha());
}

}  // namespace UI
