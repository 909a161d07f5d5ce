#include "ui/proper/CorvelProperControls.h"

namespace UI {

CorvelProperComboBox::CorvelProperComboBox(Frame* frame, Window* parent, const String& name, const String& label,
                                           Controller::EnumParam* param)
    : ComboBox(frame, parent, name), label_(label), param_(param)
{
}

void CorvelProperComboBoxPopup::OnPaletteChanged()
{
    background_ = GetPaletteColor(kBackgroundEntry).value_or(kDefaultBackground);
    text_ = GetPaletteColor(kTextEntry).value_or(kDefaultText);
    highlight_ = GetPaletteColor(kHighlightEntry).value_or(kDefaultHighlight);
    readPalette_ = true;
    InvalidateWhole();
}

CorvelProperComboButton::CorvelProperComboButton(Frame* frame, Window* parent, const String& name)
    : PushButton(frame, parent, name)
{
}

CorvelEditBox::CorvelEditBox(Frame* frame, Window* parent, const String& name, const String& text, int option,
                             bool flag)
    : Edit(frame, parent, name, text), option_(option), flag_(flag)
{
}

}  // namespace UI
