#pragma once

#include <vector>

#include "views/options/OptionTabBase.h"

namespace DSP {
class Element;
}

namespace UI {

class PelluxCheckBox;
class PelluxComboBox;
class PelluxSliderGroup;

namespace Dialog {
namespace OptionTab {

// The stereo imager's options page: antiphase prevention, the vectorscope's detection method and
// the crossover's type, buffer size and Q, each control bound live to its element's parameter.
// The buffer size and Q act only on the digital crossover, so their controls are enabled exactly
// while "Crossover Type" is "Digital", however the type changes. UI thread only.
class ImagerTab : public Base {
public:
    static constexpr const char* kTabName = "Imager";
    static constexpr int kHelpTopic = 2;
    static constexpr const char* kLayoutKey = "Layout_ImagerOptionTab";
    static constexpr const char* kPreventAntiphase = "Prevent Antiphase";
    static constexpr const char* kDetectionMethod = "Vectorscope Detection Method";
    static constexpr const char* kCrossoverQ = "Crossover Q";
    static constexpr const char* kCrossoverType = "Crossover Type";
    static constexpr const char* kCrossoverBufferSize = "Crossover Buffer Size";
    // The "Crossover Type" value that the buffer size and Q apply to.
    static constexpr unsigned int kDigital = kDigitalCrossover;

    // [ui-thread] The elements are the DSP set's "Stereo Imager" and "AudioStreamer"; they
    // outlive the page. A parameter an element lacks leaves its control unbound and out of the
    // bound list. With the flag, the three crossover controls are hidden.
    ImagerTab(Frame* frame, Window* dialog, DSP::Element* imager, DSP::Element* audioStreamer, bool hideCrossover);
    ~ImagerTab() override;

    // The check box, the three combo boxes, then the Q slider group.
    void AppendFocusControls(std::vector<Window*>& windows) override;
    // "Prevent Antiphase", "Vectorscope Detection Method", "Crossover Q", "Crossover Type",
    // "Crossover Buffer Size", each looked up afresh.
    std::vector<BoundParam> GetBoundParams() override;
    // [ui-thread] The enable rule of the two digital-only controls.
    void OnCrossoverTypeChanged(unsigned int type);

    PelluxCheckBox* GetPreventAntiphaseCheckBox() const;
    PelluxComboBox* GetDetectionMethodComboBox() const;
    PelluxComboBox* GetCrossoverTypeComboBox() const;
    PelluxComboBox* GetBufferSizeComboBox() const;
    PelluxSliderGroup* GetCrossoverQSliderGroup() const;

private:
    DSP::Element* imager_ = nullptr;
    DSP::Element* audioStreamer_ = nullptr;
};

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
