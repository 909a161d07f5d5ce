/*
 * Paints a command button as a box, a centred caption and a state image, in colours that
 * OnPaletteChanged caches from the palette. The colour getters choose between the on and off sets
 * at the moment of the call, so the cached fields do not change with the button's state.
 * PaintCorvelButtonBox works through PushButton's getters rather than this class's fields, which
 * lets other push buttons share it. The caption comes from a pre-rendered bitmap when there is one
 * and is otherwise drawn as text.
 */
#include "ui/proper/CorvelProperPushButton.h"

#include <memory>

#include "ui/canvas/Canvas.h"
#include "ui/controls/MultiText.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

CorvelProperPushButton::CorvelProperPushButton(Frame* frame, Window* parent, const String& name, const String& caption)
    : PushButton(frame, parent, name, caption)
{
    Resize(62, 16);
    OnPaletteChanged();
}

CorvelProperPushButton::~CorvelProperPushButton() = default;

bool CorvelProperPushButton::IsHeld() const
{
    if (IsKeyPressed())
        return true;
    if (!IsPressed())
        return false;
    // Only the default mode lets go of the pressed state on release; in the others it stays set
    // after the click, and then only a press in progress counts as held.
    return GetMode() == MODE_DEFAULT || HoldsCapture();
}

uint8_t CorvelProperPushButton::GetCaptionAlpha() const
{
    return ScaleAlpha(GetCaptionColor() >> 24, GetEffectiveAlpha());
}

String CorvelProperPushButton::GetValueText() const
{
    return GetLabel() != nullptr ? GetLabelText() : String("");
}

void CorvelProperPushButton::OnPaletteChanged()
{
    const auto color = [this](const char* entry) { return GetPaletteColor(entry).value_or(0u); };
    outlineOn_ = color("ButtonOnOutlineColor");
    outlineOff_ = color("ButtonOffOutlineColor");
    fillOn_ = color("ButtonOnFillColor");
    fillOff_ = color("ButtonOffFillColor");
    captionOn_ = color("ButtonOnTextColor");
    captionOff_ = color("ButtonOffTextColor");
    // Drops the pre-rendered caption, which carries the old caption colour, and repaints.
    PushButton::OnPaletteChanged();
    if (MultiText* const label = GetLabel())
        label->SetColorProperty(color("LabelTextColor"));
}

void PaintCorvelButtonBox(PushButton& button, DrawContext& dc)
{
    button.RenderCaption();
    const int32_t right = button.GetWidth() - 1;
    const int32_t bottom = button.GetHeight() - 1;
    const uint32_t alpha = button.GetEffectiveAlpha();
    const uint32_t outline = button.GetBorderColor();
    const uint32_t fill = button.GetFillColor();
    dc.DrawRect(Rect(0, right, 0, bottom), DrawContext::kFrame, outline, ScaleAlpha(outline >> 24, alpha));
    dc.DrawRect(Rect(1, right - 1, 1, bottom - 1), DrawContext::kFill, fill, ScaleAlpha(fill >> 24, alpha));
}

void CorvelProperPushButton::Paint(DrawContext& dc)
{
    // The box must come first: it renders the caption that DrawCaption then looks for, and its
    // fill would cover a caption drawn earlier.
    PaintCorvelButtonBox(*this, dc);
    DrawCaption(dc);
    Window::Paint(dc);
    DrawStateImage(dc);
}

void CorvelProperPushButton::DrawCaption(DrawContext& dc)
{
    const int32_t right = GetWidth() - 1;
    const int32_t bottom = GetHeight() - 1;
    if (const std::shared_ptr<DIBits>& bits = GetPreRenderedCaption();
        bits != nullptr && bits->width > 0 && bits->height > 0) {
        // Bitmap pixels are divided by the scale to get layout units, and a scale of 0 or less
        // counts as 1. An 80 x 20 bitmap at scale 2 takes 40 x 10 and lands at (11, 3) in a 62 x
        // 16 button.
        const float scale = bits->scale > 0.0f ? bits->scale : 1.0f;
        const auto width = static_cast<int32_t>(static_cast<float>(bits->width) / scale);
        const auto height = static_cast<int32_t>(static_cast<float>(bits->height) / scale);
        dc.DrawBits(*bits, Rect(0, bits->width - 1, 0, bits->height - 1),
                    Point((right - width + 1) / 2, (bottom - height + 1) / 2), GetEffectiveAlpha());
        return;
    }
    String caption = GetCaptionText();
    if (caption.IsEmpty())
        return;
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(static_cast<int32_t>(GetCaptionFontId())) : nullptr;
    if (font == nullptr)
        return;
    int32_t textWidth = font->GetStringWidth(caption, dc.GetScale());
    if (ShortensCaption() && textWidth > GetWidth()) {
        caption = font->FitText(caption, GetWidth(), 0);
        // Measured again because the centring below needs the shortened text's width. Text left
        // unshortened may be wider than the button: 80 in 62 starts at x = -9 and overhangs both
        // sides.
        textWidth = font->GetStringWidth(caption, dc.GetScale());
    }
    const Point at((GetWidth() - textWidth) / 2, (GetHeight() - font->GetHeight()) / 2);
    dc.DrawText(*font, at, caption, GetCaptionColor(), GetCaptionAlpha());
}

}  // namespace UI
