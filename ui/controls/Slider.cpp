#include "ui/controls/Slider.h"

#include <algorithm>

#include "controller/ParamTypes.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

Slider::Slider(Frame* frame, Window* parent, const String& name, uint32_t range)
    : Window(frame, parent, name), range_(range)
{
    Native::AnnounceControl(this);
}

void Slider::SetRange(uint32_t range)
{
    range_ = range;
    if (position_ > range_)
        SetPosition(range_);
}

void Slider::SetPosition(uint32_t value)
{
    const uint32_t position = std::min(value, range_);
    if (position == position_)
        return;
    position_ = position;
    Invalidate();
    positionChanged_.Emit(position_);
}

SliderGroupBase::SliderGroupBase(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    AddStringProperty(kLabel, "String", String(""));
    Native::AnnounceControl(this);
}

SliderGroupBase::~SliderGroupBase() = default;

void SliderGroupBase::BindParam(Controller::FloatParam* param)
{
    paramConnection_.Disconnect();
    param_ = param;
    if (param_ != nullptr)
        paramConnection_ = param_->GetSignal().Connect(*this, [this] { changed_.Emit(); });
}

String SliderGroupBase::GetLabel() const
{
    return GetStringProperty(kLabel).value_or(String(""));
}

void SliderGroupBase::SetValue(float value)
{
    if (param_ != nullptr)
        param_->SetValue(value);
}

SliderGroup::SliderGroup(Frame* frame, Window* parent, const String& name, uint32_t range)
    : SliderGroupBase(frame, parent, name), slider_(new Slider(frame, this, "Slider", range))
{
}

}  // namespace UI
