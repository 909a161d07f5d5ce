#pragma once

#include "ui/controls/ToolTip.h"
#include "ui/proper/CorvelEditBox.h"
#include "ui/proper/CorvelProperComboBox.h"
#include "ui/proper/CorvelProperComboButton.h"

namespace UI {

// The product's tool tip, painted as the simple one until the product's look is drawn.
class CorvelToolTip : public SimpleToolTip {
public:
    // [ui-thread]
    explicit CorvelToolTip(Frame* frame) : SimpleToolTip(frame) {}
};

}  // namespace UI
