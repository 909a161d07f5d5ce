/*
 * Builds the imager's options page and keeps the Q slider and the buffer size box in step with the
 * crossover type. The constructor fills the base's numbered slots, connects the type's signal,
 * applies the rule once for the present type and then loads the layout. The other methods reach
 * the controls by those slot numbers, so a control moved to another slot must be moved in the
 * rule, the focus order and the getters too. The detection method belongs to the audio streamer
 * element, the other parameters to the imager.
 */
#include "views/options/ImagerTab.h"

#include "controller/ParamTypes.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxComboControls.h"
#include "ui/styled/PelluxSlider.h"

namespace UI {
namespace Dialog {
namespace OptionTab {
namespace {

constexpr uint32_t kPageDesignEditLevel = 0;

}  // namespace

ImagerTab::ImagerTab(Frame* frame, Window* dialog, DSP::Element* imager, DSP::Element* audioStreamer,
                     bool hideCrossover)
    : Base(frame, dialog, String(kTabName), kHelpTopic, 0, 1, 1, 3), imager_(imager), audioStreamer_(audioStreamer)
{
    PelluxCheckBoxOptions options;
    options.inverted = false;
    options.linkOverlay = false;
    options.fillImage = true;
    // The constant serves as caption and as parameter name, so a new wording would also change
    // which parameter is looked up.
    GetCheckBoxes()[0] =
        new PelluxCheckBox(frame, this, String("Prevent Antiphase CheckBox"), String(kPreventAntiphase),
                           FindBoolParam(imager_, kPreventAntiphase), options, 0);
    GetSliders()[0] = new PelluxSliderGroup(frame, this, String("Crossover Q Slider"), String(kCrossoverQ), 0,
                                            FindFloatParam(imager_, kCrossoverQ));
    GetComboBoxes()[0] = new PelluxComboBox(frame, this, String("Detection Method ComboBox"), String(kDetectionMethod),
                                            FindEnumParam(audioStreamer_, kDetectionMethod));
    GetComboBoxes()[1] = MakeComboBox(frame, this, String("Crossover Type ComboBox"), String(kCrossoverType),
                                      FindEnumParam(imager_, kCrossoverType));
    Controller::EnumParam* type = FindEnumParam(imager_, kCrossoverType);
    if (type != nullptr)
        type->GetSignal().Connect(*this, [this](unsigned int& value) { OnCrossoverTypeChanged(value); });
    GetComboBoxes()[2] = MakeComboBox(frame, this, String("Crossover Buffer Size ComboBox"),
                                      String(kCrossoverBufferSize), FindEnumParam(imager_, kCrossoverBufferSize));
    // Hidden controls are still made and bound, because the enable rule and the getters rely on
    // filled slots.
    if (hideCrossover) {
        GetComboBoxes()[1]->Hide();
        GetComboBoxes()[2]->Hide();
        GetSliders()[0]->Hide();
    }
    // Without a type there is nothing for the rule to follow: the two controls stay usable.
    if (type != nullptr)
        OnCrossoverTypeChanged(type->GetValue());

    SetDesignerMode(kPageDesignEditLevel);
    SetLayoutKey(String(kLayoutKey));
    LoadLayout(String(kLayoutKey));
    // The layout gives the caption a larger font than it was sized for.
    GetPreventAntiphaseCheckBox()->AutoSize();
}

ImagerTab::~ImagerTab() = default;

void ImagerTab::AppendFocusControls(std::vector<Window*>& windows)
{
    // Pushed whether or not the crossover controls are hidden, so the page adds five entries in
    // either case.
    windows.push_back(GetCheckBoxes()[0]);
    windows.push_back(GetComboBoxes()[0]);
    windows.push_back(GetComboBoxes()[1]);
    windows.push_back(GetComboBoxes()[2]);
    windows.push_back(GetSliders()[0]);
}

std::vector<BoundParam> ImagerTab::GetBoundParams()
{
    // Parameters are listed from the elements, not from the controls, so hiding the crossover
    // takes nothing out.
    std::vector<BoundParam> params;
    AppendBound(params, FindBoolParam(imager_, kPreventAntiphase));
    AppendBound(params, FindEnumParam(audioStreamer_, kDetectionMethod));
    AppendBound(params, FindFloatParam(imager_, kCrossoverQ));
    AppendBound(params, FindEnumParam(imager_, kCrossoverType));
    AppendBound(params, FindEnumParam(imager_, kCrossoverBufferSize));
    return params;
}

void ImagerTab::OnCrossoverTypeChanged(unsigned int type)
{
    // Uses slider 0 and combo box 2, so the constructor calls it only after both are made.
    ApplyCrossoverEnableRule(type, {GetSliders()[0], GetComboBoxes()[2]});
}

PelluxCheckBox* ImagerTab::GetPreventAntiphaseCheckBox() const
{
    // The cast is not checked at run time; it holds because the constructor puts this type in slot
    // 0.
    return static_cast<PelluxCheckBox*>(GetCheckBoxes()[0]);
}

PelluxComboBox* ImagerTab::GetDetectionMethodComboBox() const
{
    return static_cast<PelluxComboBox*>(GetComboBoxes()[0]);
}

PelluxComboBox* ImagerTab::GetCrossoverTypeComboBox() const
{
    return static_cast<PelluxComboBox*>(GetComboBoxes()[1]);
}

PelluxComboBox* ImagerTab::GetBufferSizeComboBox() const
{
    return static_cast<PelluxComboBox*>(GetComboBoxes()[2]);
}

PelluxSliderGroup* ImagerTab::GetCrossoverQSliderGroup() const
{
    return static_cast<PelluxSliderGroup*>(GetSliders()[0]);
}

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
