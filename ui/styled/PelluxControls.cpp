/*
 * Draws a toggle from one picture per state, or as a plain rounded block when it has no pictures.
 * The pictures come from a built-in icon type or from two layout properties, and loading one also
 * resizes the button. Paint picks picture and colour by the shown state and brings the picture's
 * tint in line with the overlay property before drawing.
 */
#include "ui/styled/PelluxControls.h"

#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/ImageCache.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

PelluxOnOffButton::PelluxOnOffButton(Frame* frame, Window* parent, const String& name, Controller::BoolParam* param,
                                     int iconType, bool drawColorOverlay)
    : OnOffButton(frame, parent, name, param)
{
    // Base values, not code sets: a layout's "Draw Color Overlay" false must still take.
    AssignBoolProperty(kDrawColorOverlay, drawColorOverlay);
    SetDesignerMode(0);
    onColor_ = GetPaletteColor(kGreyEntry).value_or(0u);
    offColor_ = GetPaletteColor(kGreyEntry).value_or(0u);
    AddStringProperty(kBitsOn, "Image", String());
    GetPropertyChangedSignal(kBitsOn).Connect(
        *this, [this] { SetBitsImage(GetStringProperty(kBitsOn).value_or(String()), onBits_); });
    AddStringProperty(kBitsOff, "Image", String());
    GetPropertyChangedSignal(kBitsOff).Connect(
        *this, [this] { SetBitsImage(GetStringProperty(kBitsOff).value_or(String()), offBits_); });
    ApplyIconType(iconType);
    AssignBoolProperty(kExecuteOnEnter, true);
}

void PelluxOnOffButton::ApplyIconType(int type)
{
    // A negative type names no picture either; both are left as they are.
    if (type < kNoIcon || type > kSoloIcon)
        return;
    iconType_ = type;
    if (type == kNoIcon)
        return;
    const char* const path = type == kPowerIcon ? kPowerImage : kSoloImage;
    onBits_ = Image::Create(path);
    offBits_ = Image::Create(path);
    // The button is two pixels larger each way than a built-in icon, so a 20 by 20 picture makes
    // it 22 by 22. A layout's own picture gives its exact size instead.
    if (const std::optional<Size> size = LoadedSize1x(onBits_))
        SetSize(size->width + 2, size->height + 2);
}

void PelluxOnOffButton::SetBitsImage(const String& name, std::shared_ptr<Image>& bits)
{
    // An empty name goes back to the icon type, which for the power and solo icons loads the
    // pictures of both states, not only the one passed in.
    if (name.IsEmpty()) {
        ApplyIconType(iconType_);
    } else {
        bits = Image::Create(name);
        // A file that is missing keeps the size the button has.
        if (const std::optional<Size> size = LoadedSize1x(bits))
            SetSize(size->width, size->height);
    }
    InvalidateWhole();
}

void PelluxOnOffButton::Paint(DrawContext& dc)
{
    const bool on = IsShownOn();
    const uint32_t color = on ? onColor_ : offColor_;
    // The block is for a button with no icon type and no loaded picture. If just one state has a
    // picture, the other state draws nothing here.
    if (iconType_ != kNoIcon || LoadedSize1x(onBits_) || LoadedSize1x(offBits_)) {
        // A reference to the member, so that the reload below replaces the stored picture and not
        // a local copy.
        std::shared_ptr<Image>& bits = on ? onBits_ : offBits_;
        if (LoadedSize1x(bits)) {
            if (GetBoolProperty(kDrawColorOverlay).value_or(false)) {
                // Tinting recolours every bitmap: only when the colour is new.
                if (!bits->IsTinted() || bits->GetTintColor() != color)
                    bits->SetTintColor(color);
            } else if (bits->IsTinted()) {
                // The picture's own colours again.
                bits = Image::Create(bits->GetName());
            }
            dc.DrawImage(*bits, Point(0, 0), GetEffectiveAlpha());
        }
    } else {
        const uint8_t alpha = ScaleAlpha(color >> 24, GetEffectiveAlpha());
        dc.DrawRoundRect(Rect(0, GetWidth() - 1, 0, GetHeight() - 1), 2, DrawContext::kFill, color, alpha);
    }
    Window::Paint(dc);
}

}  // namespace UI
