#include "ui/controls/SliderGroup.h"

#include "controller/ParamTypes.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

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

SliderGroup::SliderGroup(Frame* frame, Window* parent, const String& name, int orientation)
    : SliderGroupBase(frame, parent, name), slider_(new Slider(frame, this, "Slider", orientation))
{
}

}  // namespace UI
