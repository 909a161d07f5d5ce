/*
 * Draws and lays out a slider whose position is a pixel count, and the group that joins it to a
 * float parameter, labels and a readout text. UpdatePositionRange derives the range from the
 * window's size, PositionFromPoint turns a point into a position, and the paint methods turn the
 * position back into pixels; all rely on the same 12-pixel inset. Readout and labels are children
 * of other windows, so placing, showing and dimming them is done by hand here. The group replaces
 * its labels first, then makes and connects the slider, then takes in text, palette and parameter.
 */
#include "ui/proper/CorvelProperSlider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Text.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowAnimator.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/PixelOps.h"
#include "ui/palette/Palette.h"
#include "ui/proper/CorvelLabel.h"

namespace UI {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
// The handle reaches this far either side of its centre; the whole handle is 23 pixels.
constexpr int32_t kHandleHalf = 11;
// Twelve pixels before the centre at position 0, twelve after it at the far end, and the centre
// itself. A 100-pixel track gives positions 0 to 75, centres 12 to 87 and handle edges from 1 to
// 98.
constexpr int32_t kMinimumTrack = 25;
constexpr int32_t kHorizontalReadoutWidth = 32;

// Null while the window has no canvas, so callers test the result before asking for an entry.
const Palette* PaletteOf(const Window& window)
{
    Canvas* const canvas = window.GetCanvas();
    return canvas != nullptr ? canvas->GetPalette() : nullptr;
}

// a x the colour's alpha byte, with a the window's alpha as a fraction; halves to even.
uint8_t ScaledAlpha(uint8_t windowAlpha, uint32_t color)
{
    // A window alpha of 128 with a colour alpha of 128 gives 64.25, stored as 64; the result
    // cannot exceed 255.
    const float a = static_cast<float>(windowAlpha) / 255.0f;
    return static_cast<uint8_t>(std::nearbyint(a * static_cast<float>(color >> 24)));
}

// The cursor in the slider's coordinates.
Point CursorIn(const Window& window)
{
    const Point inFrame = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(window.GetFrame());
    return Point(inFrame.x - window.GetFramePosition().x, inFrame.y - window.GetFramePosition().y);
}

}  // namespace

CorvelProperSlider::CorvelProperSlider(Frame* frame, Window* parent, const String& name, int orientation)
    : Slider(frame, parent, name, orientation)
{
    SetPassShiftClicks(true);
    AdoptReadout();
    if (Text* readout = GetReadout()) {
        if (!readout->IsEnabled()) {
            readout->SetEnabled(true);
            readout->InvalidateWhole();
        }
        if (!IsVertical()) {
            readout->SetAutoSize(false);
            readout->ResizeWidth(kHorizontalReadoutWidth);
            readout->SetTypedProperty("HAlignment", HAlignment::Center);
        }
        readout->GetMouseDownSignal().Connect(*this, [this] {
            // A handler of PressedOnReadout may destroy this slider, so self is tested before the
            // object is touched again.
            const WindowRef self(this);
            PressedOnReadout.Emit();
            if (self)
                HandlePress(CursorIn(*this));
        });
        readout->GetDoubleClickSignal().Connect(*this, [this] { OnLeftDoubleClick(CursorIn(*this), 0); });
    }
    // Called from a constructor, this runs this class's version even if a subclass overrides it.
    // It follows AdoptReadout because it colours and places the readout.
    OnPaletteChanged();
}

CorvelProperSlider::~CorvelProperSlider() = default;

Window* CorvelProperSlider::GetReadoutHome() const
{
    // In a group the readout sits beside the group; a slider on its own keeps it beside itself.
    Window* const parent = GetParent();
    if (dynamic_cast<SliderGroup*>(parent) != nullptr)
        return parent->GetParent();
    return parent;
}

void CorvelProperSlider::GetDragMargins(int& before, int& after) const
{
    before = kDragMargin;
    after = kDragMargin;
}

void CorvelProperSlider::GetHandleExtents(int& before, int& after) const
{
    // Asks the virtual method, so a subclass that changes the drag margins changes these extents
    // too.
    GetDragMargins(before, after);
}

void CorvelProperSlider::ReadMarkerColor()
{
    if (const std::optional<uint32_t> color = GetPaletteColor(kMarkerColorEntry))
        secondMarkerColor = *color;
}

void CorvelProperSlider::OnPaletteChanged()
{
    ReadMarkerColor();
    const Palette* const palette = PaletteOf(*this);
    // A missing palette or entry yields 0, whose alpha byte is 0, so ScaledAlpha makes that part
    // of the groove transparent.
    const auto color = [palette](const char* entry) {
        return palette != nullptr ? palette->GetColor(entry).value_or(0u) : 0u;
    };
    const auto integer = [palette](const char* entry) {
        return palette != nullptr ? palette->GetInt(entry).value_or(0) : 0;
    };
    SetColorProperty(color("SliderColor"));
    if (Text* readout = GetReadout())
        readout->SetColorProperty(color("SliderReadoutTextColor"));
    activeColor_ = color(kActiveColorEntry);
    passiveColor_ = color(kPassiveColorEntry);
    handleColor_ = color(kHandleColorEntry);
    horizontalReadoutHeightOverride = integer("SliderHReadoutHeightInt");
    verticalReadoutHeightOverride = integer("SliderVReadoutHeightInt");
    readoutOffsetY = integer("SliderHReadoutTextOffsetInt");
    // Both placements use readoutOffsetY, so the readout is moved after the new offset is read.
    if (IsVertical())
        PlaceReadoutVertical();
    else
        PlaceReadoutHorizontal();
    InvalidateWhole();
}

void CorvelProperSlider::UpdatePositionRange()
{
    const int32_t length = IsVertical() ? GetHeight() : GetWidth();
    const int32_t across = IsVertical() ? GetWidth() : GetHeight();
    if (length < kMinimumTrack || across < 3)
        return;
    const auto travel = static_cast<unsigned int>(length - kMinimumTrack);
    if (travel == GetRange())
        return;
    // The handle keeps its share of the track: growing from 100 to 125 pixels takes the range from
    // 75 to 100 and position 30 to 40. A range of 0 gives nothing to scale from, so the position
    // starts at 0.
    const unsigned int position =
        GetRange() == 0 ? 0u : LinearMap<unsigned int>(GetPosition(), 0u, GetRange(), 0u, travel);
    StoreRange(travel, position);
}

int CorvelProperSlider::PositionFromPoint(const Point& point, bool clamp) const
{
    // Vertical positions grow upwards while y grows downwards: in a height of 100, y = 87 is
    // position 0 and y = 12 is position 75. The 64-bit arithmetic keeps extreme coordinates from
    // overflowing.
    const int64_t q =
        IsVertical() ? int64_t{GetHeight()} - 1 - point.y - kHandleInset : int64_t{point.x} - kHandleInset;
    if (clamp)
        return static_cast<int>(std::clamp<int64_t>(q, 0, GetRange()));
    // Without clamping to the track the result may be negative or beyond the range, which tells
    // how far outside the point lies.
    return static_cast<int>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

Rect CorvelProperSlider::GetHorizontalReadoutRect() const
{
    if (IsVertical())
        return Rect();
    const int32_t w = GetWidth();
    const int32_t height = GetReadoutBoxHeight();
    const int32_t top = GetHeight() / 2 - height / 2;
    // Rect takes x1, x2, y1, y2, both ends inclusive. A slider 100 wide and 21 high with a 32 by
    // 15 box and no x offset gives x 100 to 131 and y 3 to 17.
    return Rect(w + readoutOffsetX, w - 1 + readoutOffsetX + GetReadoutBoxWidth(), top, top + height - 1);
}

Rect CorvelProperSlider::GetVerticalReadoutRect() const
{
    if (!IsVertical())
        return Rect();
    const int32_t width = GetReadoutBoxWidth();
    const int32_t left = GetWidth() / 2 - width / 2;
    const int32_t top = GetHeight() + readoutOffsetY;
    return Rect(left, left + width - 1, top, top + GetReadoutBoxHeight() - 1);
}

void CorvelProperSlider::MoveReadout(int32_t x, int32_t y, bool centreX, bool centreY)
{
    Text* const readout = GetReadout();
    if (readout == nullptr)
        return;
    // The readout lives in another window: through frame coordinates into its parent's.
    Point at(x + GetFramePosition().x, y + GetFramePosition().y);
    if (const Window* parent = readout->GetParent())
        at = Point(at.x - parent->GetFramePosition().x, at.y - parent->GetFramePosition().y);
    // With the slider at (40, 10) in the frame and the readout's parent at (30, 0), the point
    // (100, 10) has become (110, 20). Centring a readout 15 high then takes off 7, giving y = 13.
    if (centreX)
        at.x -= readout->GetWidth() / 2;
    if (centreY)
        at.y -= readout->GetHeight() / 2;
    readout->SetPosition(at.x, at.y);
}

void CorvelProperSlider::PlaceReadoutHorizontal()
{
    if (!IsVertical())
        MoveReadout(GetWidth() + readoutOffsetX, GetHeight() / 2 + readoutOffsetY, false, true);
}

void CorvelProperSlider::PlaceReadoutVertical()
{
    if (IsVertical())
        MoveReadout(GetWidth() / 2 + readoutOffsetX, GetHeight() + readoutOffsetY, true, false);
}

void CorvelProperSlider::PlaceReadout()
{
    // Each call returns at once for the other orientation, so just one of them moves the readout.
    PlaceReadoutHorizontal();
    PlaceReadoutVertical();
}

void CorvelProperSlider::Layout()
{
    Slider::Layout();
    PlaceReadoutHorizontal();
    PlaceReadoutVertical();
}

void CorvelProperSlider::OnShow()
{
    // The readout is not a child of the slider, so the slider's visibility has to be passed on to
    // it.
    if (Text* readout = GetReadout())
        readout->Show();
}

void CorvelProperSlider::OnHide()
{
    if (Text* readout = GetReadout())
        readout->Hide();
}

void CorvelProperSlider::OnEnabledChanged(bool enabled)
{
    Text* const readout = GetReadout();
    if (readout == nullptr)
        return;
    readout->SetEnabled(enabled);
    const uint8_t alpha = enabled ? 255 : kDisabledReadoutAlpha;
    if (readout->GetSubtreeAlpha() != alpha) {
        readout->SetSubtreeAlpha(alpha);
        readout->InvalidateWhole();
    }
    // Paint picks the active alpha by IsEnabled, so the groove has to be repainted as well.
    InvalidateWhole();
}

void CorvelProperSlider::Paint(DrawContext& dc)
{
    if (GetWidth() <= 0 || GetHeight() <= 0)
        return;
    const uint8_t a = GetEffectiveAlpha();
    const uint8_t passiveAlpha = ScaledAlpha(a, passiveColor_);
    // While disabled, the filled part keeps its colour but takes the passive alpha.
    const uint8_t activeAlpha = IsEnabled() ? ScaledAlpha(a, activeColor_) : passiveAlpha;
    // Mixed with the backdrop here and painted at alpha 255 later, so bars running beneath the
    // handle do not show through.
    const uint32_t handleFill = BlendPixel(kHandleBackdrop, handleColor_, ScaledAlpha(a, handleColor_));
    if (IsVertical())
        PaintVertical(dc, activeAlpha, passiveAlpha, handleFill);
    else
        PaintHorizontal(dc, activeAlpha, passiveAlpha, handleFill);
    // Goes straight to Window::Paint, so Slider's own painting is not drawn over this.
    Window::Paint(dc);
}

void CorvelProperSlider::PaintHorizontal(DrawContext& dc, uint8_t aa, uint8_t pa, uint32_t handleFill)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const auto c = static_cast<int32_t>(kHandleInset + GetPosition());
    // Fills a column span above and below a middle gap: height 21 fills rows 2 to 9 and 11 to 18,
    // height 20 fills 2 to 8 and 11 to 17. Empty spans are skipped, which the calls below rely on
    // near the ends.
    const auto bars = [&](int32_t x1, int32_t x2, uint32_t color, uint8_t alpha) {
        if (x2 < x1)
            return;
        dc.FillRect(Rect(x1, x2, 2, h / 2 + h % 2 - 2), DrawContext::kFill, color, alpha);
        dc.FillRect(Rect(x1, x2, h / 2 + 1, h - 3), DrawContext::kFill, color, alpha);
    };
    const bool fromStart = !fillOrigin.IsValid();
    dc.FillRect(Rect(2, 11, 2, h - 3), DrawContext::kFill, fromStart ? activeColor_ : passiveColor_,
                fromStart ? aa : pa);
    dc.FillRect(Rect(w - 12, w - 3, 2, h - 3), DrawContext::kFill, passiveColor_, pa);
    if (fromStart) {
        // The spans overlap under the handle, which is drawn last and hides it. Width 100 at
        // position 30 has c = 42: active 12 to 53, passive 42 to 87, handle 31 to 53.
        bars(12, c + 11, activeColor_, aa);
        bars(c, w - 13, passiveColor_, pa);
    } else {
        const unsigned int o = fillOrigin.Get();
        // An origin at either limit moves to the window's edge, so the active bars cross that
        // end's passive cap. Otherwise, in a width of 100, origin 20 gives x0 = 32, and position
        // 50 (c = 62) fills 32 to 61.
        const int32_t x0 = o == 0 ? 0 : o == GetRange() ? w - 1 : kHandleInset + static_cast<int32_t>(o);
        if (c < x0) {
            bars(c, x0 - 1, activeColor_, aa);
            bars(x0, w - 13, passiveColor_, pa);
            bars(12, c - 1, passiveColor_, pa);
        } else {
            bars(x0, c - 1, activeColor_, aa);
            bars(c, w - 13, passiveColor_, pa);
            bars(12, x0 - 1, passiveColor_, pa);
        }
    }
    // The handle must come after the bars to cover their ends. Two outline columns, two fills of
    // ten and the centre line make up its 23 pixels.
    dc.FillRect(Rect(c - kHandleHalf, c + kHandleHalf, 1, h - 2), DrawContext::kFrame, kBlack, 255);
    dc.FillRect(Rect(c, c, 1, h - 2), DrawContext::kFill, kBlack, 255);
    dc.FillRect(Rect(c - 10, c - 1, 2, h - 3), DrawContext::kFill, handleFill, 255);
    dc.FillRect(Rect(c + 1, c + 10, 2, h - 3), DrawContext::kFill, handleFill, 255);
}

void CorvelProperSlider::PaintVertical(DrawContext& dc, uint8_t aa, uint8_t pa, uint32_t handleFill)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const auto g = static_cast<int32_t>(GetPosition());
    const int32_t c = (h - 1) - kHandleInset - g;
    const auto bars = [&](int32_t y1, int32_t y2, uint32_t color, uint8_t alpha) {
        if (y2 < y1)
            return;
        dc.FillRect(Rect(2, w / 2 + w % 2 - 2, y1, y2), DrawContext::kFill, color, alpha);
        dc.FillRect(Rect(w / 2 + 1, w - 3, y1, y2), DrawContext::kFill, color, alpha);
    };
    const bool fromStart = !fillOrigin.IsValid();
    // When filling from the start, the caps shrink as the handle nears them. Height 100 at
    // position 70 has c = 17, so the top cap covers rows 2 to 5 and the handle begins at row 6.
    const int32_t k = fromStart ? std::min(c - 12, 11) : 11;
    dc.FillRect(Rect(2, w - 3, 2, k), DrawContext::kFill, passiveColor_, pa);
    // Position 4 in a height of 100 leaves the bottom cap rows 94 to 97; the handle's outline,
    // ending at 94, is painted over the first.
    const int32_t m = fromStart ? std::min(g, 10) : 10;
    dc.FillRect(Rect(2, w - 3, h - 2 - m, h - 3), DrawContext::kFill, fromStart ? activeColor_ : passiveColor_,
                fromStart ? aa : pa);
    if (fromStart) {
        bars(c + 12, h - 13, activeColor_, aa);
        bars(12, c - 12, passiveColor_, pa);
    } else {
        const auto o = static_cast<int32_t>(fillOrigin.Get());
        // An origin at a limit moves to the last row or to row 0, so the fill can reach that cap.
        // In a height of 100, origin 20 gives y0 = 67.
        const int32_t y0 = o == 0 ? h - 1 : o == static_cast<int32_t>(GetRange()) ? 0 : (h - 1) - kHandleInset - o;
        // A handle one step above the origin still comes here; its active span, y0 to c - 2, is
        // then empty and skipped.
        if (g < o + 2) {
            // The handle at or below the origin: active from the origin down to the handle.
            if (y0 == 0)
                bars(11, c - 12, activeColor_, aa);
            else
                bars(y0, c - 2, activeColor_, aa);
            // An origin below the upper limit has y0 of at least 13, so this recolours the top cap
            // when the origin is that limit.
            if (y0 < 10)
                dc.FillRect(Rect(2, w - 3, 2, 11), DrawContext::kFill, activeColor_, aa);
            if (y0 > 0)
                bars(12, (h - 1) - o - 12, passiveColor_, pa);
            bars(c + 12, h - 13, passiveColor_, pa);
        } else {
            // Origin 20 and position 50 in a height of 100 give y0 = 67 and c = 37: active rows 49
            // to 66, passive 12 to 25 and 67 to 87.
            bars(c + 12, y0 - 1, activeColor_, aa);
            bars(12, c - 12, passiveColor_, pa);
            bars(y0, h - 13, passiveColor_, pa);
        }
    }
    dc.FillRect(Rect(1, w - 2, c - kHandleHalf, c + kHandleHalf), DrawContext::kFrame, kBlack, 255);
    dc.FillRect(Rect(1, w - 2, c, c), DrawContext::kFill, kBlack, 255);
    dc.FillRect(Rect(2, w - 3, c - 10, c - 1), DrawContext::kFill, handleFill, 255);
    dc.FillRect(Rect(2, w - 3, c + 1, c + 10), DrawContext::kFill, handleFill, 255);
}

CorvelProperSliderGroup::CorvelProperSliderGroup(Frame* frame, Window* parent, const String& name,
                                                 const String& labelText, int orientation,
                                                 Controller::FloatParam* param, bool noSlider)
    : SliderGroup(frame, parent, name, String(""), orientation == 0 ? kHorizontal : kVertical, param)
{
    // Labels left by the base constructor are deleted and replaced with ones from MakeLabel.
    // secondLabel_ has to become null, since the loops over the labels use that test to skip it
    // until SplitLabelText makes one.
    delete label_;
    label_ = MakeLabel(" Label", String(""));
    delete secondLabel_;
    secondLabel_ = nullptr;
    if (Signal<>* signal = GetAddedPropertySignal(AddStringProperty(kLabel, "String", labelText)))
        signal->Connect(*this, [this] { SplitLabelText(); });
    delete unitLabel_;
    unitLabel_ = MakeLabel(" Unit Label", String(""));
    SetDesignerMode(0);

    if (!label_->IsEnabled()) {
        label_->SetEnabled(true);
        label_->InvalidateWhole();
    }
    label_->GetMouseDownSignal().Connect(*this, [this] {
        FocusSlider();
        LabelPressed.Emit();
    });

    if (!noSlider) {
        // slider_ has to be set before ConnectSlider, and the size before the position, because
        // the slider's range follows from its length.
        slider_ = new CorvelProperSlider(frame, this, String("%1 Slider").Arg(name), orientation);
        ConnectSlider();
        if (orientation == 0)
            Resize(100, 21);
        else
            Resize(41, 100);
        UpdateReadoutText();
        UpdateSliderPosition();
    }
    SplitLabelText();
    // Taken from the label's own bounds: y1 = 0 and y2 = 14 give -17.
    if (orientation == 0)
        SetIntProperty(kLabelYOffset, label_->GetBounds().y1 - label_->GetBounds().y2 - 3);
    // This class's overrides cannot run during the base constructor, so colours, minimum text and
    // current value are taken in here.
    OnPaletteChanged();
    OnParamReplaced();
    OnParamValueChanged(GetParam()->GetValue());
}

CorvelProperSliderGroup::~CorvelProperSliderGroup() = default;

// The name is the group's plus the suffix: "Gain" with " Unit Label" gives "Gain Unit Label". The
// label sits in the group's parent, beside the group.
CorvelLabel* CorvelProperSliderGroup::MakeLabel(const char* suffix, const String& text)
{
    auto* label = new CorvelLabel(GetFrame(), GetParent(), String("%1%2").Arg(GetName()).Arg(suffix), text);
    // The group deletes its labels with itself.
    label->SetOwnedByParent(false);
    label->SetToolTipSource(this);
    return label;
}

String CorvelProperSliderGroup::GetLabelText() const
{
    return GetStringProperty(kLabel).value_or(String(""));
}

void CorvelProperSliderGroup::SplitLabelText()
{
    SplitLabelTextOntoLabels([this](const String& rest) { return MakeLabel(" Second Label", rest); });
    // A second label made just now has missed the last palette change, so it gets the stored
    // colour here.
    if (secondLabel_ != nullptr)
        secondLabel_->SetColorProperty(labelColor_);
    Layout();
}

void CorvelProperSliderGroup::Layout()
{
    // Without a slider (until a derived group makes one) nothing is placed.
    if (slider_ == nullptr)
        return;
    LayoutSliderAndLabels();
}

void CorvelProperSliderGroup::OnPaletteChanged()
{
    const Palette* const palette = PaletteOf(*this);
    labelColor_ = palette != nullptr ? palette->GetColor(kLabelColorEntry).value_or(0u) : 0u;
    autoLabelColor_ = palette != nullptr && palette->GetBool(kAutoLabelColorEntry).value_or(false);
    for (Text* label : {label_, secondLabel_, unitLabel_})
        if (label != nullptr)
            label->SetColorProperty(labelColor_);
}

void CorvelProperSliderGroup::OnColorChanged()
{
    const uint32_t color = GetColor();
    // unitLabel_ is left out and keeps the palette's colour. The slider takes the new colour
    // whether or not the labels follow.
    if (autoLabelColor_)
        for (Text* label : {label_, secondLabel_})
            if (label != nullptr)
                label->SetColorProperty(color);
    if (slider_ != nullptr)
        slider_->SetColorProperty(color);
}

void CorvelProperSliderGroup::SetValue(float value)
{
    // The value travels as text, so the parameter gets what SetValueFromText makes of it rather
    // than the float itself.
    SetValueFromText(String("%1").Arg(String::Number(value, std::nullopt, '\0')));
}

void CorvelProperSliderGroup::UpdateLabelVisibility()
{
    // The labels are siblings of the group, so its visibility has to be copied to them.
    for (Text* label : {label_, secondLabel_, unitLabel_})
        if (label != nullptr)
            label->SetVisible(IsVisible());
}

void CorvelProperSliderGroup::ConnectSlider()
{
    SliderGroup::ConnectSlider();
    // A press on the readout travels from its mouse-down signal through PressedOnReadout to
    // SliderPressed. The cast skips a slider of another type, which has no such signal.
    if (auto* slider = dynamic_cast<CorvelProperSlider*>(slider_))
        slider->PressedOnReadout.Connect(*this, [this] { SliderPressed.Emit(); });
}

void CorvelProperSliderGroup::OnParamReplaced()
{
    Controller::FloatParam* const param = GetParam();
    if (param != nullptr && param->MinimumIsMinusInfinity()) {
        // The override is written straight into the members, so the readout is refreshed by hand.
        // A range from -90 to 12 with such a minimum reads "-Inf" at -90.
        minimumOverride_ = param->GetRange().minimum;
        minimumOverrideText_ = String(kMinusInfinityText);
        UpdateReadoutText();
    } else {
        // Clears what an earlier parameter may have left, so its "-Inf" does not carry over.
        SetMinimumOverride(std::nullopt, String());
    }
}

}  // namespace UI
