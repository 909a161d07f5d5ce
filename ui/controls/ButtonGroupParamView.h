#pragma once

#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/ButtonGroup.h"
#include "ui/core/WindowRef.h"

namespace Controller {
class BoolParam;
class EnumParam;
}  // namespace Controller

namespace UI {

class Button;
class Frame;
class Window;

// A bool or enumeration parameter on a group of buttons, one per value: the button of the current
// value is the selected one, and a click on another sets the parameter and reports an undo text
// "prefix: value". Not a window itself; the buttons are made by the subclass under the parent
// given here, which owns them.
//
// A new binding builds the set again under the same names: a button this view made before under
// a name of the new set is kept (with what a layout set on it), the ones the new set does not name
// are destroyed, so each name stays one window.
//
// UI thread only.
class ButtonGroupParamView : public ButtonGroup {
public:
    // [ui-thread] No parameter: no buttons until one is set and BuildButtons runs.
    ButtonGroupParamView(Frame* frame, Window* parent, const String& name);
    ~ButtonGroupParamView() override;

    // [ui-thread] The buttons of the bound parameter (the bool one first), the current value
    // selected; nothing without a parameter.
    void BuildButtons();
    // [ui-thread] Select the member of the parameter's value (none when no member has it).
    void SelectBoolValue();
    void SelectEnumValue();
    // [ui-thread] A user's choice of a member: the parameter takes the member's value, and a change
    // is reported.
    void OnButtonClicked(unsigned int id);
    // [ui-thread] "prefix: value" on the undo-text signal; nothing while the prefix is empty.
    void EmitUndoText();

    // [ui-thread] The parameter the next BuildButtons makes buttons for; null clears it.
    void SetBoolParam(Controller::BoolParam* param) { boolParam_ = param; }
    void SetEnumParam(Controller::EnumParam* param) { enumParam_ = param; }
    Controller::BoolParam* GetBoolParam() const { return boolParam_; }
    Controller::EnumParam* GetEnumParam() const { return enumParam_; }
    // [ui-thread] Keeps the subclass's connection to the parameter's value signal, ending the one
    // kept before.
    void KeepParamConnection(Connection connection) { paramConnection_ = std::move(connection); }

    // [ui-thread] Passed to CreateButton for the false and the true button.
    void SetCaptions(const String& falseCaption, const String& trueCaption);
    // [ui-thread] How a bool value reads in the undo text; unset texts read "Off" and "On".
    void SetValueTexts(const String& trueText, const String& falseText);
    void SetUndoPrefix(const String& prefix) { undoPrefix_ = prefix; }
    const String& GetUndoPrefix() const { return undoPrefix_; }

    // [ui-thread] Each undo text, after a click changed the parameter.
    Signal<String&>& GetUndoTextSignal() { return undoText_; }

protected:
    // [ui-thread] A new button under the parent; the caption is the value's name.
    virtual Button* CreateButton(Frame* frame, Window* parent, const String& name, const String& caption) = 0;

private:
    // The button this view made under the name before, else a new one.
    Button* ButtonNamed(const String& name, const String& caption, std::vector<WindowRef>& earlier);

    Signal<String&> undoText_;
    Frame* frame_;
    Window* parent_;
    Controller::BoolParam* boolParam_ = nullptr;
    Controller::EnumParam* enumParam_ = nullptr;
    qx_signal_detail::ScopedConnection paramConnection_;
    String falseCaption_;
    String trueCaption_;
    String undoPrefix_;
    String trueText_;
    String falseText_;
    // The buttons this view made, for the next BuildButtons.
    std::vector<WindowRef> made_;
};

}  // namespace UI
