#include "ui/controls/SimpleSliderGroup.h"

#include <string>

#include "controller/ParamTypes.h"
#include "ui/controls/Text.h"

namespace UI {

SimpleSliderGroup::SimpleSliderGroup(Frame* frame, Window* parent, const String& name, const String& labelText,
                                     Orientation orientation, Controller::FloatParam* param)
    : SliderGroup(frame, parent, name, String(""), orientation, param)
{
    rememberedValue_ = 0.0f;
    autoAdjustDecimals_ = false;
    snapToInteger_ = false;
    delete label_;
    label_ = MakeLabel(" Label");
    delete secondLabel_;
    secondLabel_ = nullptr;
    if (Signal<>* signal = GetAddedPropertySignal(AddStringProperty(kLabel, "String", labelText)))
        signal->Connect(*this, [this] { UpdateLabels(); });
    unitLabel_ = MakeLabel(" Unit Label");

    // Label windows are made disabled; this one reports its clicks.
    label_->SetEnabled(true);
    label_->InvalidateWhole();
    label_->GetMouseDownSignal().Connect(*this, [this] {
        FocusSlider();
        labelClicked_.Emit();
    });

    slider_ = new Slider(frame, this, String("%1 Slider").Arg(name), orientation);
    ConnectSlider();
    if (orientation == kVertical)
        Resize(41, 100);
    else
        Resize(100, 21);
    UpdateReadoutText();
    UpdateSliderPosition();
    if (Text* readout = slider_->GetReadout()) {
        readout->GetMouseDownSignal().Connect(*slider_, [slider = slider_] { slider->EditReadoutInline(); });
        readout->SetEnabled(true);
    }
    UpdateLabels();
    if (orientation != kVertical)
        SetIntProperty(kLabelYOffset, -label_->GetHeight() - 2);
    OnPaletteChanged();
    OnParamReplaced();
    OnParamValueChanged(GetParam()->GetValue());
}

Text* SimpleSliderGroup::MakeLabel(const String& suffix)
{
    auto* label = new Text(GetFrame(), GetParent(), String("%1%2").Arg(GetName()).Arg(suffix), String(""));
    // The group deletes its labels with itself.
    label->SetOwnedByParent(false);
    return label;
}

String SimpleSliderGroup::GetLabelText() const
{
    return GetStringProperty(kLabel).value_or(String(""));
}

void SimpleSliderGroup::SetValue(float value)
{
    SetValueFromText(String("%1").Arg(String::Number(value, std::nullopt, '\0')));
}

void SimpleSliderGroup::UpdateLabels()
{
    const String label = GetLabelText();
    const std::string& text = label.Bytes();
    const size_t feed = text.find('\n');
    if (feed != std::string::npos) {
        label_->SetText(String(text.substr(0, feed)));
        if (secondLabel_ == nullptr)
            secondLabel_ = MakeLabel(" Second Label");
        secondLabel_->SetText(feed + 1 < text.size() ? String(text.substr(feed + 1)) : String());
    } else {
        label_->SetText(label);
        delete secondLabel_;
        secondLabel_ = nullptr;
    }
    Layout();
}

void SimpleSliderGroup::OnParamReplaced()
{
    Controller::FloatParam* const param = GetParam();
    if (param->MinimumIsMinusInfinity()) {
        minimumOverride_ = param->GetRange().minimum;
        minimumOverrideText_ = String(kMinusInfinityText);
        UpdateReadoutText();
    } else {
        SetMinimumOverride(std::nullopt, String());
    }
}

void SimpleSliderGroup::OnPaletteChanged()
{
    labelColor_ = 0xFF000000u;
    for (Text* label : {label_, secondLabel_, unitLabel_}) {
        if (label != nullptr)
            label->SetColorProperty(labelColor_);
    }
}

void SimpleSliderGroup::OnColorChanged()
{
    if (labelColorFollows_) {
        SliderGroup::OnColorChanged();
        return;
    }
    if (slider_ != nullptr)
        slider_->SetColorProperty(GetColor());
}

void SimpleSliderGroup::Layout()
{
    if (slider_ == nullptr || label_ == nullptr || unitLabel_ == nullptr)
        return;
    LayoutSliderAndLabels();
}

}  // namespace UI
