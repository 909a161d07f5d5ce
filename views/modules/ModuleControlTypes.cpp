#include "views/modules/ModuleControlTypes.h"

#include <array>

#include "QxBase/Util/String.h"
#include "ui/controls/ThresholdGroup.h"
#include "views/imager/SingleValueMeter.h"
#include "views/modules/BandEnableView.h"
#include "views/modules/DynamicsCurve.h"
#include "views/modules/ProcessingModeView.h"
#include "views/modules/TaskListBox.h"
#include "views/spectrum/SpectrumUI.h"

namespace {

using UI::Frame;
using UI::Window;

// A row whose class takes only the frame, the parent and the name.
template <typename W>
ModuleControlType PlainRow(const char* name)
{
    return {name, typeid(W), [](Frame* frame, Window* parent, const String& windowName) -> Window* {
                return new W(frame, parent, windowName);
            }};
}

const std::array<ModuleControlType, 7>& Table()
{
    static const std::array<ModuleControlType, 7> table = {
        // Unbound until the layout sets the key paths; the analyser's default rate until a stream
        // tells its own.
        ModuleControlType{"Spectrum", typeid(UI::SpectrumUI),
                          [](Frame* frame, Window* parent, const String& name) -> Window* {
                              return new UI::SpectrumUI(frame, parent, name, UI::SpectrumUI::Setup(), 44100.0f);
                          }},
        // The default settings are the row's: no parameters or meter sources, two columns, the
        // group's own left, second left and right slider groups.
        ModuleControlType{"Threshold Slider", typeid(UI::ThresholdGroup),
                          [](Frame* frame, Window* parent, const String& name) -> Window* {
                              return new UI::ThresholdGroup(frame, parent, name, UI::ThresholdGroup::Settings());
                          }},
        PlainRow<UI::SingleValueMeter>("Single Value Meter"),
        // Unbound until the layout sets its eight key paths: a flat curve at level 0.
        PlainRow<UI::DynamicsCurve>("Dynamics Curve"),
        PlainRow<UI::ProcessingModeView>("Processing Mode View"),
        PlainRow<UI::BandEnableView>("Band Enable View"),
        PlainRow<UI::TaskListBox>("Task List Box"),
    };
    return table;
}

}  // namespace

std::span<const ModuleControlType> ModuleControlTypeTable()
{
    return Table();
}

void RegisterModuleControlTypes(UI::WindowFactory& factory)
{
    for (const ModuleControlType& row : Table()) {
        const String name(row.name);
        if (!factory.Contains(name))
            factory.RegisterWindowType(name, UI::WindowFactory::Wrap(row.create), row.type);
    }
}
