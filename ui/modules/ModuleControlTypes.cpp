#include "ui/modules/ModuleControlTypes.h"

#include "QxBase/Util/String.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ThresholdGroup.h"
#include "ui/imager/SingleValueMeter.h"
#include "ui/meters/ThresholdMeter.h"
#include "ui/modules/DynamicsCurve.h"
#include "ui/spectrum/SpectrumUI.h"

void RegisterModuleControlTypes(UI::WindowFactory& factory)
{
    using namespace UI;
    // The groups that the rows below make carry the drawing meter.
    InstallThresholdMeterCreator();
    // The default settings are the row's: no parameters or meter sources, two columns, the group's
    // own left, second left and right slider groups.
    factory.RegisterIfNew<ThresholdGroup>("Threshold Slider", [](Frame* frame, Window* parent, const String& name) {
        return new ThresholdGroup(frame, parent, name, ThresholdGroup::Settings());
    });
    // Unbound until the layout sets the key paths; the analyser's default rate until a stream
    // tells its own.
    factory.RegisterIfNew<SpectrumUI>("Spectrum", [](Frame* frame, Window* parent, const String& name) {
        return new SpectrumUI(frame, parent, name, SpectrumUI::Setup(), 44100.0f);
    });
    factory.RegisterIfNew<SingleValueMeter>("Single Value Meter", [](Frame* frame, Window* parent, const String& name) {
        return new SingleValueMeter(frame, parent, name);
    });
    // Unbound until the layout sets its eight key paths: a flat curve at level 0.
    factory.RegisterIfNew<DynamicsCurve>("Dynamics Curve", [](Frame* frame, Window* parent, const String& name) {
        return new DynamicsCurve(frame, parent, name);
    });
}
