#include "ui/modules/ModuleControlTypes.h"

#include "QxBase/Util/String.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ThresholdGroup.h"

void RegisterModuleControlTypes(UI::WindowFactory& factory)
{
    using namespace UI;
    // The default settings are the row's: no parameters or meter sources, two columns, the group's
    // own left, second left and right slider groups.
    factory.RegisterIfNew<ThresholdGroup>("Threshold Slider", [](Frame* frame, Window* parent, const String& name) {
        return new ThresholdGroup(frame, parent, name, ThresholdGroup::Settings());
    });
}
