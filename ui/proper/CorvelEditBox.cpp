#include "ui/proper/CorvelEditBox.h"

#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/WindowRef.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

CorvelEditBox::CorvelEditBox(Frame* frame, Window* parent, const String& name, const String& text, int option,
                             bool fixedHeight)
    : Edit(frame, parent, name, text), option_(option), fixedHeight_(fixedHeight)
{
    ReadPalette();
    const Window* const shown = GetTextChild() != nullptr ? static_cast<const Window*>(GetTextChild())
                                                          : static_cast<const Window*>(GetMultiTextChild());
    const int32_t height = fixedHeight_ || shown == nullptr ? kFixedHeight : shown->GetHeight() + 5;
    if (Signal<>* signal = GetAddedPropertySignal(AddUIntProperty(kCornerRadius, "UInt", 0u)))
        signal->Connect(*this, [this] {
            cornerRadius_ = GetUIntProperty(kCornerRadius).value_or(0u);
            InvalidateWhole();
        });
    Resize(kDefaultWidth, height);
}

CorvelEditBox::~CorvelEditBox() = default;

void CorvelEditBox::ReadPalette()
{
    paletteBorder_ = GetPaletteColor(kBorderEntry).value_or(0u);
    paletteBackground_ = GetPaletteColor(kBackgroundEntry).value_or(0u);
    paletteText_ = GetPaletteColor(kTextEntry).value_or(0u);
    const uint32_t text = GetTextColor().value_or(paletteText_);
    if (Text* const child = GetTextChild())
        child->SetColorProperty(text);
    else if (MultiText* const lines = GetMultiTextChild())
        lines->SetColorProperty(text);
}

void CorvelEditBox::OnPaletteChanged()
{
    ReadPalette();
    InvalidateWhole();
}

void CorvelEditBox::Paint(DrawContext& dc)
{
    const int32_t right = GetWidth() - 1;
    const int32_t bottom = GetHeight() - 1;
    const uint32_t alpha = GetEffectiveAlpha();
    const auto radius = static_cast<int>(cornerRadius_);
    if (GetDrawFill()) {
        const uint32_t fill = GetShownBackgroundColor();
        dc.DrawRoundRect(Rect(1, right - 1, 1, bottom - 1), radius, DrawContext::kFill, fill,
                         ScaleAlpha(fill >> 24, alpha));
    }
    Window::Paint(dc);
    if (GetDrawBorder()) {
        const uint32_t border = GetShownBorderColor();
        const Rect whole(0, right, 0, bottom);
        // The rounded frame leaves a radius of 0 undrawn: square corners are a plain frame.
        if (radius > 0)
            dc.DrawRoundRectFrame(whole, radius, 1, border, ScaleAlpha(border >> 24, alpha));
        else
            dc.DrawRect(whole, DrawContext::kFrame, border, ScaleAlpha(border >> 24, alpha));
    }
}

bool CorvelEditBox::OnLeftDown(const Point& point, uint32_t modifiers)
{
    const WindowRef self(this);
    pressed_.Emit();
    // A read-only field reports the press and opens nothing, not even on Alt.
    if (!self || !editable)
        return true;
    return Edit::OnLeftDown(point, modifiers);
}

std::optional<unsigned int> CorvelEditBox::CharIndexAtPoint(const Point& point) const
{
    if (IsEditing())
        return 0u;
    const Text* const child = GetTextChild();
    if (child == nullptr)
        return std::nullopt;
    return child->CharIndexAtX(point.x - child->GetBounds().x1);
}

}  // namespace UI
