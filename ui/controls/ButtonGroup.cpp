#include "ui/controls/ButtonGroup.h"

#include <vector>

#include "ui/controls/Button.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/RadioButton.h"

namespace UI {

namespace {

// The ids in ascending order as they are now: a member's own signals may run code that adds
// to the group or deletes a member while the group walks it.
std::vector<unsigned int> IdsOf(const std::map<unsigned int, Button*>& members)
{
    std::vector<unsigned int> ids;
    ids.reserve(members.size());
    for (const auto& [id, button] : members)
        ids.push_back(id);
    return ids;
}

// A member other than a radio button: on/off and mouse-over buttons are switched, any other button
// is pressed or released.
void SwitchMember(Button& member, bool on)
{
    if (auto* onOff = dynamic_cast<OnOffButton*>(&member))
        onOff->SetOn(on);
    else if (auto* mouseOver = dynamic_cast<MouseOverPixmapButton*>(&member))
        mouseOver->SetOn(on);
    else
        member.SetPressed(on);
}

}  // namespace

ButtonGroup::ButtonGroup(const String& name)
    : Object(name), selection_(std::make_shared<Signal<unsigned int>>()),
      secondary_(std::make_shared<Signal<unsigned int>>())
{
}

ButtonGroup::ButtonGroup(Object* parent, const String& name) : ButtonGroup(name)
{
    if (parent != nullptr)
        parent->AdoptChild(this);
}

ButtonGroup::~ButtonGroup()
{
    RemoveAllButtons();
    selection_.reset();
    secondary_.reset();
}

Button* ButtonGroup::GetButton(unsigned int id) const
{
    const auto found = members_.find(id);
    return found != members_.end() ? found->second : nullptr;
}

void ButtonGroup::AddButton(Button* button, std::optional<unsigned int> id)
{
    if (button == nullptr)
        return;
    const unsigned int key = id.value_or(members_.empty() ? 0u : members_.rbegin()->first + 1u);
    if (members_.count(key) != 0)
        return;
    Signal<unsigned int>* const secondary = secondary_.get();
    std::vector<Connection>& links = links_[key];
    const auto forwardRightClicks = [&] {
        links.push_back(
            button->GetRightClickedSignal().ConnectOwned(secondary_, [secondary, key] { secondary->Emit(key); }));
    };
    if (auto* radio = dynamic_cast<RadioButton*>(button)) {
        links.push_back(radio->GetSelectedSignal().Connect(this, &ButtonGroup::OnRadioButtonChanged, key, true));
        links.push_back(
            radio->GetCheckedRefreshedSignal().Connect(this, &ButtonGroup::OnRadioButtonChanged, key, false));
    } else if (dynamic_cast<OnOffButton*>(button) != nullptr) {
        button->SetMode(Button::MODE_DEFAULT);
        links.push_back(button->GetClickedSignal().Connect(this, &ButtonGroup::ApplySelection, key, true));
        forwardRightClicks();
    } else if (dynamic_cast<MouseOverPixmapButton*>(button) != nullptr) {
        button->SetMode(Button::MODE_TOGGLEONMOUSEPRESS);
        links.push_back(button->GetClickedSignal().Connect(this, &ButtonGroup::ApplySelection, key, true));
    } else {
        button->SetMode(Button::MODE_STICKY);
        links.push_back(button->GetClickedSignal().Connect(this, &ButtonGroup::ApplySelection, key, true));
        forwardRightClicks();
    }
    // The group does not own its members: one that goes first must not be written through later.
    links.push_back(button->GetDestroyedSignal().Connect(*this, [this, key] {
        members_.erase(key);
        links_.erase(key);
    }));
    members_.emplace(key, button);
    OnButtonAdded(button, key);
}

void ButtonGroup::RemoveAllButtons()
{
    for (auto& [id, links] : links_)
        for (Connection& link : links)
            link.Disconnect();
    links_.clear();
    members_.clear();
}

void ButtonGroup::SelectId(unsigned int id)
{
    SetSelected(GetButton(id));
}

void ButtonGroup::OnRadioButtonChanged(unsigned int id, bool emit)
{
    if (const auto* radio = dynamic_cast<const RadioButton*>(GetButton(id)); radio != nullptr && radio->IsChecked())
        ApplySelection(id, emit);
}

void ButtonGroup::ApplySelection(unsigned int id, bool emit)
{
    for (const unsigned int other : IdsOf(members_)) {
        Button* const member = GetButton(other);
        if (other == id || member == nullptr)
            continue;
        if (auto* radio = dynamic_cast<RadioButton*>(member)) {
            if (!radio->IsBound())
                radio->SetChecked(false);
        } else {
            SwitchMember(*member, false);
        }
    }
    // A radio button arrives here checked already, and any other button than a push button
    // keeps the state its own click gave it.
    Button* const chosen = GetButton(id);
    if (dynamic_cast<OnOffButton*>(chosen) != nullptr || dynamic_cast<MouseOverPixmapButton*>(chosen) != nullptr ||
        dynamic_cast<PushButton*>(chosen) != nullptr)
        SwitchMember(*chosen, true);
    if (emit)
        selection_->Emit(id);
}

void ButtonGroup::SetSelected(Button* button)
{
    for (const unsigned int id : IdsOf(members_)) {
        Button* const member = GetButton(id);
        if (member == nullptr)
            continue;
        const bool chosen = member == button;
        if (auto* radio = dynamic_cast<RadioButton*>(member)) {
            if (chosen) {
                if (radio->IsBound())
                    radio->GetParam()->SetValue(radio->GetButtonNumber());
                radio->SetChecked(true);
            } else if (!radio->IsBound()) {
                radio->SetChecked(false);
            }
        } else {
            SwitchMember(*member, chosen);
        }
    }
}

}  // namespace UI
