#pragma once

#include "QxBase/Util/String.h"
#include "controller/ParamTypes.h"
#include "ui/controls/Button.h"
#include "ui/controls/ParamView.h"

namespace UI {

class DrawContext;

// A push button over an enum parameter that shows the current value's name as its caption and
// steps through the values: a left click to the next, a right click to the previous, both
// wrapping at the ends of the range; an Alt-click returns the parameter to its default. The undo
// text goes out only when a click changed the value. The styled combo buttons derive from it and
// draw their own look. UI thread only.
class ComboButton : public PushButton, public ParamView<unsigned int> {
public:
    // The value a step from `value` reaches in [minimum, maximum], wrapping at both ends. A value 0
    // steps back to the maximum even when the minimum is above it (values below the range wrap
    // to its top).
    static unsigned int SteppedValue(unsigned int value, value_range<unsigned int> range, bool forward);

    // [ui-thread] 62 x 16 at its current position, showing the bound value's name at once.
    ComboButton(Frame* frame, Window* parent, const String& name);
    ~ComboButton() override;

    // The name the bound parameter gives its current value; null for a parameter without names.
    virtual String GetValueName() const;
    // [ui-thread] Drawn over everything else; nothing here.
    virtual void PaintOverlay(DrawContext&) {}

    // [ui-thread] One step inside one edit gesture; the undo text only when the value changed.
    void StepValue(bool forward);
    // [ui-thread] Back to the default; the undo text only when the value changed.
    void ResetValue();
    // The accessibility value: the "Label Text" when there is a label window, else empty.
    String GetValueText() const;

    String GetUndoValueText() const override { return GetValueName(); }
    void Paint(DrawContext& dc) override;
    void OnParamValueChanged(unsigned int value) override;
};

}  // namespace UI
