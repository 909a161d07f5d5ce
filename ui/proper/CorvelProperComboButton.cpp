/*
 * Colours, places and paints a framed button with a caption inside and a label to its left.
 * OnPaletteChanged caches the outline, fill and pressed caption colours, while the normal caption
 * and label colours go out as properties; the colour getters then choose by pressed state when
 * Paint runs.
 */
#include "ui/proper/CorvelProperComboButton.h"

#include "ui/controls/MultiText.h"
#include "ui/graphics/DrawContext.h"
#include "ui/proper/CorvelProperPushButton.h"

namespace UI {

CorvelProperComboButton::CorvelProperComboButton(Frame* frame, Window* parent, const String& name)
    : ComboButton(frame, parent, name)
{
    SetLabelJustification(Justification::Right);
    if (MultiText* const label = GetLabel()) {
        label->SetTypedProperty("Justification", Justification::Right);
        // Layout places the label by its width, so the label has to fit its text for the gap to
        // come out right.
        label->FitWidthToLines();
    }
    OnPaletteChanged();
}

CorvelProperComboButton::~CorvelProperComboButton() = default;

uint32_t CorvelProperComboButton::GetCaptionColor() const
{
    return IsPressed() ? captionPressed_ : ComboButton::GetCaptionColor();
}

void CorvelProperComboButton::OnPaletteChanged()
{
    const auto color = [this](const char* entry) { return GetPaletteColor(entry).value_or(0u); };
    outlineNormal_ = color(kOutlineNormalEntry);
    outlinePressed_ = color(kOutlinePressedEntry);
    fillNormal_ = color(kFillNormalEntry);
    fillPressed_ = color(kFillPressedEntry);
    captionPressed_ = color(kCaptionPressedEntry);
    // Replaces whatever colour was set on this property before, at every palette change.
    SetUIntProperty(kCaptionColor, color(kCaptionNormalEntry));
    SetUIntProperty(kLabelColor, color(kLabelEntry));
    ComboButton::OnPaletteChanged();
}

void CorvelProperComboButton::Layout()
{
    MultiText* const label = GetLabel();
    if (label == nullptr)
        return;
    const Point offset = GetLabelOffset().value_or(Point(0, 0));
    const Rect& bounds = GetBounds();
    // With the button at x 200 and a label 40 wide, the label starts at 200 - 40 - 5 = 155.
    label->SetPosition(bounds.x1 + offset.x - label->GetWidth() - (kLabelGap - 1),
                       bounds.y1 + offset.y + GetHeight() / 2 - label->GetHeight() / 2);
}

void CorvelProperComboButton::Paint(DrawContext& dc)
{
    PaintCorvelButtonBox(*this, dc);
    DrawCaption(dc);
    Window::Paint(dc);
    PaintOverlay(dc);
    DrawStateImage(dc);
}

}  // namespace UI
