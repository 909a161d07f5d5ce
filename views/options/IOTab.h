#pragma once

#include <vector>

#include "views/options/OptionTabBase.h"

namespace DSP {
class Element;
}

namespace UI {
namespace Dialog {
namespace OptionTab {

// The I/O page: every display setting of the input level meter and the legacy gain-match flag,
// all made and bound by its layout. While the page exists the output meter's display settings
// follow the input meter's, whoever changes them (this page, the I/O area's options panel, the
// host, a preset, the history), so the two meters never disagree while the editor is open. Only
// one scale combo box shows at a time, the one the display type reads. UI thread only.
class IOTab : public Base {
public:
    static constexpr const char* kTabName = "I/O";
    static constexpr int kHelpTopic = 2;
    static constexpr const char* kLayoutKey = "Layout_IOOptionTab";
    static constexpr const char* kDisplayType = "Display Type";
    // The mirrored parameters of each kind, in the order they are connected.
    static constexpr const char* kMirroredBools[] = {"Enable", "Enable LUFS", "Show Peak Hold",
                                                     "Detect Intersample Peaks"};
    static constexpr const char* kMirroredEnums[] = {
        "Display Type",   "LUFS Scale Type", "Peak/RMS Scale Type", "K-System Scale Type", "Meter Source",
        "Peak Hold Time", "RMS Time",        "Readout Type"};

    // [ui-thread] The elements are the DSP set's "Level Meter Input" and "Level Meter Output"; they
    // outlive the page. A parameter either meter lacks is neither mirrored nor listed. The output
    // meter takes the input meter's values at once.
    IOTab(Frame* frame, Window* dialog, const String& name, DSP::Element* inputMeter, DSP::Element* outputMeter);
    ~IOTab() override;

    // Applies the display-type rule for the input meter's present type.
    void OnLayoutLoaded() override;
    // The layout's controls by name, in the page's reading order (not their places on screen);
    // hidden scale combo boxes stay in it.
    void AppendFocusControls(std::vector<Window*>& windows) override;
    // The input meter's "Enable", "Show Peak Hold", "Detect Intersample Peaks", "Display Type",
    // "LUFS Scale Type", "Meter Source", "Peak Hold Time", "RMS Time", "Readout Type".
    std::vector<BoundParam> GetBoundParams() override;
    // [ui-thread] Loudness types (5, 6, 7) show "LUFS Scale" and disable true-peak detection,
    // K-System (3) shows "K-System Scale", every other type "RMS/Peak Scale". Changes no value.
    void UpdateDisplayTypeControls(unsigned int type);
    // [ui-thread] The output meter's parameter of the name takes the input meter's value.
    void MirrorParameter(const char* name);

    static bool IsLoudness(unsigned int type) { return type >= 5 && type <= 7; }
    static constexpr unsigned int kKSystem = 3;

private:
    DSP::Element* input_ = nullptr;
    DSP::Element* output_ = nullptr;
};

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
