/*
 * Implements a slider drawn as a track, a fill bar, a dot and a picture around the dot, and a
 * group that combines it with labels, a unit and a context menu. The slider turns its pixel
 * position into rectangles that Paint draws, and looks its colours up again when palette,
 * properties or enabled state change. The readout, labels and unit live in the group's parent, not
 * in the group, so the group must place, dim and reparent them itself. Layout places the slider
 * first, then its readout, then the labels that depend on them.
 */
#include "ui/styled/PelluxSlider.h"

#include <algorithm>
#include <string>

#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/Menu.h"
#include "ui/controls/Text.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/proper/CorvelProperMenu.h"

namespace UI {

namespace {

constexpr const char* kHorizontalImage = "UI/png/slider_parentheses_horizontal.png";
constexpr const char* kHorizontalInactiveImage = "UI/png/slider_parentheses_horizontal_disabled.png";
constexpr const char* kVerticalImage = "UI/png/slider_parentheses_vertical.png";
constexpr const char* kVerticalInactiveImage = "UI/png/slider_parentheses_vertical_disabled.png";
constexpr int kDefaultDisabledFillAlpha = 120;
// The inline editor is never narrower than its text plus this margin when the text is short.
constexpr int kNarrowEditor = 20;
constexpr int kNarrowEditorMargin = 6;

}  // namespace

// The slider.

PelluxSlider::PelluxSlider(Frame* frame, Window* parent, const String& name, int orientation)
    : Slider(frame, parent, name, orientation)
{
    SetHandleLength(kHandleLength);
    inlineEditAlignment = 1;
    SetPassShiftClicks(true);
    SetDesignerMode(0);

    // A group's slider shows its number beside the group, any other slider beside itself; the
    // base's parent and frame handlers ask GetReadoutHome again on every move.
    AdoptReadout();

    if (Text* readout = GetReadout()) {
        if (!readout->IsEnabled()) {
            readout->SetEnabled(true);
            readout->InvalidateWhole();
        }
        // The number acts as a second handle: presses and double clicks on it are passed on to the
        // slider.
        readout->GetMouseDownSignal().Connect(*this, [this] { ReadoutPress(); });
        readout->GetDoubleClickSignal().Connect(*this, [this] { ReadoutDoubleClick(); });
    }

    SetUIntProperty(kReadoutTextColor, PaletteOrZero(kReadoutEntry));
    // Connects a handler to a property just added; if there is no signal, the handler is neither
    // connected nor run. With runNow it also runs once, so that the starting value takes effect.
    // The image properties need this to load their pictures, while the colour properties leave it
    // to the OnPaletteChanged call at the end.
    const auto connect = [this](const PropertyHandle& added, auto handler, bool runNow) {
        if (Signal<>* signal = GetAddedPropertySignal(added)) {
            signal->Connect(*this, handler);
            if (runNow)
                handler();
        }
    };
    connect(
        AddStringProperty(kFillColorPaletteId, "String", String(kDefaultFillEntry)),
        [this] {
            handleColorFromPaletteId_ = true;
            OnPaletteChanged();
        },
        false);
    connect(
        AddStringProperty(kTrackColorPaletteId, "String", String(kDefaultTrackEntry)), [this] { OnPaletteChanged(); },
        false);
    connect(
        AddUIntProperty(kFillColor, "Color", PaletteOrZero(kDefaultFillEntry)),
        [this] {
            handleColor_ = GetUIntProperty(kFillColor);
            handleColorFromPaletteId_ = false;
            OnPaletteChanged();
        },
        false);
    connect(
        AddIntProperty(kDisabledFillAlpha, "Int", kDefaultDisabledFillAlpha), [this] { UpdateEnabledColors(); }, false);
    connect(
        AddStringProperty(kParenthesesHorizontal, "Image", String(kHorizontalImage)),
        [this] { LoadImage(kHorizontal, kParenthesesHorizontal); }, true);
    connect(
        AddStringProperty(kParenthesesHorizontalInactive, "Image", String(kHorizontalInactiveImage)),
        [this] { LoadImage(kHorizontalInactive, kParenthesesHorizontalInactive); }, true);
    connect(
        AddStringProperty(kParenthesesVertical, "Image", String(kVerticalImage)),
        [this] { LoadImage(kVertical, kParenthesesVertical); }, true);
    connect(
        AddStringProperty(kParenthesesVerticalInactive, "Image", String(kVerticalInactiveImage)),
        [this] { LoadImage(kVerticalInactive, kParenthesesVerticalInactive); }, true);
    // A style sheet may set the overlay: it applies to the images loaded above.
    connect(
        AddCheckedUIntProperty(kHandleColorOverlay, "Checked Color", checked_value<unsigned int>()),
        [this] { ApplyOverlay(); }, true);
    OnPaletteChanged();
}

PelluxSlider::~PelluxSlider() = default;

Window* PelluxSlider::GetReadoutHome() const
{
    // A readout of a grouped slider becomes a sibling of the group, which is why the group's
    // Layout works in the coordinates of the group's parent. A slider without a parent yields
    // null.
    Window* const parent = GetParent();
    if (parent != nullptr && dynamic_cast<SliderGroup*>(parent) != nullptr)
        return parent->GetParent();
    return parent;
}

void PelluxSlider::LoadImage(int index, const char* property)
{
    // An empty name leaves the slot without a picture, and an image with a negative size is
    // dropped as not loaded. A slot therefore holds null or an image with a size, and Paint has
    // only null to check.
    const String name = GetStringProperty(property).value_or(String(""));
    std::shared_ptr<Image> image = name.IsEmpty() ? nullptr : Image::Create(name);
    if (image != nullptr && (image->GetSize1x().width < 0 || image->GetSize1x().height < 0))
        image.reset();
    if (image != nullptr) {
        // Each load applies the current overlay itself, so that a picture changed later by a
        // layout is tinted like the others.
        const std::optional<checked_value<unsigned int>> overlay = GetCheckedUIntProperty(kHandleColorOverlay);
        if (overlay && overlay->IsValid())
            image->SetTintColor(overlay->Get());
    }
    images_[index] = std::move(image);
    InvalidateWhole();
}

void PelluxSlider::ApplyOverlay()
{
    const std::optional<checked_value<unsigned int>> overlay = GetCheckedUIntProperty(kHandleColorOverlay);
    const bool set = overlay && overlay->IsValid();
    for (const auto& image : images_) {
        // A tint cannot be taken back: an image tinted before is loaded again as it is stored.
        if (!set && image != nullptr && image->IsTinted()) {
            LoadImage(kHorizontal, kParenthesesHorizontal);
            LoadImage(kVertical, kParenthesesVertical);
            LoadImage(kHorizontalInactive, kParenthesesHorizontalInactive);
            LoadImage(kVerticalInactive, kParenthesesVerticalInactive);
            // LoadImage has just replaced all four slots, including the one this loop is looking
            // at, and has asked for a repaint. The overlay is unset by now, so the reloaded images
            // stay untinted and there is nothing left to do.
            return;
        }
        if (set && image != nullptr)
            image->SetTintColor(overlay->Get());
    }
    InvalidateWhole();
}

const std::shared_ptr<Image>& PelluxSlider::GetCurrentImage() const
{
    const bool enabled = IsEnabled();
    if (IsVertical())
        return images_[enabled ? kVertical : kVerticalInactive];
    return images_[enabled ? kHorizontal : kHorizontalInactive];
}

// Colours.

void PelluxSlider::OnPaletteChanged()
{
    // The entries are looked up again on every palette change, so that an edited palette shows in
    // the track and the fill bar as it does in the dot.
    const String trackEntry = GetStringProperty(kTrackColorPaletteId).value_or(String(kDefaultTrackEntry));
    // An entry name the palette does not know falls back to the default entry. If that is missing
    // too, the colour stays unset and Paint uses 0.
    trackColor_ = GetPaletteColor(trackEntry);
    if (!trackColor_)
        trackColor_ = GetPaletteColor(kDefaultTrackEntry);
    const String fillEntry = GetStringProperty(kFillColorPaletteId).value_or(String(kDefaultFillEntry));
    fillColor_ = GetPaletteColor(fillEntry);
    if (!fillColor_)
        fillColor_ = GetPaletteColor(kDefaultFillEntry);
    if (Text* readout = GetReadout())
        readout->SetColorProperty(GetUIntProperty(kReadoutTextColor).value_or(0u));
    // Must come after the readout's colour was set above: for a disabled slider this call replaces
    // it with the disabled colour.
    UpdateEnabledColors();
    InvalidateWhole();
}

void PelluxSlider::UpdateEnabledColors()
{
    // Handle and readout have palette entries of their own for the disabled look. The fill bar
    // needs nothing here, since Paint gives it the track's colour while the slider is disabled.
    Text* const readout = GetReadout();
    if (IsEnabled()) {
        const String fillEntry = GetStringProperty(kFillColorPaletteId).value_or(String(kDefaultFillEntry));
        handleColor_ = PaletteOrZero(fillEntry);
        if (readout != nullptr)
            readout->SetColorProperty(GetUIntProperty(kReadoutTextColor).value_or(0u));
    } else {
        handleColor_ = PaletteOrZero(kInactiveHandleEntry);
        if (readout != nullptr)
            readout->SetColorProperty(PaletteOrZero(kDisabledReadoutEntry));
    }
}

void PelluxSlider::OnEnabledChanged(bool)
{
    // Shown by colours and the "Inactive" images; the group dims itself and what it holds.
    UpdateEnabledColors();
}

// Geometry.

int32_t PelluxSlider::DotTop() const
{
    // Positions grow upwards while rows count downwards, hence the subtraction. In a slider 100
    // high, position 0 puts the dot's top at row 88 and position 50 at row 38.
    return GetHeight() - 1 - static_cast<int32_t>(GetPosition()) - 11;
}

Rect PelluxSlider::GetTrackBar() const
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t length = static_cast<int32_t>(GetHandleLength());
    if (IsVertical()) {
        // c is where a band as wide as the handle starts when centred across the slider; the bar
        // is the seven pixels c + 5 to c + 11 in it. If the handle is as wide as the slider, c is
        // 0 and the bar covers columns 5 to 11.
        const int32_t c = (w - length) / 2;
        return Rect(c + 5, c + 11, 4, h - 11);
    }
    const int32_t c = (h - length) / 2;
    return Rect(7, w - 8, c + 5, c + 11);
}

Rect PelluxSlider::GetFillBar() const
{
    const Rect track = GetTrackBar();
    const auto p = static_cast<int32_t>(GetPosition());
    if (IsVertical()) {
        // A vertical origin is a row, not a position. Without one, in a slider 100 high, it is 95:
        // position 50 has its dot at row 38 and fills rows 38 to 94. A dot below the origin fills
        // from the origin down to the row above the dot.
        const int32_t o = fillOrigin.IsValid() ? static_cast<int32_t>(fillOrigin.Get()) : GetHeight() - 5;
        const int32_t t = DotTop();
        if (t < o)
            return Rect(track.x1, track.x2, t, o - 1);
        return Rect(track.x1, track.x2, o, t - 1);
    }
    // A horizontal origin is a position, 0 if unset. Position 40 then fills columns 7 to 46. With
    // origin 50 and position 20 the bar runs leftwards instead, over columns 27 to 56. When both
    // are equal the rectangle is zero wide and Paint skips it.
    const int32_t o = fillOrigin.IsValid() ? static_cast<int32_t>(fillOrigin.Get()) : 0;
    if (p >= o)
        return Rect(o + 7, p + 6, track.y1, track.y2);
    return Rect(p + 7, o + 6, track.y1, track.y2);
}

Rect PelluxSlider::GetHandleDot() const
{
    const int32_t length = static_cast<int32_t>(GetHandleLength());
    if (IsVertical()) {
        const int32_t c = (GetWidth() - length) / 2;
        const int32_t t = DotTop();
        return Rect(c + 4, c + 10, t, t + 6);
    }
    // The dot is 7 by 7 pixels. At position 40 it covers columns 44 to 50, so it hides the end of
    // a fill bar that stops at column 46.
    const int32_t c = (GetHeight() - length) / 2;
    const auto p = static_cast<int32_t>(GetPosition());
    return Rect(p + 4, p + 10, c + 4, c + 10);
}

Point PelluxSlider::GetImageOrigin() const
{
    // In both orientations the dot's top left lies six pixels right of and below the picture's
    // corner. Moving the dot in GetHandleDot means moving this origin with it, or the picture no
    // longer surrounds the dot.
    const int32_t length = static_cast<int32_t>(GetHandleLength());
    if (IsVertical())
        return Point((GetWidth() - length) / 2 - 2, DotTop() - 6);
    return Point(static_cast<int32_t>(GetPosition()) - 2, (GetHeight() - length) / 2 - 2);
}

void PelluxSlider::Paint(DrawContext& dc)
{
    if (GetClientRect().IsEmpty())
        return;
    const uint8_t alpha = GetEffectiveAlpha();
    const uint32_t track = trackColor_.value_or(0u);
    const auto draw = [&dc, alpha](const Rect& rect, uint32_t colour) {
        if (!rect.IsEmpty())
            dc.DrawRoundRect(rect, kCornerRadius, DrawContext::kFill, colour, alpha);
    };
    // The order matters: the fill lies over the track, the dot over both, and the picture over the
    // dot. While disabled, the fill takes the track's colour so that it does not stand out.
    draw(GetTrackBar(), track);
    draw(GetFillBar(), IsEnabled() ? fillColor_.value_or(0u) : track);
    draw(GetHandleDot(), handleColor_.value_or(0u));
    if (const std::shared_ptr<Image>& image = GetCurrentImage()) {
        const Size size = image->GetSize1x();
        dc.DrawImagePart(*image, Rect(0, size.width - 1, 0, size.height - 1), GetImageOrigin(), alpha);
    }
    Window::Paint(dc);
}

// The readout.

Rect PelluxSlider::ReadoutArea() const
{
    // In slider coordinates, starting from the slider's right edge. Presses on the readout are
    // passed on as if they hit the middle of this area.
    const int32_t left = GetWidth() + readoutOffsetX;
    const int32_t top = GetHeight() / 2 + readoutOffsetY;
    return Rect(left, left + GetReadoutBoxWidth() - 1, top, top + GetReadoutBoxHeight() - 1);
}

void PelluxSlider::PlaceReadoutVertical()
{
    Text* const readout = GetReadout();
    if (readout == nullptr)
        return;
    const int32_t tw = readout->GetWidth();
    const int32_t th = readout->GetHeight();
    const Point at = GetFramePosition();
    // x is the line the text aligns to. For x = 120 and a text 30 wide, the left edge is 120 for
    // Left, 105 for Center and 90 for Right, which is also the default.
    const int32_t x = at.x + GetWidth() + readoutOffsetX;
    int32_t left = x - tw;
    switch (GetTypedProperty<HAlignment>(kReadoutHorizontalAlignment).value_or(HAlignment::Right)) {
    case HAlignment::Left:
        left = x;
        break;
    case HAlignment::Center:
        left = x - tw / 2;
        break;
    case HAlignment::Right:
        break;
    }
    const int32_t bottom = at.y + GetHeight() - 1 + readoutOffsetY - 2;
    // Up to here the values are in frame coordinates. The bottom row is inclusive, hence the + 1,
    // and the readout's bounds are relative to its own parent, so that parent's frame position is
    // taken off next.
    Point inParent(left, bottom - th + 1);
    if (const Window* parent = readout->GetParent())
        inParent = Point(inParent.x - parent->GetFramePosition().x, inParent.y - parent->GetFramePosition().y);
    readout->SetBounds(inParent.x, inParent.y, tw, th);
}

void PelluxSlider::GetInlineEditPlacement(int& width, Point& centre) const
{
    const Text* const readout = GetReadout();
    width = readout != nullptr ? readout->GetWidth() : 0;
    // The measuring text can only widen the editor: the larger of the readout's width and the
    // text's width counts. Without a canvas or font the readout's width stands.
    if (inlineEditMeasuringText.IsValid()) {
        Canvas* const canvas = GetCanvas();
        Font* const font = canvas != nullptr ? canvas->GetFont(DEFAULTFONT_LARGE) : nullptr;
        const float scale = GetFrameDisplayScale();
        if (font != nullptr)
            width = std::max(width, static_cast<int>(font->GetStringWidth(inlineEditMeasuringText.Get(), scale)));
    }
    // Widths below 20 get 6 added, so 14 becomes 20 and 19 becomes 25, while 20 stays as it is.
    if (width < kNarrowEditor)
        width += kNarrowEditorMargin;
    if (readout == nullptr) {
        centre = Point(GetWidth() / 2, GetHeight() / 2);
        return;
    }
    // The readout has a different parent from the slider's own children, so the centre is found
    // through frame positions and ends up in slider coordinates.
    const Point offset = readout->GetFramePosition() - GetFramePosition();
    centre = Point(offset.x + readout->GetWidth() / 2, offset.y + readout->GetHeight() / 2);
}

void PelluxSlider::ReadoutPress()
{
    if (!IsEnabled())
        return;
    // Handlers of the signal and of the press may destroy this slider. The reference is checked
    // after each of them, before any member is touched again.
    const WindowRef self(this);
    readoutPressed_.Emit();
    if (!self)
        return;
    const Rect area = ReadoutArea();
    HandlePress(Point((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2));
    if (!self || GetFrame() == nullptr)
        return;
    const Point pointer =
        Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(GetFrame()) - GetFramePosition();
    // The drag offset is the position under the pointer minus the current one: a pointer that maps
    // to 130 with the slider at 40 gives 90. The drag can then go on from the present value
    // instead of jumping to the pointer.
    StartDragWithOffset(PositionFromPoint(pointer, false) - static_cast<int>(GetPosition()));
}

void PelluxSlider::ReadoutDoubleClick()
{
    if (!IsEnabled())
        return;
    const Rect area = ReadoutArea();
    OnLeftDoubleClick(Point((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2), 0);
}

void PelluxSlider::OnShow()
{
    // The readout is not a child of the slider, so it has to be shown and hidden by hand. It stays
    // hidden if its own visibility property is false.
    if (Text* readout = GetReadout(); readout != nullptr && GetBoolProperty(kReadoutVisible).value_or(true))
        readout->Show();
}

void PelluxSlider::OnHide()
{
    if (Text* readout = GetReadout())
        readout->Hide();
}

// The group.

PelluxSliderGroup::PelluxSliderGroup(Frame* frame, Window* parent, const String& name, const String& labelText,
                                     int orientation, Controller::FloatParam* param)
    : SliderGroup(frame, parent, name, String(""), orientation == 0 ? kHorizontal : kVertical, param)
{
    // Unlike the slider's helper of the same name, this one does not run the handler. Starting
    // values are therefore read or applied explicitly further down.
    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, handler);
    };
    // The font type must be registered before the two font properties below are added, because
    // both name it as their type.
    if (Canvas* canvas = GetCanvas())
        RegisterCaselessEnumType<DefaultFont>(canvas->GetPropertyTypeRegistry(), kReadoutFont, DefaultFontNames());
    connect(AddTypedProperty(kReadoutFont, kReadoutFont, DEFAULTFONT_NORMAL), [this] { ApplyReadoutFont(); });
    connect(AddBoolProperty(kFillFromCenter, "Bool", false), [this] { FillFromCenter(); });
    connect(AddIntProperty(kSecondLabelXOffset, "Int", 0), [this] {
        secondLabelOffsetX_ = GetIntProperty(kSecondLabelXOffset).value_or(0);
        Layout();
    });
    connect(AddIntProperty(kSecondLabelYOffset, "Int", 0), [this] {
        secondLabelOffsetY_ = GetIntProperty(kSecondLabelYOffset).value_or(0);
        Layout();
    });
    const auto takeWheelStep = [this] {
        // 0 keeps the step the group has: the default one until a delta was set.
        const float delta = GetFloatProperty(kMouseWheelScrollDelta).value_or(0.0f);
        if (delta != 0.0f)
            stepFactor_ = delta;
    };
    connect(AddFloatProperty(kMouseWheelScrollDelta, "Float", 0.0f), takeWheelStep);
    connect(AddBoolProperty(kRefuseMouseWheels, "Bool", false),
            [this] { refuseWheel_ = GetBoolProperty(kRefuseMouseWheels).value_or(false); });
    connect(AddStringProperty(kSliderFillColor, "String", String(PelluxSlider::kDefaultFillEntry)),
            [this] { ApplySliderFillColor(); });
    connect(AddBoolProperty(kIgnoreDecimalsAtEnds, "Bool", false), [this] {
        ignoreDecimalsAtEnds_ = GetBoolProperty(kIgnoreDecimalsAtEnds).value_or(false);
        UpdateReadoutText();
    });
    const auto takeSnapStep = [this] {
        snapStep_ = static_cast<double>(GetFloatProperty(kSnapStepWhileDragging).value_or(0.0f));
    };
    connect(AddFloatProperty(kSnapStepWhileDragging, "Float", 0.0f), takeSnapStep);
    // A style sheet's values stand in for the defaults without a signal.
    takeSnapStep();
    takeWheelStep();
    secondLabelOffsetX_ = GetIntProperty(kSecondLabelXOffset).value_or(0);
    secondLabelOffsetY_ = GetIntProperty(kSecondLabelYOffset).value_or(0);
    refuseWheel_ = GetBoolProperty(kRefuseMouseWheels).value_or(false);
    ignoreDecimalsAtEnds_ = GetBoolProperty(kIgnoreDecimalsAtEnds).value_or(false);

    SetUIntProperty(kInlineEditPrecision, 5u);
    snapToInteger_ = false;
    autoAdjustDecimals_ = false;
    copyPasteAllowed_ = true;
    editAllowed_ = true;

    // The label the base holds is replaced by one from MakeLabel. It starts without text, since
    // the "Label" property supplies that through SplitLabelText, which also makes a second label
    // when the text calls for one.
    delete label_;
    label_ = MakeLabel(" Label", String(""));
    delete secondLabel_;
    secondLabel_ = nullptr;

    connect(AddStringProperty(kLabel, "String", labelText), [this] { SplitLabelText(); });
    connect(AddUIntProperty(kLabelColorProperty, "Color", GetPaletteColor(kLabelEntry).value_or(0u)),
            [this] { ApplyLabelColorProperty(); });
    connect(AddStringProperty(kUnits, "String", String("")),
            [this] { SetUnitLabelText(GetStringProperty(kUnits).value_or(String(""))); });
    connect(AddTypedProperty(kUnitsFont, kReadoutFont, DEFAULTFONT_NORMAL), [this] { ApplyUnitsFont(); });
    connect(AddUIntProperty(kUnitsColor, "Color", GetPaletteColor(kLabelEntry).value_or(0u)),
            [this] { OnPaletteChanged(); });

    unitLabel_ = MakeLabel(" Unit Label", GetStringProperty(kUnits).value_or(String("")));
    // Takes back the tooltip source MakeLabel has just set: the unit does not show the group's
    // tooltip.
    unitLabel_->SetToolTipSource(nullptr);
    unitLabel_->SetEnabled(true);
    // The unit stands for the number: a press or a double click on it is one on the readout.
    unitLabel_->GetMouseDownSignal().Connect(*this, [this] {
        if (PelluxSlider* slider = GetPelluxSlider())
            slider->ReadoutPress();
    });
    unitLabel_->GetDoubleClickSignal().Connect(*this, [this] {
        if (PelluxSlider* slider = GetPelluxSlider())
            slider->ReadoutDoubleClick();
    });

    SetDesignerMode(0);
    label_->SetEnabled(true);
    label_->GetMouseDownSignal().Connect(*this, [this] {
        FocusSlider();
        labelPressed_.Emit();
    });

    // Made with the group as parent, which is how the slider finds out that its readout belongs
    // beside the group. From here on Layout and the other methods that return early on a null
    // slider do their work.
    slider_ = new PelluxSlider(frame, this, String("%1Slider").Arg(name), orientation == 0 ? 0 : 1);
    ConnectSlider();
    const Size size = orientation == 0 ? Size(100, 18) : Size(18, 100);
    Window::SetSizeFrom(this, size);
    // An orientation change restores the layout's size; until a layout gives one, this one.
    const Rect& bounds = GetBounds();
    // Edges are inclusive: a horizontal group starting at column 10 with width 100 ends at 109.
    SetLayoutRect(Rect(bounds.x1, bounds.x1 + size.width - 1, bounds.y1, bounds.y1 + size.height - 1));
    readoutDecimals_ = 0;
    UpdateReadoutText();

    connect(AddUIntProperty(kNumDecimalPlaces, "UInt", 0u), [this] {
        readoutDecimals_ = static_cast<int>(GetUIntProperty(kNumDecimalPlaces).value_or(0u));
        UpdateReadoutText();
    });
    readoutDecimals_ = static_cast<int>(GetUIntProperty(kNumDecimalPlaces).value_or(0u));

    menu_ = new CorvelProperMenu(frame, nullptr, kMenuName);
    // The group deletes it; the frame's teardown leaves it alone.
    menu_->SetOwnedByParent(false);

    // Adding the properties did not run their handlers, so each is applied once here, when the
    // slider, its readout and the labels exist.
    ApplyReadoutFont();
    ApplyUnitsFont();
    ApplySliderFillColor();
    UpdateReadoutText();
    UpdateSliderPosition();
    SplitLabelText();
    OnPaletteChanged();
    NotifyParamChanged();

    // Connected last, so that FollowParent cannot run on a group that is still being built.
    parentConnection_ = GetParentChangedSignal().Connect(*this, [this] { FollowParent(); });
    frameConnection_ = GetFrameChangedSignal().Connect(*this, [this] { FollowParent(); });
}

PelluxSliderGroup::~PelluxSliderGroup()
{
    // The window's own teardown reports parent changes; the labels must not follow them.
    parentConnection_.Disconnect();
    frameConnection_.Disconnect();
    // An open menu is hidden before it is deleted, so that it does not vanish while still on
    // display.
    if (menu_ != nullptr) {
        if (menu_->IsVisible())
            menu_->Hide();
        delete menu_;
        menu_ = nullptr;
    }
}

// The label is created in the group's parent so that it can stand outside the group's rectangle.
// In return its position is in the parent's coordinates, and FollowParent has to move it along
// whenever the group changes parent or frame.
Text* PelluxSliderGroup::MakeLabel(const char* suffix, const String& text)
{
    auto* label = new Text(GetFrame(), GetParent(), String("%1%2").Arg(GetName()).Arg(suffix), text);
    // The group deletes its labels with itself.
    label->SetOwnedByParent(false);
    label->SetToolTipSource(this);
    return label;
}

PelluxSlider* PelluxSliderGroup::GetPelluxSlider() const
{
    // The cast is unchecked: it relies on the constructor having stored a PelluxSlider. A null
    // slider_ stays null, which callers test for.
    return static_cast<PelluxSlider*>(slider_);
}

String PelluxSliderGroup::GetLabelText() const
{
    return GetStringProperty(kLabel).value_or(String(""));
}

void PelluxSliderGroup::SplitLabelText()
{
    if (label_ == nullptr)
        return;
    // The callback makes the label for the rest of the text, in the first label's font and with
    // the same ownership and tooltip rules as MakeLabel.
    SplitLabelTextOntoLabels([this](const String& rest) {
        Text* const second =
            new Text(GetFrame(), GetParent(), String("%1 Second Label").Arg(GetName()), rest, label_->GetFontId());
        second->SetOwnedByParent(false);
        second->SetToolTipSource(this);
        return second;
    });
    // A second label made just now has neither its place nor its colour yet; these two calls
    // supply both.
    Layout();
    OnPaletteChanged();
}

void PelluxSliderGroup::Layout()
{
    PelluxSlider* const slider = GetPelluxSlider();
    if (slider == nullptr)
        return;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // The slider fills the group, and its readout is placed from these bounds. The unit label in
    // turn stands at the readout's right edge, so this order must be kept.
    slider->SetBounds(0, 0, w, h);
    if (slider->IsVertical())
        slider->PlaceReadoutVertical();
    else
        slider->PlaceReadoutHorizontal();
    const Rect& bounds = GetBounds();
    const Text* const readout = slider->GetReadout();
    const int32_t readoutRight = readout != nullptr ? readout->GetBounds().x2 : bounds.x2;
    if (!slider->IsVertical()) {
        if (label_ != nullptr) {
            const int32_t lh = label_->GetHeight();
            // With the group at row 20, 18 high, and a label 14 high, a single line starts at 20 +
            // 9 - 7 = 22. With a second label it moves up by 14 / 2 - 2 = 5 to row 17, and the
            // second starts at row 29, so the two boxes overlap by two rows.
            int32_t top = bounds.y1 + h / 2 - lh / 2 + labelOffsetY_;
            if (secondLabel_ != nullptr)
                top -= lh / 2 - 2;
            label_->SetPosition(bounds.x1 + labelOffsetX_, top);
            if (secondLabel_ != nullptr)
                secondLabel_->SetPosition(label_->GetBounds().x1 + secondLabelOffsetX_,
                                          bounds.y1 + h / 2 + labelOffsetY_);
        }
        if (unitLabel_ != nullptr)
            unitLabel_->SetPosition(readoutRight + 1 + unitLabelOffsetX_,
                                    bounds.y1 + h / 2 - unitLabel_->GetHeight() / 2 + unitLabelOffsetY_);
    } else {
        if (label_ != nullptr) {
            // The label's left edge, not its centre, stands at the group's middle.
            label_->SetPosition(bounds.x1 + w / 2 + labelOffsetX_, label_->GetBounds().y1);
            // The call before sets the column and keeps the row; this one sets the row. Both must
            // precede the second label, which hangs from this label's bottom edge.
            label_->SetCenterY(bounds.y1 + labelOffsetY_);
            if (secondLabel_ != nullptr)
                secondLabel_->SetPosition(label_->GetBounds().x1 + secondLabelOffsetX_,
                                          label_->GetBounds().y2 + secondLabelOffsetY_);
        }
        if (unitLabel_ != nullptr)
            unitLabel_->SetPosition(readoutRight + 1 + unitLabelOffsetX_, bounds.y2 + 1 + unitLabelOffsetY_);
    }
    // Pixel position and fill origin depend on the size just given to the slider, so they are
    // worked out again last.
    UpdateSliderPosition();
    UpdateFillOrigin();
    FillFromCenter();
}

void PelluxSliderGroup::FillFromCenter()
{
    if (slider_ == nullptr)
        return;
    if (GetBoolProperty(kFillFromCenter).value_or(false)) {
        const value_range<float> range = GetValueRange();
        // The centre is halfway through the range: 0 to 100 gives 50, -12 to 12 gives 0. It is
        // turned into a pixel and back below, so that the stored origin is a value matching a
        // whole pixel.
        const float centre = (range.minimum + range.maximum) * 0.5f;
        int pixel = ValueToPosition(centre);
        // A vertical fill origin is a row: the dot's middle at the centre value.
        if (slider_->IsVertical())
            pixel += static_cast<int>(slider_->GetHandleLength() / 2);
        // The pixel is kept from going below 0 because the conversion to unsigned would turn a
        // negative one into a huge position.
        const float origin = PositionToValue(static_cast<unsigned int>(std::max(pixel, 0)));
        // Layout calls this each time, so an unchanged origin returns here without another
        // repaint.
        if (fillOrigin_ && *fillOrigin_ == origin)
            return;
        fillOrigin_ = origin;
    } else {
        if (!fillOrigin_)
            return;
        fillOrigin_.reset();
    }
    UpdateFillOrigin();
    slider_->InvalidateWhole();
}

void PelluxSliderGroup::UpdateReadoutText()
{
    if (slider_ == nullptr)
        return;
    const unsigned int position = slider_->GetPosition();
    if (ignoreDecimalsAtEnds_ && (position == 0 || position == slider_->GetRange())) {
        // At either end the number reads whole: a width of 100.0 reads 100.
        const int decimals = readoutDecimals_;
        // The base formats with readoutDecimals_, so the member is set to 0 for this one call and
        // put back afterwards; the chosen number of places is not lost.
        readoutDecimals_ = 0;
        SliderGroup::UpdateReadoutText();
        readoutDecimals_ = decimals;
    } else {
        SliderGroup::UpdateReadoutText();
    }
    // A new number may change the readout's right edge, so the unit moves along with it: an edge
    // at 140 puts the unit at 141 plus its offset. Its row stays.
    const Text* const readout = slider_->GetReadout();
    if (unitLabel_ != nullptr && readout != nullptr)
        unitLabel_->SetPosition(readout->GetBounds().x2 + 1 + unitLabelOffsetX_, unitLabel_->GetBounds().y1);
}

void PelluxSliderGroup::ApplyLabelColorProperty()
{
    labelColor_ = GetUIntProperty(kLabelColorProperty).value_or(labelColor_);
    for (Text* label : {label_, secondLabel_}) {
        if (label != nullptr)
            label->SetColorProperty(labelColor_);
    }
    InvalidateWhole();
}

void PelluxSliderGroup::OnPaletteChanged()
{
    const std::optional<unsigned int> color = GetUIntProperty(kLabelColorProperty);
    labelColor_ = color ? *color : GetPaletteColor(kLabelEntry).value_or(0u);
    for (Text* label : {label_, secondLabel_}) {
        if (label != nullptr)
            label->SetColorProperty(labelColor_);
    }
    if (unitLabel_ != nullptr) {
        // The units' own colour counts only while the slider is enabled; otherwise, or without a
        // slider, the unit takes the label colour.
        const bool enabled = slider_ != nullptr && slider_->IsEnabled();
        unitLabel_->SetColorProperty(enabled ? GetUIntProperty(kUnitsColor).value_or(labelColor_) : labelColor_);
    }
}

void PelluxSliderGroup::OnEnabledChanged(bool enabled)
{
    // The slider comes first because OnPaletteChanged asks it whether it is enabled when it picks
    // the unit's colour.
    if (slider_ != nullptr)
        slider_->SetEnabled(enabled);
    OnPaletteChanged();
    SliderGroup::OnEnabledChanged(enabled);
    // The readout and the labels are not children: they dim by hand, after the group's alpha
    // reached the slider (which hands its own alpha to its readout).
    if (slider_ != nullptr && slider_->GetReadout() != nullptr)
        slider_->GetReadout()->SetAlpha(enabled ? 255 : kDisabledReadoutAlpha);
    for (Text* label : {label_, secondLabel_, unitLabel_}) {
        if (label != nullptr)
            label->SetAlpha(enabled ? 255 : kDisabledLabelAlpha);
    }
}

void PelluxSliderGroup::OnColorChanged()
{
    if (slider_ != nullptr)
        slider_->SetColorProperty(GetColor());
}

bool PelluxSliderGroup::OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers)
{
    // A refused wheel returns false, which reports the event as not handled.
    if (refuseWheel_ || slider_ == nullptr || !slider_->IsEnabled())
        return false;
    return SliderGroup::OnMouseWheelDelta(point, delta, modifiers);
}

bool PelluxSliderGroup::OnRightDown(const Point& point, uint32_t)
{
    // The value before any change, so that a paste records a correct undo step.
    SliderGroup::OnLeftDown(point, 0);
    Frame* const frame = GetFrame();
    if (frame == nullptr || menu_ == nullptr)
        return false;
    // While a window holds the mouse no menu is opened, but the press still counts as handled.
    if (GetFrameCaptureWindow() != nullptr)
        return true;
    bool counts = false;
    if (slider_ != nullptr) {
        // The slider's rectangles are in its own coordinates, so the point is shifted from the
        // group's. The menu opens for a press on the handle, the readout area or the label's box;
        // elsewhere the press is not handled.
        const Point inSlider(point.x - slider_->GetBounds().x1, point.y - slider_->GetBounds().y1);
        const Rect readoutArea =
            slider_->IsVertical() ? slider_->GetVerticalReadoutRect() : slider_->GetHorizontalReadoutRect();
        counts = slider_->GetHandleRect().Contains(inSlider) || readoutArea.Contains(inSlider);
    }
    // The label's box, measured from the group's own corner.
    if (!counts && label_ != nullptr)
        counts = point.x >= 0 && point.x < label_->GetWidth() && point.y >= 0 && point.y < label_->GetHeight();
    if (!counts)
        return false;
    // The menu is rebuilt at each press, because its items depend on the permissions and on what
    // the clipboard holds at that moment.
    menu_->Clear();
    if (copyPasteAllowed_) {
        menu_->AddTextItem("Copy").Connect(*this, [this] {
            RunContextCommand(kCopy);
            menu_->Hide();
        });
    }
    if (copyPasteAllowed_ && ClipboardOffersPaste()) {
        menu_->AddTextItem("Paste").Connect(*this, [this] {
            RunContextCommand(kPaste);
            menu_->Hide();
        });
    }
    if (editAllowed_) {
        menu_->AddTextItem("Edit").Connect(*this, [this] {
            // Hidden before the signal, so that the menu is out of the way when the handlers of
            // the edit request run.
            menu_->Hide();
            editRequested_.Emit();
        });
    }
    // With copying, pasting and editing all disallowed the menu has no items and is not shown, yet
    // the press is still handled.
    if (!menu_->GetItems().empty())
        menu_->ShowAt(this, point);
    return true;
}

void PelluxSliderGroup::FollowParent()
{
    Window* const parent = GetParent();
    Frame* const frame = GetFrame();
    // The labels are siblings of the group and would otherwise stay behind in the old parent. The
    // slider moves its readout through FollowGroup, and the menu, which has no parent, needs only
    // the new frame. Layout then places everything in the new parent's coordinates.
    for (Text* label : {unitLabel_, label_, secondLabel_}) {
        if (label != nullptr)
            Window::SetParent(label, parent, frame);
    }
    if (PelluxSlider* slider = GetPelluxSlider())
        slider->FollowGroup();
    if (menu_ != nullptr && menu_->GetFrame() != frame)
        Window::SetParent(menu_, nullptr, frame);
    Layout();
}

void PelluxSliderGroup::ApplyReadoutFont()
{
    Text* const readout = slider_ != nullptr ? slider_->GetReadout() : nullptr;
    if (readout == nullptr)
        return;
    readout->SetFont(
        static_cast<unsigned int>(GetTypedProperty<DefaultFont>(kReadoutFont).value_or(DEFAULTFONT_NORMAL)));
    // A new font can change the readout's size, and the unit label is placed from its right edge.
    Layout();
}

void PelluxSliderGroup::ApplyUnitsFont()
{
    if (unitLabel_ == nullptr)
        return;
    unitLabel_->SetFont(
        static_cast<unsigned int>(GetTypedProperty<DefaultFont>(kUnitsFont).value_or(DEFAULTFONT_NORMAL)));
    Layout();
}

void PelluxSliderGroup::ApplySliderFillColor()
{
    if (slider_ == nullptr)
        return;
    const String entry = GetStringProperty(kSliderFillColor).value_or(String(""));
    // The slider listens to this property and looks up its colours when it changes, so no colour
    // is passed directly. An empty entry name selects the default fill entry.
    slider_->SetStringProperty(PelluxSlider::kFillColorPaletteId,
                               entry.IsEmpty() ? String(PelluxSlider::kDefaultFillEntry) : entry);
    OnPaletteChanged();
    InvalidateWhole();
}

}  // namespace UI
