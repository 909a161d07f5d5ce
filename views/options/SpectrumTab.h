#pragma once

#include <vector>

#include "views/options/OptionTabBase.h"

namespace DSP {
class Element;
}

namespace UI {
namespace Dialog {
namespace OptionTab {

// The spectrum analyser's options page. Its layout creates and binds every control by key path:
// the spectrum element's seven display settings and the context's frequency scale. The scale is
// the editor's setting, not the element's, so the dialog's Cancel and Reset leave it alone.
// UI thread only.
class Spectrum : public Base {
public:
    static constexpr const char* kTabName = "Spectrum";
    static constexpr int kHelpTopic = 2;
    static constexpr const char* kLayoutKey = "Layout_SpectrumOptionTab";

    // [ui-thread] The element is the DSP set's "Spectrum"; it outlives the page.
    Spectrum(Frame* frame, Window* dialog, DSP::Element* spectrum);
    ~Spectrum() override;

    // The layout's controls that exist, "Freq Scale" never among them.
    void AppendFocusControls(std::vector<Window*>& windows) override;
    // "Spectrum Fill", "Spectrum Show Peak Hold", "Spectrum Type", "Spectrum Average Window
    // Size", "Spectrum Window Size", "Spectrum Window Type", "Spectrum Peak Hold Time".
    std::vector<BoundParam> GetBoundParams() override;

private:
    DSP::Element* spectrum_ = nullptr;
};

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
