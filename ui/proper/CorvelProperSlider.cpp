#include "ui/proper/CorvelProperSlider.h"

#include <algorithm>
#include <cmath>

#include "controller/ParamTypes.h"
#include "ui/controls/Text.h"
#include "ui/core/WindowAnimator.h"

namespace UI {

namespace {

// Far beyond any window, well inside int.
constexpr float kFarPosition = 1.0e6f;

}  // namespace

CorvelProperSlider::CorvelProperSlider(Frame* frame, Window* parent, const String& name, int orientation)
    : Slider(frame, parent, name, orientation)
{
}

void CorvelProperSlider::GetDragMargins(int& before, int& after) const
{
    before = kDragMargin;
    after = kDragMargin;
}

void CorvelProperSlider::OnPaletteChanged()
{
    if (const std::optional<uint32_t> color = GetPaletteColor(kMarkerColorEntry))
        secondMarkerColor = *color;
    Slider::OnPaletteChanged();
}

CorvelProperSliderGroup::CorvelProperSliderGroup(Frame* frame, Window* parent, const String& name,
                                                 const String& secondLabel, int orientation,
                                                 Controller::FloatParam* param, int option,
                                                 const SliderMaker& makeSlider)
    : SliderGroupBase(frame, parent, name, param), secondLabel_(secondLabel), option_(option)
{
    slider_ = makeSlider ? makeSlider(frame, this) : new CorvelProperSlider(frame, this, "Slider", orientation);
    slider_->UserPositionChanged.Connect(*this, [this](unsigned int position) { OnUserPosition(position); });
    // A double-click on the handle and an Alt-click reset the parameter.
    const auto reset = [this] {
        if (Controller::FloatParam* const bound = GetParam())
            bound->ResetToDefault();
    };
    slider_->DoubleClicked.Connect(*this, reset);
    slider_->AltClicked.Connect(*this, reset);
    GetChangeSignal().Connect(*this, [this] { RefreshReadout(); });
    RefreshReadout();
}

int CorvelProperSliderGroup::ValueToPosition(float value) const
{
    const Controller::FloatParam* const param = GetParam();
    if (param == nullptr || slider_ == nullptr)
        return 0;
    const value_range<float> range = param->GetRange();
    // Not clamped to the travel: tick marks below the range lie below it. An unbounded range
    // or a value far outside maps to nothing that a window could draw, so it is held.
    const float mapped =
        LinearMap<float>(value, range.minimum, range.maximum, 0.0f, static_cast<float>(slider_->GetRange()));
    if (!std::isfinite(mapped))
        return 0;
    return static_cast<int>(std::clamp(mapped, -kFarPosition, kFarPosition));
}

void CorvelProperSliderGroup::SetReadoutOverride(std::optional<float> value, const String& text)
{
    overrideValue_ = value;
    overrideText_ = text;
}

void CorvelProperSliderGroup::RefreshReadout()
{
    Controller::FloatParam* const param = GetParam();
    if (param == nullptr || slider_ == nullptr)
        return;
    const float value = param->GetValue();
    placing_ = true;
    // The slider clamps above its travel; below it the handle rests at the bottom.
    slider_->SetPosition(static_cast<unsigned int>(std::max(0, ValueToPosition(value))));
    placing_ = false;
    if (overrideValue_ && value == *overrideValue_) {
        slider_->SetReadoutText(overrideText_);
        return;
    }
    String text = String::Number(static_cast<double>(value), 1);
    const String units = param->GetUnits();
    if (!units.IsEmpty())
        text = text + String(" ") + units;
    slider_->SetReadoutText(text);
}

void CorvelProperSliderGroup::Layout()
{
    if (slider_ != nullptr && !slider_->IsFixedWidth())
        slider_->SetBounds(0, 0, GetWidth(), GetHeight());
}

void CorvelProperSliderGroup::OnUserPosition(unsigned int position)
{
    Controller::FloatParam* const param = GetParam();
    if (placing_ || param == nullptr || slider_ == nullptr)
        return;
    const value_range<float> range = param->GetRange();
    const float span = static_cast<float>(slider_->GetRange());
    const float value = span <= 0.0f
                            ? range.minimum
                            : range.minimum + (range.maximum - range.minimum) * static_cast<float>(position) / span;
    SetValue(value);
}

}  // namespace UI
