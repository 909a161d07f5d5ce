#include "design/RGBASliderGroup.h"

#include "controller/ParamTypes.h"
#include "ui/controls/RGBASlider.h"
#include "ui/controls/Text.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {

namespace {

constexpr const char* kLetters[4] = {"R", "G", "B", "A"};
// A design-tool window: design mode leaves it alone.
constexpr uint32_t kDesignToolKind = 4;

}  // namespace

RGBASliderGroup::RGBASliderGroup(Frame* frame, Window* parent, const String& name, int channel,
                                 Controller::FloatParam* param)
    : SliderGroup(frame, parent, name, String(""), kHorizontal, param)
{
    slider_ = new RGBASlider(frame, this, String("%1 Slider").Arg(name), channel);
    ConnectSlider();
    SetUIntProperty(kNumReadoutDecimals, 0u);
    readoutDecimals_ = 0;
    maxAutoDecimals_ = 0;

    label_ = new Text(frame, parent, String("%1 Label").Arg(name), String(kLetters[channel & 3]));
    // The group deletes its label with itself.
    label_->SetOwnedByParent(false);
    label_->SetColorProperty(0xFF000000u);
    if (Quendle::DesignInterface* design = label_->GetDesignInterface())
        design->SetDesignerMode(kDesignToolKind);
    label_->SetToolTipSource(this);
    label_->SetEnabled(true);
    label_->GetMouseDownSignal().Connect(*this, [this] { FocusSlider(); });
    UpdateReadoutText();
    UpdateSliderPosition();
}

RGBASlider* RGBASliderGroup::GetRGBASlider() const
{
    return static_cast<RGBASlider*>(slider_);
}

void RGBASliderGroup::Layout()
{
    if (slider_ == nullptr || label_ == nullptr)
        return;
    slider_->SetBounds(0, 0, GetWidth(), GetHeight());
    const Rect& bounds = GetBounds();
    label_->SetPosition(bounds.x1 - 15, bounds.y1 + (GetHeight() - label_->GetHeight()) / 2);
    UpdateSliderPosition();
}

}  // namespace UI
