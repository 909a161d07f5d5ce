#include "ui/controls/SimpleEdit.h"

#include <optional>

#include "ui/controls/Borders.h"
#include "ui/controls/Text.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

namespace {

constexpr int32_t kShadowInset = 2;

checked_value<unsigned int> ToChecked(const std::optional<uint32_t>& color)
{
    return color ? checked_value<unsigned int>(*color) : checked_value<unsigned int>();
}

}  // namespace

SimpleEdit::SimpleEdit(Frame* frame, Window* parent, const String& name, const String& text)
    : Edit(frame, parent, name, text)
{
    borders_ = std::make_unique<Borders>(this, Borders::kOutline, ToChecked(GetBorderColor()), GetClientRect());
    SetUIntProperty(kBorderColor, 0xFF000000u);
    SetUIntProperty(kBackgroundColor, 0xFFFFFFFFu);
    GetPropertyChangedSignal("Color").Connect(*this, [this] { InvalidateWhole(); });
    SetUIntProperty(kBackgroundColor, 0xFFFFFFFFu);
    SetBorderStyleProperty(kBorderType, Borders::kOutline);
    SetUIntProperty(kBorderColor, 0xFF000000u);
    SetColorProperty(0xFF000000u);
}

SimpleEdit::~SimpleEdit()
{
    borders_.reset();
}

bool SimpleEdit::DrawsBorder() const
{
    return GetBorderColor().has_value() && borders_->GetStyle() != Borders::kNone;
}

void SimpleEdit::UpdateInset()
{
    inset_ = GetBorderColor() && borders_->GetStyle() == Borders::kShadowFromTop ? kShadowInset : 0;
}

void SimpleEdit::BorderColorChanged()
{
    if (borders_ == nullptr)
        return;
    borders_->SetColor(ToChecked(GetBorderColor()));
    UpdateInset();
    InvalidateWhole();
}

void SimpleEdit::BorderTypeChanged()
{
    if (borders_ == nullptr)
        return;
    if (const std::optional<Borders::BorderStyle> style = GetBorderStyleProperty<Borders::BorderStyle>(kBorderType))
        borders_->SetStyle(*style);
    UpdateInset();
    InvalidateWhole();
}

void SimpleEdit::BackgroundColorChanged()
{
    if (Text* const text = GetTextChild())
        text->SetBackgroundColor(GetUIntProperty(kBackgroundColor));
}

void SimpleEdit::Paint(DrawContext& dc)
{
    const Rect savedClip = dc.GetClipRect();
    if (IsEditing())
        return;
    const Rect client = GetClientRect();
    if (const std::optional<uint32_t> background = GetBackgroundColor())
        dc.DrawRect(client, DrawContext::kFill, *background, static_cast<uint8_t>(*background >> 24));
    const bool border = DrawsBorder();
    if (border) {
        const Rect inside(client.x1 + inset_, client.x2 - inset_, client.y1 + inset_, client.y2 - inset_);
        dc.SetClipRect(inside.Translated(dc.GetOrigin()).Intersect(savedClip));
    }
    Edit::Paint(dc);
    borders_->SetRect(client);
    if (border) {
        dc.SetClipRect(savedClip);
        borders_->Draw(dc);
    }
}

}  // namespace UI
