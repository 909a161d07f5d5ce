#include "ui/controls/SimpleComboBox.h"

namespace UI {

SimpleComboBox::SimpleComboBox(Frame* frame, Window* parent, const String& name, const String& labelText)
    : ComboBox(frame, parent, name, labelText, nullptr, std::nullopt, 0)
{
}

}  // namespace UI
