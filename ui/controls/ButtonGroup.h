#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Object.h"
#include "controller/Signal.h"

namespace UI {

class Button;

// Ties buttons that live elsewhere in the window tree into one choice: at most one of them is the
// selected one. Members are keyed by an id; the selection itself is kept in the members (pressed,
// on or checked, and the parameters of bound radio buttons), and a user's choice is reported by id.
// The group drives each member by its kind: radio button, on/off button, mouse-over pixmap button,
// or any other button (made sticky). A member destroyed before the group leaves it then.
//
// UI thread only, as are the buttons.
class ButtonGroup : public Object {
public:
    // [ui-thread] An unattached group; its owner deletes it.
    explicit ButtonGroup(const String& name);
    // [ui-thread] Owned by the parent, when there is one, and deleted with it.
    ButtonGroup(Object* parent, const String& name);
    ~ButtonGroup() override;

    // [ui-thread] Without an id the largest one plus 1 (0 in an empty group). An id in use refuses
    // the button: nothing is added or connected.
    void AddButton(Button* button, std::optional<unsigned int> id = std::nullopt);
    // [ui-thread] Forgets every member and every connection the group made to it; the buttons
    // themselves stay as they are.
    void RemoveAllButtons();
    // [ui-thread] SetSelected with the member of the id; an unknown id clears the selection.
    void SelectId(unsigned int id);
    // [ui-thread] Makes the button the selected member (null: none) without any signal.
    void SetSelected(Button* button);
    // [ui-thread] A member's own click: the others let go, this one is switched on.
    void ApplySelection(unsigned int id, bool emit);
    // [ui-thread] A member radio button was clicked (emit) or re-read its parameter (not emit).
    void OnRadioButtonChanged(unsigned int id, bool emit);

    // Null when no member has the id.
    Button* GetButton(unsigned int id) const;
    const std::map<unsigned int, Button*>& GetButtons() const { return members_; }

    // [ui-thread] The id of the member a user action selected.
    Signal<unsigned int>& GetSelectionSignal() { return *selection_; }
    // [ui-thread] The id of a plain or on/off member that was right-clicked.
    Signal<unsigned int>& GetSecondarySignal() { return *secondary_; }

protected:
    // [ui-thread] After each button that AddButton took; nothing here.
    virtual void OnButtonAdded(Button*, unsigned int) {}

private:
    std::map<unsigned int, Button*> members_;
    // What AddButton connected, per member, so that a member taken out hears nothing of the group.
    std::map<unsigned int, std::vector<Connection>> links_;
    std::shared_ptr<Signal<unsigned int>> selection_;
    std::shared_ptr<Signal<unsigned int>> secondary_;
};

}  // namespace UI
