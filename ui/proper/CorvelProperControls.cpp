/*
 * Hands constructor arguments on to the base controls and gives the popup its frame, fill and
 * highlight colours from the palette.
 */
#include "ui/proper/CorvelProperControls.h"

namespace UI {

CorvelProperComboBox::CorvelProperComboBox(Frame* frame, Window* parent, const String& name, const String& label,
                                           Controller::EnumParam* param)
    : ComboBox(frame, parent, name, label, param)
{
}

void CorvelProperComboBoxPopup::OnPaletteChanged()
{
    // The current colour is the fallback, so an entry the palette lacks leaves that colour as it
    // was instead of turning it to 0.
    SetBorderColor(GetPaletteColor(kBorderEntry).value_or(GetBorderColor()));
    SetFillColor(GetPaletteColor(kFillEntry).value_or(GetFillColor()));
    SetHighlightColor(GetPaletteColor(kHighlightEntry).value_or(GetHighlightColor()));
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
