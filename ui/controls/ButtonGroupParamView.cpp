/*
 * Ties a set of buttons to one bool or enumeration parameter, in both directions. BuildButtons
 * makes a button per value and keys it by that value, so the id of a clicked member can go to the
 * parameter without a lookup. A click arrives through the group's selection signal, sets the
 * parameter, and then selects the button of the value the parameter really holds afterwards. When
 * both parameters are set, building, clicks and undo texts go by the bool one.
 */
#include "ui/controls/ButtonGroupParamView.h"

#include <algorithm>

#include "controller/ParamTypes.h"
#include "ui/controls/Button.h"
#include "ui/core/Window.h"

namespace UI {

ButtonGroupParamView::ButtonGroupParamView(Frame* frame, Window* parent, const String& name)
    : ButtonGroup(name), frame_(frame), parent_(parent)
{
    GetSelectionSignal().Connect(this, &ButtonGroupParamView::OnButtonClicked);
}

ButtonGroupParamView::~ButtonGroupParamView() = default;

void ButtonGroupParamView::SetCaptions(const String& falseCaption, const String& trueCaption)
{
    falseCaption_ = falseCaption;
    trueCaption_ = trueCaption;
}

void ButtonGroupParamView::SetValueTexts(const String& trueText, const String& falseText)
{
    trueText_ = trueText;
    falseText_ = falseText;
}

Button* ButtonGroupParamView::ButtonNamed(const String& name, const String& caption, std::vector<WindowRef>& earlier)
{
    // A reference that yields null no longer has a window to reuse and is passed over.
    const auto found = std::find_if(earlier.begin(), earlier.end(), [&name](const WindowRef& ref) {
        return ref.Get() != nullptr && ref.Get()->GetName() == name;
    });
    if (found != earlier.end()) {
        auto* const kept = dynamic_cast<Button*>(found->Get());
        // Out of the list, or BuildButtons would delete the reused button with the leftovers.
        earlier.erase(found);
        if (kept != nullptr) {
            made_.emplace_back(kept);
            return kept;
        }
    }
    Button* const made = CreateButton(frame_, parent_, name, caption);
    if (made != nullptr)
        made_.emplace_back(made);
    return made;
}

void ButtonGroupParamView::BuildButtons()
{
    if (boolParam_ == nullptr && enumParam_ == nullptr)
        return;
    // The old members go first: AddButton refuses an id in use, so rebuilding with ids 0 and 1
    // would add nothing.
    RemoveAllButtons();
    std::vector<WindowRef> earlier;
    // made_ is empty after the swap and ButtonNamed refills it, so it ends up holding the new set
    // alone.
    earlier.swap(made_);
    const String groupName = GetName();
    if (boolParam_ != nullptr) {
        AddButton(ButtonNamed(groupName + " False Button", falseCaption_, earlier), 0u);
        AddButton(ButtonNamed(groupName + " True Button", trueCaption_, earlier), 1u);
    } else {
        const value_range<unsigned int> range = enumParam_->GetRange();
        if (range.maximum >= range.minimum) {
            // Names count from 0 while ids are the values: a range of 3 to 5 gives " 0 Button" to
            // " 2 Button" with ids 3 to 5.
            for (unsigned int n = 0; n <= range.maximum - range.minimum; ++n) {
                const unsigned int value = range.minimum + n;
                AddButton(
                    ButtonNamed(groupName + String(" %1 Button").Arg(n), enumParam_->GetValueName(value), earlier),
                    value);
                // When the range spans the whole unsigned int the loop condition holds for every
                // n, and this break is what ends the loop.
                if (value == range.maximum)
                    break;
            }
        }
    }
    // Whatever the new set does not name would stay under the parent, clickable and bound to
    // nothing, under a name a look-up could take for a live button.
    for (const WindowRef& left : earlier)
        delete left.Get();
    if (boolParam_ != nullptr)
        SelectBoolValue();
    else
        SelectEnumValue();
}

void ButtonGroupParamView::SelectBoolValue()
{
    if (boolParam_ != nullptr)
        SelectId(boolParam_->GetValue() ? 1u : 0u);
}

void ButtonGroupParamView::SelectEnumValue()
{
    if (enumParam_ != nullptr)
        SelectId(enumParam_->GetValue());
}

void ButtonGroupParamView::OnButtonClicked(unsigned int id)
{
    bool changed = false;
    if (boolParam_ != nullptr) {
        const bool before = boolParam_->GetValue();
        boolParam_->SetValue(id == 1u);
        // Read back instead of compared with the id, so a click that leaves the value as it was
        // reports no undo text.
        changed = boolParam_->GetValue() != before;
        // A click on the chosen button let it go; the value it stands for is still the chosen one.
        SelectBoolValue();
    } else if (enumParam_ != nullptr) {
        const unsigned int before = enumParam_->GetValue();
        enumParam_->SetValue(id);
        changed = enumParam_->GetValue() != before;
        SelectEnumValue();
    } else {
        return;
    }
    if (changed)
        EmitUndoText();
}

void ButtonGroupParamView::EmitUndoText()
{
    if (undoPrefix_.IsEmpty())
        return;
    String value;
    if (boolParam_ != nullptr) {
        const bool on = boolParam_->GetValue();
        const String& text = on ? trueText_ : falseText_;
        value = !text.IsEmpty() ? text : String(on ? "On" : "Off");
    } else if (enumParam_ != nullptr) {
        value = enumParam_->GetValueName(enumParam_->GetValue());
    } else {
        return;
    }
    // A named String, because the signal passes a String& and a temporary would not bind to it.
    String undo = String("%1: %2").Arg(undoPrefix_).Arg(value);
    undoText_.Emit(undo);
}

}  // namespace UI
