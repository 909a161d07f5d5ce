/*
 * Keeps the output level meter's display settings equal to the input meter's and shows the
 * controls that suit the chosen display type. The constructor first connects the mirrored
 * parameters, then copies their present values across, and only then loads the layout that makes
 * the controls. After that a change runs through MirrorParameter, and a change of display type
 * through UpdateDisplayTypeControls as well. Both work by name and pass over whatever is not
 * found.
 */
#include "views/options/IOTab.h"

#include <string_view>

#include "controller/ParamTypes.h"

namespace UI {
namespace Dialog {
namespace OptionTab {
namespace {

constexpr uint32_t kPageDesignEditLevel = 0;

void SetShown(Window* window, bool shown)
{
    if (window != nullptr)
        window->SetVisible(shown);
}

}  // namespace

IOTab::IOTab(Frame* frame, Window* dialog, const String& name, DSP::Element* inputMeter, DSP::Element* outputMeter)
    : Base(frame, dialog, name, kHelpTopic, 0, 0, 1, 0), input_(inputMeter), output_(outputMeter)
{
    for (const char* mirrored : kMirroredBools) {
        // The lambda keeps the pointer itself, which stays valid because the names are string
        // literals.
        if (Controller::BoolParam* param = FindBoolParam(input_, mirrored))
            param->GetSignal().Connect(*this, [this, mirrored](bool&) { MirrorParameter(mirrored); });
    }
    for (const char* mirrored : kMirroredEnums) {
        Controller::EnumParam* param = FindEnumParam(input_, mirrored);
        if (param == nullptr)
            continue;
        param->GetSignal().Connect(*this, [this, mirrored](unsigned int& type) {
            MirrorParameter(mirrored);
            // string_view compares the characters; comparing the two pointers would rest on where
            // the literals are stored.
            if (std::string_view(mirrored) == kDisplayType)
                UpdateDisplayTypeControls(type);
        });
    }
    // A change made while the editor was closed reached only the input meter.
    for (const char* mirrored : kMirroredBools)
        MirrorParameter(mirrored);
    for (const char* mirrored : kMirroredEnums)
        MirrorParameter(mirrored);

    SetDesignerMode(kPageDesignEditLevel);
    SetLayoutKey(String(kLayoutKey));
    LoadLayout(String(kLayoutKey));
}

IOTab::~IOTab() = default;

void IOTab::OnLayoutLoaded()
{
    // The type already set is applied here, since no control can be found before the layout has
    // made it.
    if (Controller::EnumParam* type = FindEnumParam(input_, kDisplayType))
        UpdateDisplayTypeControls(type->GetValue());
}

void IOTab::AppendFocusControls(std::vector<Window*>& windows)
{
    AppendNamedChildren(*this,
                        {"Enable IO Meters Checkbox", "Detect True Peaks", "Use legacy bypass auto gain match behavior",
                         "Type", "RMS/Peak Scale", "LUFS Scale", "K-System Scale", "Source", "Peak Hold Time (ms)",
                         "Show Peak Hold", "Integration Time", "Readout"},
                        windows);
}

std::vector<BoundParam> IOTab::GetBoundParams()
{
    std::vector<BoundParam> params;
    for (const char* name : {"Enable", "Show Peak Hold", "Detect Intersample Peaks"})
        AppendBound(params, FindBoolParam(input_, name));
    for (const char* name :
         {"Display Type", "LUFS Scale Type", "Meter Source", "Peak Hold Time", "RMS Time", "Readout Type"})
        AppendBound(params, FindEnumParam(input_, name));
    return params;
}

void IOTab::UpdateDisplayTypeControls(unsigned int type)
{
    const bool loudness = IsLoudness(type);
    if (Window* truePeaks = FindChild(String("Detect True Peaks")))
        truePeaks->SetEnabled(!loudness);
    // Exactly one scale box is chosen: type 6 gives the LUFS box, type 3 the K-System box, type 0
    // the RMS/Peak box.
    SetShown(FindChild(String("LUFS Scale")), loudness);
    SetShown(FindChild(String("K-System Scale")), type == kKSystem);
    SetShown(FindChild(String("RMS/Peak Scale")), !loudness && type != kKSystem);
}

void IOTab::MirrorParameter(const char* name)
{
    if (Controller::BoolParam* from = FindBoolParam(input_, name)) {
        if (Controller::BoolParam* to = FindBoolParam(output_, name))
            to->SetValue(from->GetValue());
        // A name found as a bool on the input meter ends here, even if the output meter lacks it.
        return;
    }
    if (Controller::EnumParam* from = FindEnumParam(input_, name))
        if (Controller::EnumParam* to = FindEnumParam(output_, name))
            to->SetValue(from->GetValue());
}

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
