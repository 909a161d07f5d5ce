#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "controller/Signal.h"
#include "ui/controls/ComboBox.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

namespace UI {

namespace Native {
class HostWindow;
}

class Font;

// The list a combo box opens: one row per item, each as high as the box, in the box's own popup
// host window, where it is the content of the "Popup Scroll View" that roots that window's frame.
// It draws the rows with their highlight, swatches and names, follows the pointer and the arrow
// keys with the highlight and reports the chosen row on its chosen signal, which the box commits.
// The accessibility servers read its rows and choose through it. UI thread only.
class ComboBoxPopup : public Window, public AccessibleItems {
public:
    static constexpr const char* kMaxStringWidth = "Max String Width";
    // The rows the accessibility layer reports are this high, whatever the box's height.
    static constexpr int32_t kAccessibleRowHeight = 17;

    // [ui-thread] "<box name> Popup" on the host window's frame, without parent.
    ComboBoxPopup(Native::HostWindow* hostWindow, ComboBox* comboBox);
    ~ComboBoxPopup() override;

    // Slots added to the window's.
    // [ui-thread] (-1, -1) without items; else the widest name with the margins (and the scroll
    // bar, and a swatch), at least the box's width, by the item count times the row height.
    virtual std::pair<int32_t, int32_t> ComputeSize();
    // The list's top-left corner relative to the box's.
    virtual std::pair<int32_t, int32_t> GetOffset();
    virtual std::optional<unsigned int> GetHoverIndex() const { return highlight_; }
    virtual void SetHoverIndex(std::optional<unsigned int> index);
    // [ui-thread] Row r as the accessibility layer reports it: 17-pixel rows below the outline.
    virtual Rect GetItemRect(unsigned int row) const;
    virtual void ChooseItem(unsigned int row) { chosen_.Emit(row); }
    virtual int32_t GetRowHeight() const;
    // [ui-thread] The row under the point; none on the outline row, below the rows, and for a box
    // less than one pixel high (its rows have no height to divide by).
    virtual std::optional<unsigned int> HitTest(const Point& point) const;
    virtual void OnKeyboardHover(unsigned int) {}
    virtual void OnOpened() {}
    virtual void OnClosing() {}

    // [ui-thread] Closes an open list (nothing when closed); the focus goes back to the box unless
    // the box is committing.
    void Close();
    // [ui-thread] Chooses the row under the point, if any, then closes.
    void CommitAndClose(const Point& point);

    ComboBox* GetComboBox() const { return comboBox_; }
    Native::HostWindow* GetHostWindow() const { return hostWindow_; }
    // The box's item names, counted; 0 without a box.
    uint32_t GetItemCount() const;
    bool IsOpen() const { return open_; }
    void SetOpen(bool open) { open_ = open; }
    const std::optional<unsigned int>& GetFontId() const { return fontId_; }
    void SetFontId(std::optional<unsigned int> id) { fontId_ = id; }
    uint32_t GetBorderColor() const { return borderColor_; }
    void SetBorderColor(uint32_t color) { borderColor_ = color; }
    uint32_t GetFillColor() const { return fillColor_; }
    void SetFillColor(uint32_t color) { fillColor_ = color; }
    uint32_t GetHighlightColor() const { return highlightColor_; }
    void SetHighlightColor(uint32_t color) { highlightColor_ = color; }
    Point GetHighlightInsets() const { return Point(highlightInsetX_, highlightInsetY_); }
    void SetHighlightInsets(int32_t x, int32_t y)
    {
        highlightInsetX_ = x;
        highlightInsetY_ = y;
    }
    bool AreNamesCentered() const { return namesCentered_; }
    void SetNamesCentered(bool centered) { namesCentered_ = centered; }

    Signal<unsigned int>& GetChosenSignal() { return chosen_; }
    Signal<>& GetKeyboardHighlightSignal() { return keyboardHighlight_; }

    String GetTypeName() const override { return "ComboBoxPopup"; }
    // A control: accessibility mirrors the list alone, its rows as items.
    ControlKind GetControlKind() const override { return ControlKind::kControl; }
    bool IsDroppedList() const override { return true; }
    AccessibleRole GetAccessibleRole() const override { return AccessibleRole::kList; }
    void ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot) override;
    AccessibleItems* GetAccessibleItems() override { return this; }

    // The box's names as accessible items; the highlighted one is the selection.
    Kind GetAccessibleItemsKind() const override { return Kind::kChoices; }
    uint32_t GetAccessibleItemCount() const override { return GetItemCount(); }
    std::optional<String> GetAccessibleItemName(int32_t id) const override;
    // GetItemRect's row, moved to where the list is.
    Rect GetAccessibleItemFrameRect(uint32_t index) const override;
    bool IsAccessibleItemSelected(int32_t id) const override;
    std::vector<uint32_t> GetAccessibleSelection() const override;
    // Chooses the row (none: the highlighted one, if any), then closes.
    void ChooseAccessibleItem(std::optional<uint32_t> index) override;
    void Paint(DrawContext& dc) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;

protected:
    // The width of the scroll view's vertical bar while it shows, else 0.
    int32_t VisibleScrollBarWidth() const;
    // The canvas font of the font id; null without a canvas or font.
    Font* GetListFont() const;
    // Whether row i can show inside the context's clip; a row's name, swatch and divider stay
    // within a row's height of it. Long lists paint only the rows their scroll view shows.
    static bool RowMeetsClip(const DrawContext& dc, int32_t row, int32_t rowHeight);
    // Closing as every path does it; the focus goes back to the box when asked.
    void CloseList(bool focusBox);

private:
    Native::HostWindow* hostWindow_;
    ComboBox* comboBox_;
    std::optional<unsigned int> fontId_;
    std::optional<unsigned int> highlight_;
    uint32_t borderColor_ = 0xFF888888u;
    uint32_t fillColor_ = 0xFF222222u;
    uint32_t highlightColor_ = 0xFF888888u;
    int32_t highlightInsetX_ = 0;
    int32_t highlightInsetY_ = 0;
    bool namesCentered_ = false;
    bool open_ = false;
    Signal<unsigned int> chosen_;
    Signal<> keyboardHighlight_;
};

}  // namespace UI
