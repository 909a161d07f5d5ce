#include "views/options/SpectrumTab.h"

namespace UI {
namespace Dialog {
namespace OptionTab {

Spectrum::Spectrum(Frame* frame, Window* dialog, DSP::Element* spectrum)
    : Base(frame, dialog, String(kTabName), kHelpTopic, 0, 0, 2, 5), spectrum_(spectrum)
{
    SetDesignerMode(0);
    SetLayoutKey(String(kLayoutKey));
    LoadLayout(String(kLayoutKey));
}

Spectrum::~Spectrum() = default;

void Spectrum::AppendFocusControls(std::vector<Window*>& windows)
{
    AppendNamedChildren(*this,
                        {"Spectrum Type", "Fill Spectrum", "Peak Hold Time", "Show Peak Hold", "Window Type",
                         "Window Size", "Average Time"},
                        windows);
}

std::vector<BoundParam> Spectrum::GetBoundParams()
{
    std::vector<BoundParam> params;
    for (const char* name : {"Spectrum Fill", "Spectrum Show Peak Hold"})
        AppendBound(params, FindBoolParam(spectrum_, name));
    for (const char* name : {"Spectrum Type", "Spectrum Average Window Size", "Spectrum Window Size",
                             "Spectrum Window Type", "Spectrum Peak Hold Time"})
        AppendBound(params, FindEnumParam(spectrum_, name));
    return params;
}

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
