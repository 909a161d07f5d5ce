#include "ui/controls/RadioButton.h"

#include <algorithm>

#include "controller/CheckedValue.h"
#include "controller/ParamTypes.h"
#include "ui/controls/Text.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {

namespace {

constexpr uint32_t kFallbackFill = 0xFF000000u;
constexpr uint32_t kFallbackOutline = 0xFFEEEEEEu;
constexpr uint32_t kFallbackSelected = 0xFFEEEEEEu;

}  // namespace

RadioButton::RadioButton(Frame* frame, Window* parent, const String& name, const String& text)
    : Button(frame, parent, name), ParamView<unsigned int>(this)
{
    AddProperties(name);
    if (!text.IsEmpty()) {
        SetStringProperty(kButtonText, text);
        LayoutLabel();
    }
}

RadioButton::~RadioButton()
{
    paramValue_.Disconnect();
    onImage_.reset();
    offImage_.reset();
}

String RadioButton::GetAccessibleName() const
{
    const Text* const label = GetLabel();
    return label != nullptr ? label->GetText() : String("");
}

Text* RadioButton::GetLabel() const
{
    return static_cast<Text*>(label_.Get());
}

void RadioButton::AddProperties(const String& name)
{
    SetDesignerMode(0);
    auto* label = new Text(GetFrame(), GetParent(), String("RadioButton %1 Label Text").Arg(name), String(""));
    label->SetDesignerMode(0);
    label_ = WindowRef(label);

    GetClickedSignal().Connect(this, &RadioButton::OnClicked);
    GetAltClickedSignal().Connect(this, &RadioButton::ResetParamToDefault);
    checked_ = bound_ && GetParam()->GetValue() == buttonNumber_;
    ConnectParamValue();
    UpdateCheckedFromParam();

    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, handler);
    };
    connect(AddUIntProperty(kButtonNumber, "UInt", 0u), [this] {
        buttonNumber_ = GetUIntProperty(kButtonNumber).value_or(buttonNumber_);
        checked_ = GetParam()->GetValue() == buttonNumber_;
        InvalidateWhole();
    });
    connect(AddStringProperty(kButtonText, "String", String("")), [this] {
        if (Text* const text = GetLabel())
            text->SetStringProperty("Text", GetStringProperty(kButtonText).value_or(String("")));
        LayoutLabel();
    });
    AddBoolProperty(kIgnoreShiftClick, "Bool", false);
    connect(AddStringProperty(kOnBits, "Image", String("")), [this] { OnImageChanged(kOnBits, onImage_); });
    connect(AddStringProperty(kOffBits, "Image", String("")), [this] { OnImageChanged(kOffBits, offImage_); });
    const auto addColor = [this, &connect](const char* property, std::optional<uint32_t>& member) {
        connect(AddCheckedUIntProperty(property, "Checked Color", checked_value<unsigned int>()),
                [this, property, &member] {
                    TakeColor(property, member);
                    InvalidateWhole();
                });
    };
    addColor(kColorOverlayChecked, overlayChecked_);
    addColor(kColorOverlayUnchecked, overlayUnchecked_);
    connect(AddBoolProperty(kOverlaysToLabel, "Bool", false), [this] {
        TakeFlag(kOverlaysToLabel, overlaysToLabel_);
        InvalidateWhole();
    });
    connect(AddBoolProperty(kAutoLabelGeometry, "Bool", true), [this] {
        TakeFlag(kAutoLabelGeometry, autoLabelGeometry_);
        if (autoLabelGeometry_)
            Layout();
        InvalidateWhole();
    });
    connect(AddBoolProperty(kAutoSize, "Bool", true), [this] {
        TakeFlag(kAutoSize, autoSize_);
        if (autoSize_)
            LayoutLabel();
        InvalidateWhole();
    });
    addColor(kOffHoverColor, offHoverColor_);
    addColor(kOnHoverColor, onHoverColor_);
    connect(AddTypedProperty(kBitsOffset, "Point", Point(0, 0)), [this] {
        bitsOffset_ = GetTypedProperty<Point>(kBitsOffset).value_or(bitsOffset_);
        InvalidateWhole();
    });

    // A style sheet may have replaced the defaults, which announces nothing: take them in.
    buttonNumber_ = GetUIntProperty(kButtonNumber).value_or(0u);
    checked_ = GetParam()->GetValue() == buttonNumber_;
    for (const auto& [property, member] :
         {std::pair{kColorOverlayChecked, &overlayChecked_}, std::pair{kColorOverlayUnchecked, &overlayUnchecked_},
          std::pair{kOffHoverColor, &offHoverColor_}, std::pair{kOnHoverColor, &onHoverColor_}})
        TakeColor(property, *member);
    TakeFlag(kOverlaysToLabel, overlaysToLabel_);
    TakeFlag(kAutoLabelGeometry, autoLabelGeometry_);
    TakeFlag(kAutoSize, autoSize_);
    bitsOffset_ = GetTypedProperty<Point>(kBitsOffset).value_or(bitsOffset_);
    if (!GetStringProperty(kOnBits).value_or(String("")).IsEmpty())
        OnImageChanged(kOnBits, onImage_);
    if (!GetStringProperty(kOffBits).value_or(String("")).IsEmpty())
        OnImageChanged(kOffBits, offImage_);
    if (Text* const text = GetLabel();
        text != nullptr && !GetStringProperty(kButtonText).value_or(String("")).IsEmpty())
        text->SetStringProperty("Text", *GetStringProperty(kButtonText));

    SetWantsHoverMoves(true);
}

void RadioButton::TakeColor(const char* property, std::optional<uint32_t>& member)
{
    const std::optional<checked_value<unsigned int>> value = GetCheckedUIntProperty(property);
    member = value && value->IsValid() ? std::optional<uint32_t>(value->Get()) : std::nullopt;
}

void RadioButton::TakeFlag(const char* property, bool& member)
{
    member = GetBoolProperty(property).value_or(member);
}

void RadioButton::ConnectParamValue()
{
    paramValue_.Disconnect();
    paramValue_ = GetParam()->GetSignal().Connect(this, &RadioButton::UpdateCheckedFromParam);
}

void RadioButton::OnParamBound()
{
    // The private parameter stands for no choice of anyone's: it binds nothing.
    if (IsBoundToOwnParam()) {
        bound_ = false;
        ConnectParamValue();
        return;
    }
    if (GetParam()->GetRange().IsEmpty()) {
        bound_ = false;
        return;
    }
    bound_ = true;
    ConnectParamValue();
    checked_ = GetParam()->GetValue() == buttonNumber_;
    InvalidateWhole();
}

void RadioButton::UpdateCheckedFromParam()
{
    InvalidateWhole();
    checked_ = GetParam()->GetValue() == buttonNumber_;
    checkedRefreshed_.Emit();
}

void RadioButton::SetChecked(bool checked)
{
    checked_ = checked;
    InvalidateWhole();
}

void RadioButton::OnClicked()
{
    if (checked_)
        return;
    // The parameter's change re-checks every radio button bound to it, this one included.
    GetParam()->SetValue(buttonNumber_);
    EmitUndoText();
    checked_ = true;
    selected_.Emit();
    InvalidateWhole();
}

void RadioButton::ResetParamToDefault()
{
    if (bound_)
        GetParam()->SetValue(GetParam()->GetDefault());
}

void RadioButton::EmitUndoText()
{
    const String prefix = GetStringProperty("UndoPrefix").value_or(String(""));
    if (prefix.IsEmpty())
        return;
    String text = String("%1: %2%3")
                      .Arg(prefix)
                      .Arg(GetParam()->GetValueName(GetParam()->GetValue()))
                      .Arg(GetStringProperty("UndoUnits").value_or(String("")));
    GetUndoTextSignal().Emit(text);
}

void RadioButton::OnImageChanged(const char* property, std::shared_ptr<Image>& image)
{
    const std::optional<String> name = GetStringProperty(property);
    if (!name)
        return;
    if (name->IsEmpty()) {
        image.reset();
    } else {
        image = Image::Create(*name);
        // An image that did not load reports -1 and so leaves the size alone.
        const Size size = image->GetSize1x();
        const Rect& bounds = GetBounds();
        SetBounds(bounds.x1, bounds.y1, std::max(GetWidth(), size.width), GetHeight());
        SetBounds(bounds.x1, bounds.y1, GetWidth(), std::max(GetHeight(), size.height));
    }
    InvalidateWhole();
}

void RadioButton::Layout()
{
    Text* const label = GetLabel();
    if (label == nullptr || !autoLabelGeometry_)
        return;
    const Rect& bounds = GetBounds();
    const int32_t h = GetHeight();
    label->SetPosition(label->GetBounds().x1, bounds.y1 + 1 + h / 2 - label->GetHeight() / 2 + labelVerticalOffset_);
    label->SetPosition(bounds.x1 + h + labelGap_, label->GetBounds().y1);
}

void RadioButton::LayoutLabel()
{
    Layout();
    Text* const label = GetLabel();
    if (!autoSize_ || label == nullptr || label->GetText().IsEmpty())
        return;
    // SetSize clears the fixed extent for the change and fixes it afterwards, so that later
    // layout passes keep the size made for the label.
    SetSize(labelGap_ + label->GetWidth() + GetHeight(), label->GetHeight());
}

void RadioButton::ApplyOverlay(Image& image, std::optional<uint32_t> overlay, std::optional<uint32_t> hover)
{
    if (!overlay)
        return;
    const uint32_t color = hovered_ && hover ? *hover : *overlay;
    // Tinting copies the bitmaps: only a new colour is worth it.
    if (!image.IsTinted() || image.GetTintColor() != color)
        image.SetTintColor(color);
    if (Text* const label = GetLabel(); overlaysToLabel_ && label != nullptr && label->GetColor() != color)
        label->SetColorProperty(color);
}

void RadioButton::Paint(DrawContext& dc)
{
    if (onImage_ != nullptr && offImage_ != nullptr) {
        Image& image = checked_ ? *onImage_ : *offImage_;
        if (checked_)
            ApplyOverlay(image, overlayChecked_, onHoverColor_);
        else
            ApplyOverlay(image, overlayUnchecked_, offHoverColor_);
        const Size size = image.GetSize1x();
        if (size.width > 0 && size.height > 0)
            dc.DrawImagePart(image, Rect(0, size.width - 1, 0, size.height - 1), bitsOffset_, GetEffectiveAlpha());
    } else {
        PaintSquare(dc);
    }
    Window::Paint(dc);
}

void RadioButton::PaintSquare(DrawContext& dc)
{
    const int32_t h = GetHeight();
    const uint32_t fill = GetPaletteColor("RadioButtonFillColor").value_or(kFallbackFill);
    const uint32_t outline = GetPaletteColor("RadioButtonOutlineColor").value_or(kFallbackOutline);
    dc.DrawRect(Rect(0, h - 1, 0, h - 1), DrawContext::kFill, fill, static_cast<uint8_t>(fill >> 24));
    dc.DrawRect(Rect(0, h - 1, 0, h - 1), DrawContext::kFrame, outline, static_cast<uint8_t>(outline >> 24));
    if (checked_) {
        const uint32_t selected = GetPaletteColor("RadioButtonSelectedColor").value_or(kFallbackSelected);
        dc.DrawRect(Rect(2, h - 3, 2, h - 3), DrawContext::kFill, selected, static_cast<uint8_t>(selected >> 24));
    }
}

void RadioButton::OnShow()
{
    if (Text* const label = GetLabel())
        label->Show();
}

void RadioButton::OnHide()
{
    if (Text* const label = GetLabel())
        label->Hide();
}

void RadioButton::OnEnabledChanged(bool enabled)
{
    Button::OnEnabledChanged(enabled);
    // The label is a sibling, out of the button's alpha chain: it is dimmed on its own.
    if (Text* const label = GetLabel())
        label->SetSubtreeAlpha(enabled ? 255 : GetDisabledAlpha());
}

void RadioButton::OnAlphaChanged(uint8_t, int)
{
    if (Text* const label = GetLabel())
        label->SetAlpha(GetOwnAlpha());
}

bool RadioButton::OnLeftDown(const Point& point, uint32_t modifiers)
{
    if (Native::IsShiftDown() && GetBoolProperty(kIgnoreShiftClick).value_or(false))
        return false;
    return Button::OnLeftDown(point, modifiers);
}

void RadioButton::MouseEnter(const Point& point, uint32_t modifiers)
{
    hovered_ = true;
    InvalidateWhole();
    Button::MouseEnter(point, modifiers);
}

void RadioButton::MouseLeave(const Point& point, uint32_t modifiers)
{
    hovered_ = false;
    InvalidateWhole();
    Button::MouseLeave(point, modifiers);
}

}  // namespace UI
