/*
 * Builds the options pages of the equalizer, dynamics, dynamic EQ and exciter modules from shared
 * helpers. Each constructor fills the base's slider, check box and combo box slots as its page
 * needs and ends with LoadPageLayout. Dynamics and exciter share BuildCrossoverControls, which
 * calls back into the page's OnCrossoverTypeChanged; the slot numbers used there, in the rule and
 * in the focus order must agree. The equalizer page also passes changes on to an optional second
 * equalizer and shows the filter length for the chosen resolution.
 */
#include "views/options/ModuleTabs.h"

#include "controller/ParamTypes.h"
#include "ui/controls/Text.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxComboControls.h"
#include "ui/styled/PelluxSlider.h"

namespace UI {
namespace Dialog {
namespace OptionTab {
namespace {

constexpr int kHelpTopic = 2;
constexpr uint32_t kPageDesignEditLevel = 0;
// Some of these names are also passed as captions, so rewording one changes both the shown text
// and the parameter looked up.
constexpr const char* kSoftSaturation = "Soft Saturation";
constexpr const char* kShowExtraCurves = "Show Extra Curves";
constexpr const char* kAltSoloQ = "Alt Solo Q";
constexpr const char* kBufferSize = "Buffer Size";
constexpr const char* kMusicalUnits = "Musical Units";
constexpr const char* kLookahead = "Lookahead";
constexpr const char* kCrossoverQ = "Crossover Q";
// The crossover's own parameter names, under the prefix the modules share.
const String kCrossoverPrefix("Crossover ");
// Namespace-scope objects in one source file are initialized from top to bottom, so the prefix has
// to stay above the two names built from it.
const String kCrossoverType = kCrossoverPrefix + "Type";
const String kCrossoverBufferSize = kCrossoverPrefix + "Buffer Size";

// Runs last in each constructor: the loop casts every check box slot without a run-time check and
// calls into it, so each slot must already hold a PelluxCheckBox. For the dynamics and exciter
// pages, which make no check boxes, the loop has nothing to do.
void LoadPageLayout(Base& page, const char* key)
{
    page.SetDesignerMode(kPageDesignEditLevel);
    page.SetLayoutKey(String(key));
    page.LoadLayout(String(key));
    // The layout gives the captions a larger font than they were sized for.
    for (Window* box : page.GetCheckBoxes())
        static_cast<PelluxCheckBox*>(box)->AutoSize();
}

PelluxCheckBox* MakeCheckBox(Frame* frame, Window* page, const char* name, const char* caption,
                             Controller::BoolParam* param)
{
    return new PelluxCheckBox(frame, page, String(name), String(caption), param, PelluxCheckBoxOptions{}, 0);
}

PelluxSliderGroup* MakeSliderGroup(Frame* frame, Window* page, const char* name, const char* caption,
                                   Controller::FloatParam* param)
{
    return new PelluxSliderGroup(frame, page, String(name), String(caption), 0, param);
}

// The post equalizer's parameter of the name follows the equalizer's.
template <typename P>
void Mirror(Base& page, P* from, DSP::Element* to, P* (*find)(DSP::Element*, const char*), const char* name)
{
    if (from == nullptr)
        return;
    // The target is looked up again by name at each change, and a post equalizer without the
    // parameter is passed over. The lambda keeps only the name's pointer, so callers have to pass
    // a string that outlives the connection, as the constants above do.
    from->GetSignal().Connect(page, [to, find, name](auto& value) {
        if (P* target = find(to, name))
            target->SetValue(value);
    });
}

// The crossover's controls of a module page: Q in the slider slot, the type and the buffer size as
// the first two combo boxes; the type's rule applied now and on every change of the type.
template <typename Tab>
void BuildCrossoverControls(Tab& tab, Frame* frame, DSP::Element* element, size_t qSlot)
{
    // The caller picks the slider slot, since a page may have a slider of its own: dynamics passes
    // 1, exciter 0.
    tab.GetSliders()[qSlot] =
        MakeSliderGroup(frame, &tab, "Crossover Q Slider", kCrossoverQ, FindFloatParam(element, kCrossoverQ));
    Controller::EnumParam* type = FindEnumParam(element, kCrossoverType.CString());
    tab.GetComboBoxes()[0] =
        MakeComboBox(frame, &tab, String("Crossover Type ComboBox"), String("Crossover Type"), type);
    // Goes through the tab's own method because each page holds its Q slider in its own slot.
    if (type != nullptr)
        type->GetSignal().Connect(tab, [&tab](unsigned int& value) { tab.OnCrossoverTypeChanged(value); });
    tab.GetComboBoxes()[1] =
        MakeComboBox(frame, &tab, String("Crossover Buffer Size ComboBox"), String("Crossover Buffer Size"),
                     FindEnumParam(element, kCrossoverBufferSize.CString()));
    // Run only now, as the rule reaches for the Q slider and the buffer size box, and both slots
    // have to be filled.
    if (type != nullptr)
        tab.OnCrossoverTypeChanged(type->GetValue());
}

// "Crossover Q", "Crossover Type", "Crossover Buffer Size", each the element has.
void AppendCrossoverBound(std::vector<BoundParam>& params, DSP::Element* element)
{
    AppendBound(params, FindFloatParam(element, kCrossoverQ));
    AppendBound(params, FindEnumParam(element, kCrossoverType.CString()));
    AppendBound(params, FindEnumParam(element, kCrossoverBufferSize.CString()));
}

}  // namespace

// Equalizer.

EQTab::EQTab(Frame* frame, Window* dialog, DSP::Element* equalizer, DSP::Element* postEqualizer,
             DSP::Element* spectrumState)
    : Base(frame, dialog, String(kTabName), kHelpTopic, 0, 1, 3, 2), equalizer_(equalizer),
      postEqualizer_(postEqualizer), spectrumState_(spectrumState)
{
    GetCheckBoxes()[0] = MakeCheckBox(frame, this, "Musical Units CheckBox", "Show Musical Units",
                                      FindBoolParam(spectrumState_, kMusicalUnits));
    Controller::BoolParam* saturation = FindBoolParam(equalizer_, kSoftSaturation);
    GetCheckBoxes()[1] = MakeCheckBox(frame, this, "Soft Saturation CheckBox", kSoftSaturation, saturation);
    GetCheckBoxes()[2] = MakeCheckBox(frame, this, "Show Extra Curves CheckBox", kShowExtraCurves,
                                      FindBoolParam(equalizer_, kShowExtraCurves));
    Controller::FloatParam* altSoloQ = FindFloatParam(equalizer_, kAltSoloQ);
    GetSliders()[0] = MakeSliderGroup(frame, this, "Alt Solo Q Slider", "Alt-Solo Filter Q", altSoloQ);
    Controller::EnumParam* resolution = FindEnumParam(equalizer_, kResolution);
    GetComboBoxes()[0] = new PelluxComboBox(frame, this, String("Frequency Resolution ComboBox"),
                                            String("Frequency Resolution"), resolution);
    // Resolution does not go through Mirror: its handler sets the post equalizer and rewrites the
    // filter size text as well.
    if (resolution != nullptr)
        resolution->GetSignal().Connect(*this, [this](unsigned int& value) { OnResolutionChanged(value); });
    Controller::EnumParam* bufferSize = FindEnumParam(equalizer_, kBufferSize);
    GetComboBoxes()[1] =
        new PelluxComboBox(frame, this, String("Buffer Size ComboBox"), String(kBufferSize), bufferSize);
    if (postEqualizer_ != nullptr) {
        Mirror(*this, saturation, postEqualizer_, &FindBoolParam, kSoftSaturation);
        Mirror(*this, altSoloQ, postEqualizer_, &FindFloatParam, kAltSoloQ);
        Mirror(*this, bufferSize, postEqualizer_, &FindEnumParam, kBufferSize);
    }
    filterSizeText_ = new Text(frame, this, String("Filter Size Text"), String(""));
    // Without the parameter the text stays empty.
    if (resolution != nullptr)
        filterSizeText_->SetText(FilterSizeText(resolution->GetValue()));
    LoadPageLayout(*this, kLayoutKey);
}

EQTab::~EQTab() = default;

std::vector<BoundParam> EQTab::GetBoundParams()
{
    std::vector<BoundParam> params;
    AppendBound(params, FindBoolParam(spectrumState_, kMusicalUnits));
    // The list comes to at most eleven entries: the units flag, then five for each equalizer that
    // is present.
    for (DSP::Element* element : {equalizer_, postEqualizer_}) {
        if (element == nullptr)
            continue;
        AppendBound(params, FindBoolParam(element, kSoftSaturation));
        AppendBound(params, FindBoolParam(element, kShowExtraCurves));
        AppendBound(params, FindFloatParam(element, kAltSoloQ));
        AppendBound(params, FindEnumParam(element, kResolution));
        AppendBound(params, FindEnumParam(element, kBufferSize));
    }
    return params;
}

void EQTab::OnResolutionChanged(unsigned int resolution)
{
    // Only the forwarding depends on the post equalizer's parameter; the text below is updated
    // either way.
    if (Controller::EnumParam* post = FindEnumParam(postEqualizer_, kResolution))
        post->SetValue(resolution);
    filterSizeText_->SetText(FilterSizeText(resolution));
}

String EQTab::FilterSizeText(unsigned int resolution)
{
    constexpr unsigned int kLargest = 4;
    // Only resolutions 0 to 4 have a length here; anything above gives an empty text, which also
    // keeps the shift below at 14 or less.
    if (resolution > kLargest)
        return String("");
    // One less than a power of two: resolution 0 gives 1024 - 1 = 1023, 2 gives 4095 and 4 gives
    // 16383, so the text for 2 reads "Filter Size: 4095 samples".
    const int32_t kernel = (int32_t{1} << (10 + resolution)) - 1;
    return String("Filter Size: %1 samples").Arg(String::Number(kernel));
}

// Dynamics.

DynamicsTab::DynamicsTab(Frame* frame, Window* dialog, DSP::Element* dynamics)
    : Base(frame, dialog, String(kTabName), kHelpTopic, 0, 2, 0, 2), dynamics_(dynamics)
{
    GetSliders()[0] =
        MakeSliderGroup(frame, this, "Look Ahead Slider", "Look Ahead [ms]", FindFloatParam(dynamics_, kLookahead));
    // Look-ahead holds slider slot 0, so the crossover's Q goes to slot 1.
    BuildCrossoverControls(*this, frame, dynamics_, 1);
    LoadPageLayout(*this, kLayoutKey);
}

DynamicsTab::~DynamicsTab() = default;

void DynamicsTab::AppendFocusControls(std::vector<Window*>& windows)
{
    // The crossover controls come first, as type, buffer size and Q; look-ahead is last although
    // it has slider slot 0.
    windows.insert(windows.end(), {GetComboBoxes()[0], GetComboBoxes()[1], GetSliders()[1], GetSliders()[0]});
}

std::vector<BoundParam> DynamicsTab::GetBoundParams()
{
    std::vector<BoundParam> params;
    AppendBound(params, FindFloatParam(dynamics_, kLookahead));
    AppendCrossoverBound(params, dynamics_);
    return params;
}

void DynamicsTab::OnCrossoverTypeChanged(unsigned int type)
{
    // Combo box 1 is the buffer size. The type box in slot 0 is left out, so the rule is not
    // applied to the control that drives it.
    ApplyCrossoverEnableRule(type, {GetSliders()[1], GetComboBoxes()[1]});
}

// Dynamic EQ.

DynamicEQTab::DynamicEQTab(Frame* frame, Window* dialog, DSP::Element* dynamicEQ, DSP::Element* spectrumState)
    : Base(frame, dialog, String(kTabName), kHelpTopic, 0, 1, 1, 0), dynamicEQ_(dynamicEQ),
      spectrumState_(spectrumState)
{
    // The units flag belongs to the spectrum state, not to the dynamic EQ; the equalizer page
    // binds the same parameter name on the spectrum state it is given.
    GetCheckBoxes()[0] = MakeCheckBox(frame, this, "Musical Units CheckBox", "Show Musical Units",
                                      FindBoolParam(spectrumState_, kMusicalUnits));
    GetSliders()[0] =
        MakeSliderGroup(frame, this, "Alt Solo Q Slider", "Alt-Solo Filter Q", FindFloatParam(dynamicEQ_, kAltSoloQ));
    LoadPageLayout(*this, kLayoutKey);
}

DynamicEQTab::~DynamicEQTab() = default;

void DynamicEQTab::AppendFocusControls(std::vector<Window*>& windows)
{
    windows.insert(windows.end(), {GetCheckBoxes()[0], GetSliders()[0]});
}

std::vector<BoundParam> DynamicEQTab::GetBoundParams()
{
    std::vector<BoundParam> params;
    AppendBound(params, FindBoolParam(spectrumState_, kMusicalUnits));
    AppendBound(params, FindFloatParam(dynamicEQ_, kAltSoloQ));
    return params;
}

// Exciter.

ExciterTab::ExciterTab(Frame* frame, Window* dialog, DSP::Element* exciter)
    : Base(frame, dialog, String(kTabName), kHelpTopic, 0, 1, 0, 2), exciter_(exciter)
{
    BuildCrossoverControls(*this, frame, exciter_, 0);
    LoadPageLayout(*this, kLayoutKey);
}

ExciterTab::~ExciterTab() = default;

void ExciterTab::AppendFocusControls(std::vector<Window*>& windows)
{
    windows.insert(windows.end(), {GetComboBoxes()[0], GetComboBoxes()[1], GetSliders()[0]});
}

std::vector<BoundParam> ExciterTab::GetBoundParams()
{
    std::vector<BoundParam> params;
    AppendCrossoverBound(params, exciter_);
    return params;
}

void ExciterTab::OnCrossoverTypeChanged(unsigned int type)
{
    // Q is slider 0 here, where the dynamics page has it in slot 1, so the two rules cannot share
    // their slot numbers.
    ApplyCrossoverEnableRule(type, {GetSliders()[0], GetComboBoxes()[1]});
}

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
