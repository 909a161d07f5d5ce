#include "ui/proper/CorvelDialogButton.h"

#include <cmath>

#include "ui/canvas/Canvas.h"
#include "ui/controls/MultiText.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/palette/Palette.h"

namespace UI {

namespace {

// The window's share of an alpha, rounded to the nearest integer with halves to even.
uint8_t Weighted(float windowShare, uint8_t alpha)
{
    return static_cast<uint8_t>(std::nearbyint(windowShare * static_cast<float>(alpha)));
}

}  // namespace

CorvelDialogButton::CorvelDialogButton(Frame* frame, Window* parent, const String& name, const String& caption)
    : ComboButton(frame, parent, name)
{
    color_ = GetPaletteColor(kColorEntry).value_or(0u);
    if (!caption.IsEmpty())
        SetStringProperty(kCaptionText, caption);
    borderAlpha_ = ReadAlpha(kBorderAlphaEntry, kDefaultBorderAlpha);
    pressedAlpha_ = ReadAlpha(kPressedAlphaEntry, kDefaultPressedAlpha);
    releasedAlpha_ = ReadAlpha(kReleasedAlphaEntry, kDefaultReleasedAlpha);
    textAlpha_ = ReadAlpha(kTextAlphaEntry, kDefaultTextAlpha);
}

CorvelDialogButton::~CorvelDialogButton() = default;

std::optional<uint8_t> CorvelDialogButton::ReadAlpha(const char* entry, uint8_t fallback) const
{
    Canvas* const canvas = GetCanvas();
    const Palette* const palette = canvas != nullptr ? canvas->GetPalette() : nullptr;
    if (palette != nullptr)
        if (const std::optional<uint8_t> alpha = palette->GetAlpha(entry))
            return alpha;
    return fallback;
}

void CorvelDialogButton::Paint(DrawContext& dc)
{
    const Rect whole(0, GetWidth() - 1, 0, GetHeight() - 1);
    const float share = static_cast<float>(GetEffectiveAlpha()) / 255.0f;
    dc.DrawRect(whole, DrawContext::kFrame, color_, Weighted(share, GetBorderAlpha()));
    dc.DrawRect(whole, DrawContext::kFill, color_,
                Weighted(share, IsPressed() ? GetPressedAlpha() : GetReleasedAlpha()));
    const String caption = GetCaptionText();
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(static_cast<int32_t>(GetCaptionFontId())) : nullptr;
    if (!caption.IsEmpty() && font != nullptr)
        dc.DrawTextInRect(*font, whole, Point(0, 0), caption, color_, Weighted(share, GetTextAlpha()), 1, 1);
    Window::Paint(dc);
}

void CorvelDialogButton::OnPaletteChanged()
{
    color_ = GetPaletteColor(kColorEntry).value_or(0u);
    if (MultiText* const label = GetLabel())
        label->SetColorProperty(GetPaletteColor("LabelTextColor").value_or(0u));
    InvalidateWhole();
}

}  // namespace UI
