#pragma once

#include "QxBase/Util/String.h"
#include "ui/controls/ComboBox.h"

namespace UI {

// The combo box that layouts name "SimpleComboBox": a plain box, bound by its "Controller Key
// Path" or filled by code, whose list comes from the canvas's creator set.
class SimpleComboBox : public ComboBox {
public:
    // [ui-thread]
    SimpleComboBox(Frame* frame, Window* parent, const String& name, const String& labelText = String(""));
};

}  // namespace UI
