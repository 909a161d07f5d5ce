#pragma once

#include "ui/core/FocusIndicator.h"

namespace UI {

// The product's focus marks in the palette's "FocusIndicatorColor": corner marks (style 0) or two
// arrows pointing at the control from its sides (style 1), around a rectangle 2 pixels larger
// than the control's focus rectangle.
class CorvelProperFocusIndicator : public FocusIndicator {
public:
    static constexpr uint32_t kDefaultColor = 0xFFFFFFFFu;

    using FocusIndicator::FocusIndicator;

    void Paint(DrawContext& dc) override;
    void AdjustIndicatorRect(Rect& rect) override;

    // Without the palette the marks take the window's "Color".
    bool usePalette = true;
};

}  // namespace UI
