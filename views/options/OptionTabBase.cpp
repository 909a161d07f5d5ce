/*
 * Walks an options page's window tree for the parameters its controls are bound to, and saves,
 * restores or resets them as a group. Snapshot and restore each ask GetBoundParams for the list
 * anew and pair values with parameters by position alone, so the list must have the same order and
 * kinds at both calls. A page's extra state follows the bound values in the same stream. The free
 * functions look up an element's parameters by name, gather child windows and make or enable
 * controls.
 */
#include "views/options/OptionTabBase.h"

#include "QxBase/Util/ByteStream.h"
#include "controller/ControllerSet.h"
#include "controller/ParamTypes.h"
#include "dsp/framework/Element.h"
#include "ui/controls/ParamView.h"
#include "ui/styled/PelluxComboControls.h"

namespace UI {
namespace Dialog {
namespace OptionTab {
namespace {

// A view bound to a parameter of the system's (not its private stand-in) contributes it.
template <typename T>
typename ParamView<T>::P* BoundParamOf(Window* window)
{
    // The cast gives null for a window of another kind, so the caller can probe one value type
    // after another.
    auto* view = dynamic_cast<ParamView<T>*>(window);
    return view != nullptr && !view->IsBoundToOwnParam() ? view->GetParam() : nullptr;
}

void CollectBoundParams(Window* window, std::vector<BoundParam>& params)
{
    if (Controller::FloatParam* param = BoundParamOf<float>(window)) {
        params.emplace_back(param);
        return;
    }
    if (Controller::EnumParam* param = BoundParamOf<unsigned int>(window)) {
        params.emplace_back(param);
        return;
    }
    if (Controller::BoolParam* param = BoundParamOf<bool>(window)) {
        params.emplace_back(param);
        return;
    }
    // Reached only when the window itself gave no parameter; a view on its own private parameter
    // is therefore still searched for bound children.
    for (Window* child : window->GetChildren())
        if (child != nullptr)
            CollectBoundParams(child, params);
}

}  // namespace

Base::Base(Frame* frame, Window* parent, const String& tabName, int helpTopic, uint32_t buttonCount,
           uint32_t sliderCount, uint32_t checkBoxCount, uint32_t comboBoxCount)
    : Window(frame, parent, String("Option Tab %1").Arg(tabName)), tabName_(tabName), helpTopic_(helpTopic),
      buttons_(buttonCount, nullptr), sliders_(sliderCount, nullptr), checkBoxes_(checkBoxCount, nullptr),
      comboBoxes_(comboBoxCount, nullptr)
{
    SetDesignerMode(kDesignEditLevel);
}

// The control lists start empty here, so a page built this way must add entries before it indexes
// them.
Base::Base(Frame* frame, Window* parent, const String& tabName, int helpTopic, NamedAsGiven)
    : Window(frame, parent, tabName), tabName_(tabName), helpTopic_(helpTopic)
{
    SetDesignerMode(kDesignEditLevel);
}

Base::~Base() = default;

String Base::GetTabButtonName() const
{
    return String("%1 Tab").Arg(tabName_);
}

std::vector<BoundParam> Base::GetBoundParams()
{
    std::vector<BoundParam> params;
    CollectBoundParams(this, params);
    return params;
}

void Base::SnapshotValues()
{
    snapshot_ = std::make_unique<Util::ByteStream>();
    for (const BoundParam& bound : GetBoundParams()) {
        // Writes the bare value, with no name or count beside it: a float parameter followed by a
        // bool one leaves just a float and then a bool.
        std::visit([this](auto* param) { snapshot_->Insert(param->GetValue()); }, bound);
    }
    SaveExtraState(*snapshot_);
}

void Base::RestoreSnapshot()
{
    if (!snapshot_)
        return;
    // An earlier restore leaves the position past the values, so a repeated one has to start from
    // the front again.
    snapshot_->Seek(0);
    for (const BoundParam& bound : GetBoundParams()) {
        std::visit(
            [this](auto* param) {
                // Deduced from the same getter that SnapshotValues inserted from, so each extract
                // consumes exactly the type that was written.
                decltype(param->GetValue()) value{};
                snapshot_->Extract(value);
                param->SetValue(value);
            },
            bound);
    }
    // Continues right behind the bound values; an override must extract what its SaveExtraState
    // inserted, in the same order.
    RestoreExtraState(*snapshot_);
}

void Base::ResetToDefaults()
{
    for (const BoundParam& bound : GetBoundParams())
        std::visit([](auto* param) { param->SetValue(param->GetDefault()); }, bound);
    // Called last, so an override finds the bound parameters already at their defaults.
    OnResetToDefaults();
}

Controller::FloatParam* FindFloatParam(DSP::Element* element, const char* name)
{
    return element != nullptr ? element->GetControllerSet().GetFloatController(String(name)) : nullptr;
}

Controller::BoolParam* FindBoolParam(DSP::Element* element, const char* name)
{
    return element != nullptr ? element->GetControllerSet().GetBoolController(String(name)) : nullptr;
}

Controller::EnumParam* FindEnumParam(DSP::Element* element, const char* name)
{
    return element != nullptr ? element->GetControllerSet().GetEnumController(String(name)) : nullptr;
}

void AppendNamedChildren(const Window& page, std::initializer_list<const char*> names, std::vector<Window*>& windows)
{
    for (const char* name : names)
        if (Window* child = page.FindChild(String(name)))
            windows.push_back(child);
}

void ApplyCrossoverEnableRule(unsigned int type, std::initializer_list<Window*> digitalOnly)
{
    // Any type but 1 disables the windows. Each is used without a check, so the list must hold no
    // null.
    for (Window* window : digitalOnly)
        window->SetEnabled(type == kDigitalCrossover);
}

PelluxComboBox* MakeComboBox(Frame* frame, Window* parent, const String& name, const String& caption,
                             Controller::EnumParam* param)
{
    return new PelluxComboBox(frame, parent, name, caption, param);
}

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
