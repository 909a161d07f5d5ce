/*
 * Paints a drop-down box and a stepping button as rounded blocks. The box keeps its corner radius
 * and arrow offset in members that start as the defaults of layout properties; change handlers
 * copy new values back and ask for a repaint, and Paint works from the members. Paint also tints
 * the arrow picture when needed and tells the item text how much width the arrow takes. The button
 * draws its fill, then its caption, then the optional picture at its right end.
 */
#include "ui/styled/PelluxComboControls.h"

#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

PelluxComboBox::PelluxComboBox(Frame* frame, Window* parent, const String& name, const String& label,
                               Controller::EnumParam* param)
    : CorvelProperComboBox(frame, parent, name, label, param)
{
    InitAppearance();
}

PelluxComboBox::~PelluxComboBox() = default;

void PelluxComboBox::InitAppearance()
{
    SetDropArrowImage(Image::Create(kDropDownArrowImage));
    SetLabelOffset(-5, 0);
    cornerRadius_ = 2;
    buttonOffset_ = Point(-6, 1);
    SetHidesTextWhenDisabled(false);

    AddTypedProperty(kLabelOffsetProperty, "Point", GetLabelOffset());
    // A new label offset needs a fresh layout as well as a repaint. The other two handlers only
    // repaint, because radius and arrow offset are read while painting.
    GetPropertyChangedSignal(kLabelOffsetProperty).Connect(*this, [this] {
        if (const std::optional<Point> offset = GetTypedProperty<Point>(kLabelOffsetProperty))
            SetLabelOffset(offset->x, offset->y);
        Layout();
        InvalidateWhole();
    });
    AddUIntProperty(kCornerRadius, "UInt", cornerRadius_);
    GetPropertyChangedSignal(kCornerRadius).Connect(*this, [this] {
        cornerRadius_ = GetUIntProperty(kCornerRadius).value_or(2u);
        InvalidateWhole();
    });
    AddTypedProperty(kButtonOffset, "Point", buttonOffset_);
    GetPropertyChangedSignal(kButtonOffset).Connect(*this, [this] {
        buttonOffset_ = GetTypedProperty<Point>(kButtonOffset).value_or(Point(-6, 1));
        InvalidateWhole();
    });
}

Point PelluxComboBox::GetArrowPosition() const
{
    const Rect& drop = GetDropButtonRect();
    const Size size = GetDropArrowImage() != nullptr ? GetDropArrowImage()->GetSize1x() : Size(0, 0);
    // Rectangle edges are inclusive, hence the + 1. With a drop button over columns 80 to 99, a
    // picture 9 wide and the offset -6, the arrow starts at 80 + 10 - 4 - 6 = 80.
    const int32_t width = drop.x2 - drop.x1 + 1;
    const int32_t height = drop.y2 - drop.y1 + 1;
    return Point(drop.x1 + width / 2 - size.width / 2 + buttonOffset_.x,
                 drop.y1 + height / 2 - size.height / 2 + buttonOffset_.y);
}

void PelluxComboBox::Paint(DrawContext& dc)
{
    const int32_t w = GetWidth() - 1;
    const int32_t h = GetHeight() - 1;
    const uint32_t alpha = GetEffectiveAlpha();
    const uint32_t outline = GetOutlineColor();
    const uint32_t fill = GetFieldFillColor();
    const auto radius = static_cast<int>(cornerRadius_);
    dc.DrawRoundRect(Rect(0, w, 0, h), kOutlineRadius, DrawContext::kFrame, outline, ScaleAlpha(outline >> 24, alpha));
    // Inset by one pixel so that the outline stays visible: in a box 100 wide the outline spans 0
    // to 99 and the fill 1 to 98.
    dc.DrawRoundRect(Rect(1, w - 1, 1, h - 1), radius, DrawContext::kFill, fill, ScaleAlpha(fill >> 24, alpha));
    const Rect& drop = GetDropButtonRect();
    dc.DrawRoundRect(Rect(drop.x1 - 1, drop.x2 + 1, drop.y1 - 1, drop.y2 + 1), radius, DrawContext::kFrame, outline,
                     ScaleAlpha(outline >> 24, alpha));
    // Stays 0 without a usable picture, so that the item text gives up no room for an arrow.
    int32_t arrowWidth = 0;
    if (const std::shared_ptr<Image>& arrow = GetDropArrowImage(); arrow != nullptr && arrow->GetSize1x().width > 0) {
        arrowWidth = arrow->GetSize1x().width;
        // The palette may have changed the marking colour since the picture was tinted.
        if (!arrow->IsTinted() || arrow->GetTintColor() != GetMarkingColor())
            arrow->SetTintColor(GetMarkingColor());
        dc.DrawImage(*arrow, GetArrowPosition(), GetPressedAlpha());
    }
    PaintItemText(dc, arrowWidth);
    Window::Paint(dc);
}

PelluxComboButton::PelluxComboButton(Frame* frame, Window* parent, const String& name)
    : CorvelProperComboButton(frame, parent, name)
{
}

PelluxComboButton::~PelluxComboButton()
{
    buttonImage.reset();
}

void PelluxComboButton::Paint(DrawContext& dc)
{
    const int32_t w = GetWidth() - 1;
    const int32_t h = GetHeight() - 1;
    const uint32_t fill = GetFillColor();
    dc.DrawRoundRect(Rect(0, w, 0, h), 2, DrawContext::kFill, fill, ScaleAlpha(fill >> 24, GetEffectiveAlpha()));
    DrawCaption(dc);
    // In a button 100 wide and 20 high, a picture 10 wide starts at column 99 - 10 - 1 = 88 and
    // row 10 + 6 = 16.
    if (buttonImage != nullptr && buttonImage->width > 0 && buttonImage->height > 0)
        dc.DrawBits(*buttonImage, Rect(0, buttonImage->width - 1, 0, buttonImage->height - 1),
                    Point(w - buttonImage->width - 1, (h + 1) / 2 + 6), GetEffectiveAlpha());
    Window::Paint(dc);
}

}  // namespace UI
