#pragma once

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/Knob.h"
#include "ui/controls/ParamView.h"
#include "ui/core/Window.h"

namespace UI {

// A knob that snaps to the values of an enumeration parameter: a window with the knob as its child,
// bound through its parameter view; without a parameter it works on a private one.
class VFSnapKnob : public Window, public ParamView<unsigned int> {
public:
    // [ui-thread] Builds the child knob and the properties last, once the view exists.
    VFSnapKnob(Frame* frame, Window* parent, const String& name, const String& text);

    String GetTypeName() const override { return "VFSnapKnob"; }
    void OnParamValueChanged(unsigned int) override { changed.Emit(); }

    Knob* GetKnob() const { return knob_; }
    const String& GetText() const { return text_; }

    // Follows every change of the bound value.
    Signal<> changed;

private:
    String text_;
    Knob* knob_ = nullptr;
};

}  // namespace UI
