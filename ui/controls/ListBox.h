#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

// A list of text rows, each a window of its own with a selected flag. One row is selected at a
// time unless the box takes several.
class ListBox : public Window {
public:
    // One row: its "Text" property and whether it is selected.
    class Item : public Window {
    public:
        Item(Frame* frame, ListBox* list, const String& text);
        String GetText() const;
        bool IsSelected() const { return selected_; }

    private:
        friend class ListBox;
        bool selected_ = false;
    };

    static constexpr int32_t kRowHeight = 17;

    // [ui-thread]
    ListBox(Frame* frame, Window* parent, const String& name);

    // [ui-thread] Appends a row below the others, as wide as the box.
    Item* AddItem(const String& text);
    uint32_t GetItemCount() const { return static_cast<uint32_t>(items_.size()); }
    // Null beyond the rows.
    Item* GetItem(uint32_t index) const { return index < items_.size() ? items_[index] : nullptr; }
    // Empty beyond the rows.
    String GetItemText(uint32_t index) const;

    bool IsMultiSelection() const { return multiSelection_; }
    void SetMultiSelection(bool multiple) { multiSelection_ = multiple; }
    const std::optional<uint32_t>& GetSelection() const { return selection_; }
    // [ui-thread] Selects one row (none: clears the selection); in a single-selection box the
    // others lose their flag. Emits the selection-changed signal when the selection moved.
    void Select(std::optional<uint32_t> index);
    // [ui-thread] One more (or one less) selected row of a multi-selection box.
    void SetItemSelected(uint32_t index, bool selected);
    Signal<std::optional<uint32_t>>& GetSelectionChangedSignal() { return selectionChanged_; }

    String GetTypeName() const override { return "ListBox"; }
    // A control: the accessibility tree names its rows as items, not as windows.
    bool ReservedQuery17() const override { return false; }

private:
    Signal<std::optional<uint32_t>> selectionChanged_;
    std::vector<Item*> items_;
    std::optional<uint32_t> selection_;
    bool multiSelection_ = false;
};

}  // namespace UI
