#pragma once

#include "ui/controls/ToolTip.h"
#include "ui/proper/CorvelEditBox.h"
#include "ui/proper/CorvelProperComboBox.h"
#include "ui/proper/CorvelProperComboButton.h"

namespace UI {

// The product's tool tip, painted as the simple one until the product's look is drawn. Texts wider
// than kMaxTextWidth are broken into lines.
class CorvelToolTip : public SimpleToolTip {
public:
    static constexpr int32_t kMaxTextWidth = 400;

    // [ui-thread]
    explicit CorvelToolTip(Frame* frame) : SimpleToolTip(frame) { SetWrap(true, kMaxTextWidth); }
};

}  // namespace UI
