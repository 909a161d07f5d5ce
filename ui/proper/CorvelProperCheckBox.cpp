#include "ui/proper/CorvelProperCheckBox.h"

#include <optional>

#include "ui/canvas/Canvas.h"
#include "ui/controls/MultiText.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"
#include "ui/palette/Palette.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

namespace {

const Palette* PaletteOf(const Window& window)
{
    Canvas* const canvas = window.GetCanvas();
    return canvas != nullptr ? canvas->GetPalette() : nullptr;
}

std::shared_ptr<Image> LoadTinted(const char* path, std::optional<uint32_t> tint)
{
    std::shared_ptr<Image> image = Image::Create(path);
    image->SetTintColor(tint.value_or(0u));
    return image;
}

}  // namespace

CorvelProperCheckBox::CorvelProperCheckBox(Frame* frame, Window* parent, const String& name, const String& label,
                                           Controller::BoolParam* param, const CorvelCheckBoxOptions& options)
    : CheckBox(frame, parent, name, label, param)
{
    AddProperties(options);
}

CorvelProperCheckBox::~CorvelProperCheckBox()
{
    fill_.reset();
    linkOverlay_.reset();
}

void CorvelProperCheckBox::AddProperties(const CorvelCheckBoxOptions& options)
{
    inverted_ = options.inverted;
    if (options.linkOverlay)
        linkOverlay_ = LoadTinted(kLinkOverlayImage, GetPaletteColor("ButtonOutlineColor"));
    if (options.fillImage)
        fill_ = LoadTinted(kFillImage, GetPaletteColor("TouchscreenPrimaryColor"));
    imagePosition_ = Point(2, 2);

    AddIntProperty(kLabelXOffset, "Int", GetLabelOffset().x);
    GetPropertyChangedSignal(kLabelXOffset).Connect(*this, [this] {
        SetLabelOffset(Point(GetIntProperty(kLabelXOffset).value_or(0), GetLabelOffset().y));
    });
    AddIntProperty(kLabelYOffset, "Int", GetLabelOffset().y);
    GetPropertyChangedSignal(kLabelYOffset).Connect(*this, [this] {
        SetLabelOffset(Point(GetLabelOffset().x, GetIntProperty(kLabelYOffset).value_or(0)));
    });
    AddUIntProperty(kLabelColor, "Color", GetPaletteColor("LabelTextColor").value_or(0u));
    GetPropertyChangedSignal(kLabelColor).Connect(*this, [this] {
        const uint32_t color = GetUIntProperty(kLabelColor).value_or(0u);
        SetColorProperty(color);
        // The label takes this colour directly; waiting for the next palette change would leave a
        // layout's "Label Color" unseen.
        if (MultiText* const label = GetLabel(); label != nullptr && !GetLabelColorFollowsState())
            label->SetColorProperty(color);
    });

    SetSize(100, 16);
    Layout();
    SetLabelColorFollowsState(false);
    OnPaletteChanged();
}

String CorvelProperCheckBox::GetValueText() const
{
    return GetStringProperty(kLabel).value_or(String(""));
}

void CorvelProperCheckBox::UpdateLabelAlpha()
{
    MultiText* const label = GetLabel();
    if (label == nullptr)
        return;
    label->SetAlpha(IsEnabled() ? label->GetSubtreeAlpha() : GetSubtreeAlpha());
}

void CorvelProperCheckBox::OnPaletteChanged()
{
    const Palette* const palette = PaletteOf(*this);
    SetColorProperty(GetPaletteColor("ButtonFillColor").value_or(0u));
    SetFillWhenChecked(palette != nullptr && palette->GetBool("CheckBoxFillWhenCheckedBool").value_or(false));
    if (MultiText* const label = GetLabel(); label != nullptr && !GetLabelColorFollowsState())
        label->SetColorProperty(GetUIntProperty(kLabelColor).value_or(0u));
    UpdateLabelAlpha();
    if (palette != nullptr) {
        if (const std::optional<int32_t> x = palette->GetInt("CheckBoxLabelXOffsetInt"))
            SetIntProperty(kLabelXOffset, *x);
        if (const std::optional<int32_t> y = palette->GetInt("CheckBoxLabelYOffsetInt"))
            SetIntProperty(kLabelYOffset, *y);
    }
    InvalidateWhole();
}

void CorvelProperCheckBox::OnEnabledChanged(bool enabled)
{
    CheckBox::OnEnabledChanged(enabled);
    UpdateLabelAlpha();
}

void CorvelProperCheckBox::Paint(DrawContext& dc)
{
    const Palette* const palette = PaletteOf(*this);
    const auto alphaEntry = [palette](const char* name) -> uint32_t {
        return palette != nullptr ? palette->GetAlpha(name).value_or(0) : 0u;
    };
    const int32_t s = GetHeight() - 1;
    const bool checked = IsShownChecked();
    const uint32_t outline =
        GetPaletteColor(fill_ != nullptr ? "TouchscreenPrimaryColor" : "CheckBoxOutlineColor").value_or(0u);
    const uint32_t fill = GetPaletteColor("CheckBoxFillColor").value_or(0u);
    const uint32_t alpha = GetEffectiveAlpha();
    const uint8_t outlineAlpha = ScaleAlpha(checked ? alphaEntry("CheckBoxCheckedOutlineAlpha") : outline >> 24, alpha);
    const uint8_t fillAlpha = ScaleAlpha(checked ? alphaEntry("CheckBoxCheckedFillAlpha") : fill >> 24, alpha);

    dc.DrawRect(Rect(0, s, 0, s), DrawContext::kFrame, outline, outlineAlpha);
    if (fill_ == nullptr) {
        const int32_t inset = checked ? 2 : 1;
        dc.DrawRect(Rect(inset, s - inset, inset, s - inset), DrawContext::kFill, fill, fillAlpha);
    }
    Window::Paint(dc);
    if (linkOverlay_ != nullptr)
        dc.DrawImage(*linkOverlay_, imagePosition_, fillAlpha);
    if (checked && fill_ != nullptr)
        dc.DrawImage(*fill_, imagePosition_, fillAlpha);
}

}  // namespace UI
