#include "ui/controls/SimplePushButton.h"

#include "ui/canvas/Canvas.h"
#include "ui/controls/Borders.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"

namespace UI {

SimplePushButton::SimplePushButton(Frame* frame, Window* parent, const String& name, std::optional<String> caption,
                                   std::optional<String> label)
    : PushButton(frame, parent, name, std::move(caption), std::move(label))
{
    AddStyleClass("SimplePushButton");
    borders_ = std::make_unique<Borders>(this, Borders::kRoundedRectShadowBottomRight,
                                         checked_value<unsigned int>(0xFF000000u));
    AddBorderStyleProperty(kBorderType, "Int", Borders::kRoundedRectShadowBottomRight);
    if (const std::optional<Borders::BorderStyle> style = GetBorderStyleProperty<Borders::BorderStyle>(kBorderType))
        borders_->SetStyle(*style);
    GetPropertyChangedSignal(kBorderType).Connect(this, &SimplePushButton::OnBorderTypeChanged);
    AddUIntProperty(kColorFillOn, "Color", kFaceColor);
    AddUIntProperty(kColorFillOff, "Color", kFaceColor);
    for (const char* property : {kColorFillOn, kColorFillOff})
        GetPropertyChangedSignal(property).Connect(*this, [this] { InvalidateWhole(); });
    SetUIntProperty(kFillColor, kFaceColor);
    SetUIntProperty(kCaptionColor, 0xFF000000u);
    SetUIntProperty(kBorderColor, 0xFF000000u);
}

SimplePushButton::~SimplePushButton()
{
    borders_.reset();
}

void SimplePushButton::OnBorderTypeChanged()
{
    if (const std::optional<Borders::BorderStyle> style = GetBorderStyleProperty<Borders::BorderStyle>(kBorderType))
        borders_->SetStyle(*style);
    InvalidateWhole();
}

bool SimplePushButton::HasPressedLook() const
{
    return IsPressed() || (HoldsCapture() && GetMode() != MODE_TOGGLEONMOUSEPRESS);
}

void SimplePushButton::Paint(DrawContext& dc)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const uint8_t alpha = GetEffectiveAlpha();
    const bool pressed = HasPressedLook();
    // The face takes the window's alpha, never its colour's own.
    const uint32_t face = GetUIntProperty(pressed ? kColorFillOn : kColorFillOff).value_or(kFaceColor) | 0xFF000000u;
    dc.DrawRoundRect(Rect(1, w - 4, 1, h - 4), 2, DrawContext::kFill, face, alpha);
    if (pressed) {
        borders_->SetRect(Rect(0, w - 3, 0, h - 3));
        borders_->SetStyle(Borders::kRoundedRect);
    } else {
        borders_->SetRect(Rect(0, w - 1, 0, h - 1));
        borders_->SetStyle(Borders::kRoundedRectShadowBottomRight);
    }
    borders_->Draw(dc);
    const String caption = GetCaptionText();
    if (caption.IsEmpty())
        return;
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(0) : nullptr;
    if (font == nullptr)
        return;
    const int32_t textWidth = font->GetStringWidth(caption, dc.GetScale());
    const Point at((w - textWidth - 2) / 2, (h - font->GetHeight() - 2) / 2);
    dc.DrawText(*font, at, caption, GetCaptionColor() | 0xFF000000u, alpha);
}

}  // namespace UI
