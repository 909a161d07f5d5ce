#include "ui/styled/PelluxControls.h"

#include "ui/graphics/DIBits.h"
#include "ui/graphics/ImageCache.h"

namespace UI {

PelluxPushButton::PelluxPushButton(Frame* frame, Window* parent, const String& name, const String& caption, int option)
    : PushButton(frame, parent, name, caption), option_(option)
{
}

PelluxCheckBox::PelluxCheckBox(Frame* frame, Window* parent, const String& name, const String& label,
                               Controller::BoolParam* param, const PelluxCheckBoxOptions& options, int option)
    : CheckBox(frame, parent, name, label, param), options_(options), option_(option)
{
}

PelluxComboBox::PelluxComboBox(Frame* frame, Window* parent, const String& name, const String& label,
                               Controller::EnumParam* param)
    : CorvelProperComboBox(frame, parent, name, label, param)
{
    InitAppearance();
}

void PelluxComboBox::InitAppearance()
{
    arrow_ = LoadImageBits(kDropDownArrowImage, 0.0f);
}

PelluxThresholdGroup::PelluxThresholdGroup(Frame* frame, Window* parent, const String& name,
                                           const PelluxThresholdGroupOptions& options)
    : Window(frame, parent, name), options_(options)
{
}

PelluxOnOffButton::PelluxOnOffButton(Frame* frame, Window* parent, const String& name, Controller::BoolParam* param,
                                     int first, int second)
    : OnOffButton(frame, parent, name, param), first_(first), second_(second)
{
}

}  // namespace UI
