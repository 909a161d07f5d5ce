/*
 * Builds the top, middle and bottom windows of the I/O area on the plain Window constructor.
 * Arguments whose parameters have no name here are accepted but not used. Only the bottom window
 * creates child controls.
 */
#include "ui/shell/IOMainWindows.h"

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "ui/controls/Button.h"

namespace UI {

IOMainWindow_Top::IOMainWindow_Top(Frame* frame, Window* parent, const String& name, Context::PelluxContextBase*,
                                   EditorPlugin*)
    : Window(frame, parent, name)
{
}

IOMainWindow_Top::~IOMainWindow_Top() = default;

IOMainWindow_Middle::IOMainWindow_Middle(Frame* frame, Window* parent, const String& name, Controller::KeyValueCoding*,
                                         Context::PelluxContextBase*, Util::ConfigFile*)
    : Window(frame, parent, name)
{
    SetLayoutKey(String(kLayoutKey));
}

IOMainWindow_Middle::~IOMainWindow_Middle() = default;

void IOMainWindow_Middle::ApplyCompactMetrics()
{
    // Only raises the flag that IsCompact reports; nothing in this class lowers it again.
    compact_ = true;
}

void IOMainWindow_Middle::UpdateLevels()
{
}

IOMainWindow_Bottom::IOMainWindow_Bottom(Frame* frame, Window* parent, const String& name,
                                         Controller::KeyValueCoding* dspSet, Context::PelluxContextBase*, EditorPlugin*)
    : Window(frame, parent, name)
{
    // The container comes first because both buttons take it as their parent.
    container_ = new Window(frame, this, String(kContainerName));
    // The parameter is looked up in dspSet by key path, so the button works on the set's own
    // bypass value.
    bypassButton_ = new CheckBox(
        frame, container_, String(kBypassButtonName), String(""),
        Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(dspSet, String("Global.Global Bypass")));
    autoGainButton_ = new CheckBox(frame, container_, String(kAutoGainButtonName));
}

IOMainWindow_Bottom::~IOMainWindow_Bottom() = default;

}  // namespace UI
