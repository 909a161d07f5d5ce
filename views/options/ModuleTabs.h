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
class Text;

namespace Dialog {
namespace OptionTab {

// The options pages of the family's other modules: each control is made in code, bound live to
// its element's parameter and stored at a fixed place of the page's lists; the page's layout
// finds the controls by name and gives them their looks. A parameter an element lacks leaves its
// control unbound and out of the bound list. UI thread only.

// The equalizer's page. With a post equalizer, the post equalizer's "Soft Saturation", "Alt Solo
// Q", "Buffer Size" and "EQ Resolution" follow the equalizer's on every change, whatever its
// source, so that both halves of the module filter alike.
class EQTab : public Base {
public:
    static constexpr const char* kTabName = "Equalizer";
    static constexpr const char* kLayoutKey = "Layout_EqualizerOptionTab";
    static constexpr const char* kResolution = "EQ Resolution";

    // [ui-thread] The post equalizer may be null; all elements outlive the page.
    EQTab(Frame* frame, Window* dialog, DSP::Element* equalizer, DSP::Element* postEqualizer,
          DSP::Element* spectrumState);
    ~EQTab() override;

    // The page takes no part in the dialog's focus order.
    void AppendFocusControls(std::vector<Window*>&) override {}
    // "Musical Units", then the equalizer's "Soft Saturation", "Show Extra Curves", "Alt Solo Q",
    // "EQ Resolution", "Buffer Size", then the same five of the post equalizer when there is one.
    std::vector<BoundParam> GetBoundParams() override;
    // [ui-thread] The post equalizer takes the resolution; the filter-size text follows it.
    void OnResolutionChanged(unsigned int resolution);

    // "Filter Size: %1 samples" with the kernel length 2^(10 + r) - 1 of resolution r (0 to 4);
    // empty for a resolution without a length.
    static String FilterSizeText(unsigned int resolution);
    Text* GetFilterSizeText() const { return filterSizeText_; }

private:
    DSP::Element* equalizer_ = nullptr;
    DSP::Element* postEqualizer_ = nullptr;
    DSP::Element* spectrumState_ = nullptr;
    Text* filterSizeText_ = nullptr;
};

// The dynamics module's page: look-ahead and the crossover's type, buffer size and Q.
class DynamicsTab : public Base {
public:
    static constexpr const char* kTabName = "Dynamics";
    static constexpr const char* kLayoutKey = "Layout_DynamicsOptionTab";

    // [ui-thread] The element is the DSP set's "Dynamics"; it outlives the page.
    DynamicsTab(Frame* frame, Window* dialog, DSP::Element* dynamics);
    ~DynamicsTab() override;

    // Type, buffer size, Crossover Q, look-ahead.
    void AppendFocusControls(std::vector<Window*>& windows) override;
    // "Lookahead", "Crossover Q", "Crossover Type", "Crossover Buffer Size".
    std::vector<BoundParam> GetBoundParams() override;
    // [ui-thread] Q and buffer size only for the digital crossover; look-ahead always.
    void OnCrossoverTypeChanged(unsigned int type);

private:
    DSP::Element* dynamics_ = nullptr;
};

// The dynamic EQ's page: the spectrum's musical units and the alt-solo filter's Q.
class DynamicEQTab : public Base {
public:
    static constexpr const char* kTabName = "Dynamic EQ";
    static constexpr const char* kLayoutKey = "Layout_DynamicEQOptionTab";

    // [ui-thread] The elements outlive the page.
    DynamicEQTab(Frame* frame, Window* dialog, DSP::Element* dynamicEQ, DSP::Element* spectrumState);
    ~DynamicEQTab() override;

    // The check box, then the slider group.
    void AppendFocusControls(std::vector<Window*>& windows) override;
    // "Musical Units" of the spectrum state, "Alt Solo Q" of the dynamic EQ.
    std::vector<BoundParam> GetBoundParams() override;

private:
    DSP::Element* dynamicEQ_ = nullptr;
    DSP::Element* spectrumState_ = nullptr;
};

// The exciter's page: the crossover's type, buffer size and Q.
class ExciterTab : public Base {
public:
    static constexpr const char* kTabName = "Exciter";
    static constexpr const char* kLayoutKey = "Layout_ExciterOptionTab";

    // [ui-thread] The element is the DSP set's "Exciter"; it outlives the page.
    ExciterTab(Frame* frame, Window* dialog, DSP::Element* exciter);
    ~ExciterTab() override;

    // Type, buffer size, Crossover Q.
    void AppendFocusControls(std::vector<Window*>& windows) override;
    // "Crossover Q", "Crossover Type", "Crossover Buffer Size".
    std::vector<BoundParam> GetBoundParams() override;
    // [ui-thread] Q and buffer size only for the digital crossover.
    void OnCrossoverTypeChanged(unsigned int type);

private:
    DSP::Element* exciter_ = nullptr;
};

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
