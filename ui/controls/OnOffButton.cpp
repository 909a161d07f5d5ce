/*
 * Draws and drives a button that shows and flips one bool parameter. Property changes arrive
 * through signals connected in AddProperties, which cache the loaded faces and caption colours in
 * members; the remaining properties are read while painting. A click runs Toggle, which goes
 * through SetOn to the parameter, and the parameter's value signal comes back through ParamView as
 * a repaint. Paint asks GetCurrentImage and GetOverlayImage for the pictures by way of
 * PixmapButton, then puts the caption on top.
 */
#include "ui/controls/OnOffButton.h"

#include <utility>

#include "controller/CheckedValue.h"
#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"

namespace UI {

// PixmapButton has to come before ParamView among the bases: ParamView's constructor already
// registers a property on the window passed as its owner and connects to that window's signals.
OnOffButton::OnOffButton(Frame* frame, Window* parent, const String& name, Controller::BoolParam* controller)
    : PixmapButton(frame, parent, name), ParamView<bool>(this, controller)
{
    AddProperties();
}

OnOffButton::~OnOffButton() = default;

// The handler keeps a reference to the member behind the face, not a copy of the pointer, so the
// face passed in must be a member of this button.
void OnOffButton::AddFaceProperty(const char* name, std::shared_ptr<Image>& face, bool appliesClickableArea)
{
    AddImageProperty(name, [this, &face, appliesClickableArea](std::shared_ptr<Image> image) {
        face = std::move(image);
        // Must follow the assignment, because ApplyClickableArea reads offImage_.
        if (appliesClickableArea)
            ApplyClickableArea();
        InvalidateWhole();
    });
}

// A property that is absent or unchecked clears both slots, and GetCaptionColor then falls back to
// the window's own colour.
void OnOffButton::TakeCaptionColor(const char* name, CaptionColors& colors)
{
    const checked_value<unsigned int> color =
        GetTypedProperty<checked_value<unsigned int>>(name).value_or(checked_value<unsigned int>());
    colors.released = color ? std::optional<uint32_t>(color.value) : std::nullopt;
    colors.pressed = colors.released;
    InvalidateWhole();
}

void OnOffButton::AddProperties()
{
    AddStringProperty(kCaption, "String", String(""));
    GetPropertyChangedSignal(kCaption).Connect(this, &OnOffButton::OnCaptionChanged);
    AddFaceProperty(kDisabledBits, disabledImage_);
    AddFaceProperty(kDisabledOffBits, disabledOffImage_);
    AddFaceProperty(kOnBits, onImage_);
    // Of the six faces here only the off face sizes the button; changing another one repaints at
    // the present size.
    AddFaceProperty(kOffBits, offImage_, true);
    AddFaceProperty(kOnBitsPressed, onPressedImage_);
    AddFaceProperty(kOffBitsPressed, offPressedImage_);
    AddCheckedUIntProperty(kCaptionColorOn, "Checked Color", checked_value<unsigned int>());
    GetPropertyChangedSignal(kCaptionColorOn).Connect(*this, [this] { TakeCaptionColor(kCaptionColorOn, onCaption_); });
    AddCheckedUIntProperty(kCaptionColorOff, "Checked Color", checked_value<unsigned int>());
    GetPropertyChangedSignal(kCaptionColorOff).Connect(*this, [this] {
        TakeCaptionColor(kCaptionColorOff, offCaption_);
    });
    // Read while painting.
    const auto repaint = [this](const char* name) {
        // The inner handler captures only the button, so it stays valid after this local helper is
        // gone.
        GetPropertyChangedSignal(name).Connect(*this, [this] { InvalidateWhole(); });
    };
    AddBoolProperty(kDrawColorOverlay, "Bool", false);
    repaint(kDrawColorOverlay);
    AddUIntProperty(kOverlayOnColor, "Color", 0u);
    repaint(kOverlayOnColor);
    AddUIntProperty(kOverlayOffColor, "Color", 0u);
    repaint(kOverlayOffColor);
    AddBoolProperty(kInverted, "Bool", false);
    repaint(kInverted);
    AddUIntProperty(kClickableAreaExtension, "UInt", 0u);
    // The area is also recomputed here, so the extension and the off face may be set in either
    // order.
    GetPropertyChangedSignal(kClickableAreaExtension).Connect(*this, [this] {
        ApplyClickableArea();
        InvalidateWhole();
    });
    AddCheckedUIntProperty(kCaptionFont, "Checked UInt", checked_value<unsigned int>());
    GetPropertyChangedSignal(kCaptionFont).Connect(*this, [this] {
        const checked_value<unsigned int> font =
            GetCheckedUIntProperty(kCaptionFont).value_or(checked_value<unsigned int>());
        captionFont_ = font ? std::optional<unsigned int>(font.value) : std::nullopt;
    });
    // ParamView's constructor bound the parameter before this class's overrides were in place, so
    // its hooks reached only the empty base versions. This call runs them again with the current
    // value.
    NotifyParamChanged();
    GetClickedSignal().Connect(this, &OnOffButton::Toggle);
    GetAltClickedSignal().Connect(this, &OnOffButton::ResetToDefault);
}

// Setting the present value again does nothing, so listeners of the on-changed signal hear real
// changes only. The parameter is set first, and a listener that reads IsOn sees the new state.
void OnOffButton::SetOn(bool on)
{
    if (GetParam()->GetValue() == on)
        return;
    GetParam()->SetValue(on);
    onChanged_.Emit();
}

String OnOffButton::GetCaption() const
{
    return GetStringProperty(kCaption).value_or(String(""));
}

// Writes the parameter directly instead of calling SetOn, which would emit the on-changed signal.
void OnOffButton::ResetToDefault()
{
    const bool before = IsOn();
    GetParam()->SetValue(GetParam()->GetDefault());
    if (IsOn() != before)
        EmitUndoText();
}

// The undo text comes last because it reads the parameter after the flip: a button that was off
// reports "On".
void OnOffButton::Toggle()
{
    SetOn(!IsOn());
    InvalidateWhole();
    EmitUndoText();
}

// With an off face of 20 by 10 and an extension of 4 the button becomes 24 by 14. The face is
// still drawn at the top left corner, so the added strip lies to the right and below.
void OnOffButton::ApplyClickableArea()
{
    const std::optional<Size> size = LoadedSize1x(offImage_);
    if (!size)
        return;
    const auto extension = static_cast<int32_t>(GetUIntProperty(kClickableAreaExtension).value_or(0u));
    SetSize(size->width + extension, size->height + extension);
}

// These colours last until one of the caption colour properties changes, which overwrites the pair
// for its state.
void OnOffButton::SetCaptionColors(uint32_t onColor, uint32_t offColor)
{
    onCaption_ = {onColor, onColor};
    offCaption_ = {offColor, offColor};
    InvalidateWhole();
}

bool OnOffButton::IsShownOn() const
{
    // The inequality works as an exclusive or: parameter true with "Inverted" set shows the off
    // face, parameter false with it set shows the on face.
    return IsOn() != GetBoolProperty(kInverted).value_or(false);
}

std::shared_ptr<Image> OnOffButton::GetCurrentImage()
{
    const bool on = IsShownOn();
    std::shared_ptr<Image> image;
    // A disabled button without a separate off variant uses the one disabled image for both
    // states. Without that image the disabled off face is ignored too, and the normal faces below
    // are used.
    if (!IsEnabled() && disabledImage_)
        image = on || !disabledOffImage_ ? disabledImage_ : disabledOffImage_;
    else if (IsPressed())
        image = on ? onPressedImage_ : offPressedImage_;
    else
        image = on ? onImage_ : offImage_;
    if (image && GetBoolProperty(kDrawColorOverlay).value_or(false)) {
        // Chosen by the shown state like the face, so "Inverted" swaps the tint along with it.
        const uint32_t tint = GetUIntProperty(on ? kOverlayOnColor : kOverlayOffColor).value_or(0u);
        // Tinting recolours every bitmap of the image: only when the colour is new.
        if (!image->IsTinted() || image->GetTintColor() != tint)
            image->SetTintColor(tint);
    }
    return image;
}

std::shared_ptr<Image> OnOffButton::GetOverlayImage(Point& position)
{
    // By the parameter itself, whatever "Inverted" shows.
    return PlaceOverlay(GetStoredOverlay(IsOn()), position);
}

void OnOffButton::OnPulse(int state, uint8_t alpha)
{
    pulseState_ = state;
    pulseAlpha_ = alpha;
    InvalidateWhole();
}

void OnOffButton::EmitUndoText()
{
    EmitOnOffUndoText(*this, IsOn());
}

// Follows the parameter and not IsShownOn, so "Inverted" leaves the caption colour alone.
uint32_t OnOffButton::GetCaptionColor() const
{
    const CaptionColors& colors = IsOn() ? onCaption_ : offCaption_;
    const std::optional<uint32_t>& color = IsPressed() ? colors.pressed : colors.released;
    return color.value_or(GetColor());
}

String OnOffButton::GetAccessibleLabel() const
{
    const String caption = GetCaption();
    return caption.IsEmpty() ? GetName() : caption;
}

void OnOffButton::Paint(DrawContext& dc)
{
    // The face and overlay go first, since the caption would otherwise be covered by them.
    PixmapButton::Paint(dc);
    const String caption = GetCaption();
    if (caption.IsEmpty())
        return;
    Canvas* const canvas = GetCanvas();
    // Font 0 stands in while no caption font is checked.
    Font* const font = canvas != nullptr ? canvas->GetFont(static_cast<int32_t>(captionFont_.value_or(0u))) : nullptr;
    if (font == nullptr)
        return;
    dc.DrawTextInRect(*font, GetClientRect(), Point(0, 0), caption, GetCaptionColor(), GetEffectiveAlpha(), 1, 1);
}

}  // namespace UI
