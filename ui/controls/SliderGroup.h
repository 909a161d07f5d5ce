#pragma once

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/Slider.h"
#include "ui/core/Window.h"

namespace Controller {
class FloatParam;
}

namespace UI {

// A labelled control over one float parameter (its "Label" property names it). The change signal
// follows every change of the bound parameter's value.
class SliderGroupBase : public Window {
public:
    static constexpr const char* kLabel = "Label";

    // [ui-thread]
    SliderGroupBase(Frame* frame, Window* parent, const String& name);
    ~SliderGroupBase() override;

    // [ui-thread] The parameter must outlive the binding; null unbinds.
    void BindParam(Controller::FloatParam* param);
    Controller::FloatParam* GetParam() const { return param_; }

    virtual String GetLabel() const;
    void SetLabel(const String& label) { SetStringProperty(kLabel, label); }
    // [ui-thread] Sets the bound parameter; nothing while unbound.
    virtual void SetValue(float value);
    Signal<>& GetChangeSignal() { return changed_; }

    String GetTypeName() const override { return "SliderGroupBase"; }
    String GetAccessibleLabel() const override { return GetLabel(); }
    // A control: the accessibility tree mirrors it but not its children.
    bool ReservedQuery17() const override { return false; }

private:
    Signal<> changed_;
    Controller::FloatParam* param_ = nullptr;
    qx_signal_detail::ScopedConnection paramConnection_;
};

// A slider group with its slider, which takes the focus in the group's place.
class SliderGroup : public SliderGroupBase {
public:
    // [ui-thread]
    SliderGroup(Frame* frame, Window* parent, const String& name, int orientation = 0);

    Slider* GetSlider() const { return slider_; }
    Window* GetFocusProxy() const override { return slider_; }
    String GetTypeName() const override { return "SliderGroup"; }

private:
    Slider* slider_;
};

}  // namespace UI
