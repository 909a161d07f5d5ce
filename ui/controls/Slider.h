#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace Controller {
class FloatParam;
}

namespace UI {

// A track with a position from 0 to its range (the largest position).
class Slider : public Window {
public:
    // [ui-thread]
    Slider(Frame* frame, Window* parent, const String& name, uint32_t range = 100);

    uint32_t GetPosition() const { return position_; }
    uint32_t GetRange() const { return range_; }
    // [ui-thread] A smaller range pulls the position in.
    void SetRange(uint32_t range);
    // [ui-thread] The position becomes the smaller of the value and the range; the position
    // signal follows a change, and the slider repaints.
    virtual void SetPosition(uint32_t value);
    Signal<uint32_t>& GetPositionSignal() { return positionChanged_; }
    // Emitted when the user moves the slider, with the position asked for.
    Signal<uint32_t>& GetUserChangeSignal() { return userChanged_; }

    String GetTypeName() const override { return "Slider"; }
    bool ReservedQuery11() const override { return true; }
    // A control: the accessibility tree mirrors it but not its children.
    bool ReservedQuery17() const override { return false; }

private:
    Signal<uint32_t> positionChanged_;
    Signal<uint32_t> userChanged_;
    uint32_t range_;
    uint32_t position_ = 0;
};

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
    SliderGroup(Frame* frame, Window* parent, const String& name, uint32_t range = 100);

    Slider* GetSlider() const { return slider_; }
    Window* GetFocusProxy() const override { return slider_; }
    String GetTypeName() const override { return "SliderGroup"; }

private:
    Slider* slider_;
};

}  // namespace UI
