#include "ui/controls/ImageSliderGroup.h"

#include "ui/controls/ImageSlider.h"
#include "ui/controls/Text.h"

namespace UI {

ImageSliderGroup::ImageSliderGroup(Frame* frame, Window* parent, const String& name)
    : SliderGroup(frame, parent, name, String(""), kHorizontal, nullptr)
{
    delete label_;
    label_ = MakeLabel(" Label");
    label_->SetToolTipSource(this);
    // The caption splits nothing: "Label Text" sets it whole.
    delete secondLabel_;
    secondLabel_ = nullptr;
    delete unitLabel_;
    unitLabel_ = MakeLabel(" Unit Label");

    if (Signal<>* signal = GetAddedPropertySignal(AddStringProperty(kLabelText, "String", String(""))))
        signal->Connect(*this, [this] {
            label_->SetText(GetStringProperty(kLabelText).value_or(String("")));
            Layout();
        });
    if (Signal<>* signal = GetAddedPropertySignal(AddStringProperty(kUnitLabelText, "String", String(""))))
        signal->Connect(*this, [this] {
            unitLabel_->SetText(GetStringProperty(kUnitLabelText).value_or(String("")));
            Layout();
        });
    // Captions are made disabled; this one reports its clicks.
    if (!label_->IsEnabled())
        label_->SetEnabled(true);
    label_->GetMouseDownSignal().Connect(*this, [this] { FocusSlider(); });

    slider_ = new ImageSlider(frame, this, String("%1 Slider").Arg(name));
    ConnectSlider();
    // The handle and the readout show the parameter's value from the start.
    OnParamValueChanged(GetParam()->GetValue());
    label_->SetText(GetStringProperty(kLabelText).value_or(String("")));
    Layout();
    unitLabel_->SetText(GetStringProperty(kUnitLabelText).value_or(String("")));
    Layout();
}

ImageSliderGroup::~ImageSliderGroup() = default;

Text* ImageSliderGroup::MakeLabel(const char* suffix)
{
    auto* label = new Text(GetFrame(), GetParent(), String("%1%2").Arg(GetName()).Arg(suffix), String(""));
    // The group deletes its captions with itself.
    label->SetOwnedByParent(false);
    return label;
}

ImageSlider* ImageSliderGroup::GetImageSlider() const
{
    return static_cast<ImageSlider*>(slider_);
}

String ImageSliderGroup::GetLabelText() const
{
    return label_ != nullptr ? label_->GetText() : String("");
}

void ImageSliderGroup::Layout()
{
    if (slider_ == nullptr)
        return;
    const Rect bounds = GetBounds();
    const int32_t w = bounds.x2 - bounds.x1 + 1;
    const int32_t h = bounds.y2 - bounds.y1 + 1;
    slider_->SetBounds(0, 0, w, h);
    slider_->PlaceReadout();
    if (slider_->IsVertical()) {
        if (label_ != nullptr)
            label_->SetPosition(bounds.x1 + w / 2 - label_->GetWidth() / 2 + labelOffsetX_, bounds.y1 + labelOffsetY_);
        if (unitLabel_ != nullptr)
            unitLabel_->SetPosition(bounds.x1 + unitLabelOffsetX_ + w / 2 - unitLabel_->GetWidth() / 2,
                                    bounds.y2 + unitLabelOffsetY_ + 1);
    } else {
        // Both captions start at the group's horizontal centre; the X offsets move them from there.
        if (label_ != nullptr)
            label_->SetPosition(bounds.x1 + labelOffsetX_ + w / 2,
                                bounds.y1 + h / 2 + labelOffsetY_ - label_->GetHeight() / 2);
        if (unitLabel_ != nullptr)
            unitLabel_->SetPosition(bounds.x1 + unitLabelOffsetX_ + w / 2,
                                    bounds.y1 + h / 2 + unitLabelOffsetY_ - unitLabel_->GetHeight() / 2);
    }
    UpdateSliderPosition();
    UpdateFillOrigin();
}

}  // namespace UI
