#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

// A closed drop-down list: the names of its items and which one is selected. A change of the
// selection by the user emits three signals in order: one before (no arguments), one with the
// index, one after (no arguments); the re-entrancy flag is set while they run.
class ComboBox : public Window {
public:
    // [ui-thread]
    ComboBox(Frame* frame, Window* parent, const String& name, std::vector<String> items = {});

    const std::vector<String>& GetItemNames() const { return items_; }
    void SetItemNames(std::vector<String> items);
    const std::optional<uint32_t>& GetSelection() const { return selection_; }
    // [ui-thread] Shows the item (none: nothing); an index beyond the items selects nothing. No
    // signal: the user's choice runs ChooseItem.
    void Select(std::optional<uint32_t> index);
    // [ui-thread] The user's choice: selects the item and emits the three signals and the undo
    // text. False, and nothing happens, beyond the items or inside another change.
    bool ChooseItem(uint32_t index);
    bool IsChangingSelection() const { return changingSelection_; }
    void SetChangingSelection(bool changing) { changingSelection_ = changing; }

    Signal<>& GetSelectionChangingSignal() { return selectionChanging_; }
    Signal<uint32_t>& GetSelectionSignal() { return selection_signal_; }
    Signal<>& GetSelectionChangedSignal() { return selectionChanged_; }
    // [ui-thread] The undo step's name for the change just made, through the undo-text signal.
    void EmitUndoText();

    String GetTypeName() const override { return "ComboBox"; }
    // A control: the accessibility tree mirrors it but not its children.
    bool ReservedQuery17() const override { return false; }

private:
    Signal<> selectionChanging_;
    Signal<uint32_t> selection_signal_;
    Signal<> selectionChanged_;
    std::vector<String> items_;
    std::optional<uint32_t> selection_;
    bool changingSelection_ = false;
};

}  // namespace UI
