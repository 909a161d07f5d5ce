#pragma once

#include <cstdint>
#include <optional>

#include "controller/Signal.h"
#include "ui/controls/ComboBox.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

namespace UI {

// The list a combo box drops down, the root window of a frame of its own. The host window tells
// such a frame by this class (its caption stays active while the list has the activation), and
// the accessibility servers read its items and choose through it. Its items are its combo box's
// names. Only what those rely on exists yet: the highlight, choosing an item, the rows' rectangles
// and closing. UI thread only.
class ComboBoxPopup : public Window {
public:
    // Rows of this many pixels, below a one-pixel border.
    static constexpr int32_t kRowHeight = 17;

    // [ui-thread] A top-level window of the frame; `comboBox` owns the list and names its items.
    ComboBoxPopup(Frame* frame, ComboBox* comboBox);

    ComboBox* GetComboBox() const { return comboBox_; }
    // [ui-thread] The combo box's item names, counted; 0 without a combo box.
    uint32_t GetItemCount() const;

    // [ui-thread] The highlighted item, none before the keyboard or mouse moved onto one.
    virtual std::optional<uint32_t> GetCurrentItem() const { return current_; }
    // [ui-thread] Moves the highlight; the highlight signal follows a change. An index beyond the
    // items removes it.
    void SetCurrentItem(std::optional<uint32_t> index);
    // [ui-thread] Emits the item-chosen signal with the index.
    virtual void ChooseItem(uint32_t index) { itemChosen_.Emit(index); }
    // [ui-thread] Item i spans y 17 i + 1 to 17 i + 17 and x 1 to the right edge less one, less the
    // scroll bar while it shows.
    virtual Rect GetItemRect(uint32_t index) const;
    // The width the scroll bar takes at the right edge; 0 while it is hidden.
    void SetScrollBarWidth(int32_t width) { scrollBarWidth_ = width; }
    // [ui-thread] Hides the list's host window and gives the focus back to the combo box.
    void Close();

    Signal<uint32_t>& GetItemChosenSignal() { return itemChosen_; }
    Signal<>& GetHighlightChangedSignal() { return highlightChanged_; }

    String GetTypeName() const override { return "ComboBoxPopup"; }
    // A control: accessibility mirrors the list alone, its rows as items.
    bool ReservedQuery17() const override { return false; }

private:
    ComboBox* comboBox_;
    std::optional<uint32_t> current_;
    int32_t scrollBarWidth_ = 0;
    Signal<uint32_t> itemChosen_;
    Signal<> highlightChanged_;
};

}  // namespace UI
