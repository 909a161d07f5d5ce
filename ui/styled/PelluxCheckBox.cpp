/*
 * Paints a check box from two pictures and keeps its label in step with the properties through
 * handlers connected in the constructor. Label changes that affect size or place go through
 * AutoSize, while the palette supplies just the label's vertical offset.
 */
#include "ui/styled/PelluxCheckBox.h"

#include <optional>

#include "ui/canvas/Canvas.h"
#include "ui/controls/MultiText.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"
#include "ui/palette/Palette.h"

namespace UI {

PelluxCheckBox::PelluxCheckBox(Frame* frame, Window* parent, const String& name, const String& label,
                               Controller::BoolParam* param, const PelluxCheckBoxOptions& options, int grey)
    : CorvelProperCheckBox(frame, parent, name, label, param, options), grey_(grey != 0)
{
    AddBoolProperty(kUseAutoLabelColor, "Bool", false);
    GetPropertyChangedSignal(kUseAutoLabelColor).Connect(*this, [this] {
        SetLabelColorFollowsState(GetBoolProperty(kUseAutoLabelColor).value_or(false));
        OnPaletteChanged();
    });
    // The palette is read once, at construction, with 0 when it lacks the entry; OnPaletteChanged
    // does not refresh this colour.
    AddUIntProperty(kCheckedOverlayColor, "Color", GetPaletteColor("LabelTextColor").value_or(0u));
    GetPropertyChangedSignal(kCheckedOverlayColor).Connect(*this, [this] {
        const uint32_t color = GetUIntProperty(kCheckedOverlayColor).value_or(0u);
        if (GetCheckedColor() == color)
            return;
        SetCheckedColor(color);
    });
    // The label wears the box's own colour.
    GetPropertyChangedSignal("Color").Connect(*this, [this] {
        if (MultiText* const text = GetLabelWindow())
            text->SetColorProperty(GetColor());
    });
    // A new offset has to move the label, and AutoSize ends in Layout.
    GetPropertyChangedSignal(kLabelXOffset).Connect(*this, [this] { AutoSize(); });

    SetFillImage(Image::Create(kCheckMarkImage));
    box_ = Image::Create(grey_ ? kGreyBoxImage : kBoxImage);
    SetSize(kWidth, kHeight);
    AutoSize();
}

PelluxCheckBox::~PelluxCheckBox()
{
    box_.reset();
}

void PelluxCheckBox::AutoSize()
{
    // The label is fitted before Layout, so that it is placed by its new size.
    if (MultiText* const label = GetLabelWindow()) {
        label->FitWidthToLines();
        label->FitHeightToLines();
    }
    Layout();
}

void PelluxCheckBox::Paint(DrawContext& dc)
{
    const uint8_t alpha = GetEffectiveAlpha();
    if (box_ != nullptr) {
        const Size size = box_->GetSize1x();
        dc.DrawImagePart(*box_, Rect(0, size.width - 1, 0, size.height - 1), Point(0, 0), alpha);
    }
    // Drawn after the box picture so that the mark lies on top, two pixels in from its left and
    // top edges.
    if (IsShownChecked() && GetFillImage() != nullptr) {
        Image& mark = *GetFillImage();
        const Size size = mark.GetSize1x();
        dc.DrawImagePart(mark, Rect(0, size.width - 1, 0, size.height - 1), Point(2, 2), alpha);
    }
    Window::Paint(dc);
}

void PelluxCheckBox::OnPaletteChanged()
{
    Canvas* const canvas = GetCanvas();
    const Palette* const palette = canvas != nullptr ? canvas->GetPalette() : nullptr;
    if (palette == nullptr)
        return;
    // Without a palette or this entry, the label keeps its present offset.
    if (const std::optional<int32_t> y = palette->GetInt("CheckBoxLabelYOffsetInt"))
        SetIntProperty(kLabelYOffset, *y);
}

}  // namespace UI
