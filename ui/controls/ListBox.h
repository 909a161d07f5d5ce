#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

class Image;
class ScrollView;

// The six colours of a list cell; an unset one falls back to the cell's own default.
struct ListBoxItemColors {
    std::optional<uint32_t> text;
    std::optional<uint32_t> selectedText;
    std::optional<uint32_t> highlightedFill;
    std::optional<uint32_t> highlightedText;
    std::optional<uint32_t> selectedFill;
    std::optional<uint32_t> fill;
};

// One cell of a list box: a line of text with an optional icon, colour swatch, number and divider,
// filled while it is selected or highlighted.
class ListBoxItem : public Window {
public:
    // An owner's editing cell inside the item, and the parameter it edits.
    struct EditingCell {
        Window* window = nullptr;
        std::shared_ptr<Object> param;
    };
    static constexpr uint32_t kDefaultSelectedFill = 0xFFFFFFFFu;
    static constexpr uint32_t kDefaultHighlightedFill = 0xFFAFAFAFu;
    static constexpr uint8_t kDefaultFillAlpha = 148;
    static constexpr uint32_t kDefaultSelectedText = 0xFF262626u;
    static constexpr uint32_t kDefaultText = 0xFFBCBCBCu;
    // Where the text starts beside a swatch or an editing cell.
    static constexpr int32_t kTextAfterSwatch = 35;

    // [ui-thread] 100 x cell height.
    ListBoxItem(Frame* frame, Window* parent, const String& name, const String& text, int fontId,
                std::shared_ptr<Image> icon, int32_t cellHeight, const ListBoxItemColors& colors, int32_t cellMargin,
                std::optional<int> elide);

    // [ui-thread] Also the tool tip: a custom one when set, else the whole text while it is wider
    // than the parent, else none.
    void SetText(const String& text);
    const String& GetText() const { return text_; }
    // What the cell shows: the text with its number and swatch value.
    String GetShownText() const;

    void SetCustomToolTip(const String& tip);
    void ClearCustomToolTip();
    void SetColors(const ListBoxItemColors& colors);
    const ListBoxItemColors& GetColors() const { return colors_; }
    void SetDividerColor(std::optional<uint32_t> color);
    void SetIconOnLeft(bool left);
    void SetHighlightIcon(bool highlight);
    const std::shared_ptr<Image>& GetIcon() const { return icon_; }
    // 0 without an icon.
    int32_t GetIconWidth() const;
    void SetFontId(int fontId);
    int GetFontId() const { return fontId_; }
    void SetSelected(bool selected);
    bool IsSelected() const { return selected_; }
    void SetHighlighted(bool highlighted);
    bool IsHighlighted() const { return highlighted_; }
    void SetDisabledAlpha(uint8_t alpha) { disabledAlpha_ = alpha; }
    uint8_t GetDisabledAlpha() const { return disabledAlpha_; }
    // [ui-thread] The item's enabled-look alpha; a change recomputes the effective alpha and repaints.
    void SetOpacityLevel(uint8_t level);
    void SetLeftMargin(int32_t margin);
    int32_t GetLeftMargin() const { return leftMargin_; }
    void SetCornerRadius(int32_t radius);
    void SetCellMargin(int32_t margin);
    void SetSwatch(uint32_t color, bool show, bool showText = true);
    void SetNumber(int32_t number, bool show);
    EditingCell& GetValueCell() { return valueCell_; }
    EditingCell& GetBoolCell() { return boolCell_; }
    void SetAttachedWindow(Window* window) { attached_ = window; }
    Window* GetAttachedWindow() const { return attached_; }

    void Paint(DrawContext& dc) override;
    String GetTypeName() const override { return "ListBox"; }
    void OnDisplayScaleChanged() override { InvalidateWhole(); }

private:
    int32_t TextStart() const;

    ListBoxItemColors colors_;
    std::optional<uint32_t> dividerColor_;
    String text_;
    std::shared_ptr<Image> icon_;
    bool iconOnLeft_ = false;
    bool highlightIcon_ = true;
    String customToolTip_;
    bool hasCustomToolTip_ = false;
    int fontId_;
    bool selected_ = false;
    bool highlighted_ = false;
    uint8_t disabledAlpha_ = 125;
    int32_t leftMargin_ = 4;
    int32_t cornerRadius_ = 0;
    int32_t cellMargin_;
    uint32_t swatchColor_ = 0;
    bool showSwatch_ = false;
    bool showSwatchText_ = true;
    int32_t number_ = 0;
    bool showNumber_ = false;
    EditingCell valueCell_;
    EditingCell boolCell_;
    std::optional<int> elide_;
    Window* attached_ = nullptr;
};

// A vertical list of cells in a scroll view: one selection (or, with multiSelect, a selected flag
// per cell), mouse and navigation keys, and signals for what the user did. The flags are set by
// owners after construction.
class ListBox : public Window, public AccessibleItems {
public:
    static constexpr int32_t kDefaultCellHeight = 18;

    // [ui-thread] 200 x 250, with its "Scroll View" child.
    ListBox(Frame* frame, Window* parent, const String& name, const ListBoxItemColors& colors = {},
            std::optional<int> itemElide = {});
    ~ListBox() override;

    // [ui-thread] At the index, or at the end when it is absent or past the end; a selection at or
    // after the place moves with its item.
    std::shared_ptr<ListBoxItem> InsertItem(const String& text, std::shared_ptr<Image> icon = nullptr,
                                            std::optional<uint32_t> index = std::nullopt);
    // [ui-thread] Every item goes, and the selection.
    void Clear();
    uint32_t GetItemCount() const { return static_cast<uint32_t>(items_.size()); }
    // Null beyond the items.
    ListBoxItem* GetItem(uint32_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
    // Empty (not null) beyond the items.
    String GetItemText(uint32_t index) const;
    std::optional<uint32_t> FindItem(const String& text) const;
    // [ui-thread] Selects the item (and, asked to, scrolls it into view); emits nothing.
    void SelectItem(uint32_t index, bool scroll);
    void ScrollToItem(std::optional<uint32_t> index = std::nullopt);
    // In the order text, selected text, highlighted fill, selected fill, fill, highlighted text.
    void SetItemColors(std::optional<uint32_t> text, std::optional<uint32_t> selectedText,
                       std::optional<uint32_t> highlightedFill, std::optional<uint32_t> selectedFill,
                       std::optional<uint32_t> fill, std::optional<uint32_t> highlightedText);
    // The colours every item takes, as last set.
    const ListBoxItemColors& GetItemColors() const { return colors_; }
    // [ui-thread] Through the "Font" property.
    bool SetFontProperty(int fontId);
    // The first visible item under the point (list-box coordinates).
    std::optional<uint32_t> ItemIndexAtPoint(const Point& point) const;
    // [ui-thread] A left press and release at the item's centre.
    virtual void ClickItem(uint32_t index);
    // What the scroll view covers; the client rectangle here.
    virtual Rect ScrollViewRect() const { return GetClientRect(); }

    std::optional<uint32_t> GetSelection() const
    {
        return selectionIndex.IsValid() ? std::optional<uint32_t>(selectionIndex.Get()) : std::nullopt;
    }
    bool IsMultiSelection() const { return multiSelect; }
    ScrollView* GetScrollView() const { return scrollView_; }
    int32_t GetCellHeight() const { return cellHeight_; }
    int GetFontId() const { return fontId_; }
    uint32_t GetBorderColor() const { return borderColor_.value_or(0xFF000000u); }
    Signal<checked_value<unsigned int>&>& GetSelectionChangedSignal() { return selectionChanged; }

    void Paint(DrawContext& dc) override;
    void Layout() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    bool OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;
    String GetTypeName() const override { return "ListBox"; }
    // A control: the accessibility tree names its rows as items, not as windows.
    ControlKind GetControlKind() const override { return ControlKind::kWholeControl; }
    AccessibleRole GetAccessibleRole() const override { return AccessibleRole::kList; }
    String GetAccessibleName() const override { return WithoutSuffix(GetName(), " ListBox"); }
    // The selected item's text, or "No selection".
    String GetAccessibleValueText() const override;
    void ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot) override;
    AccessibleItems* GetAccessibleItems() override { return this; }

    // The rows as accessible items: an id beyond the items names the empty text.
    Kind GetAccessibleItemsKind() const override { return Kind::kList; }
    uint32_t GetAccessibleItemCount() const override { return GetItemCount(); }
    std::optional<String> GetAccessibleItemName(int32_t id) const override;
    Rect GetAccessibleItemFrameRect(uint32_t index) const override;
    bool IsAccessibleItemSelected(int32_t id) const override;
    // Every selected row of a multi-selection list, else the selection.
    std::vector<uint32_t> GetAccessibleSelection() const override;

    Signal<checked_value<unsigned int>&> selectionChanged;
    Signal<unsigned int> itemDoubleClicked;
    Signal<unsigned int> iconClicked;
    // Declared for owners, which emit them.
    Signal<unsigned int, String&> itemTextSignal;
    Signal<> plainSignal;
    Signal<> shiftClicked;
    Signal<> altClicked;
    Signal<unsigned int, float> itemWheel;
    Signal<int> keyStep;
    Signal<bool> sideKey;
    checked_value<unsigned int> selectionIndex;
    unsigned int anchorIndex = 0;

    bool scrollOnly = false;
    bool dimAfterSelection = false;
    bool doubleClickSignals = true;
    bool focusOnClick = true;
    bool wheelSignals = false;
    bool multiSelect = false;
    bool reselectSignals = false;
    bool shiftClickSignals = false;
    bool altClickSignals = false;
    bool sideKeySignals = false;
    std::optional<int> itemElide;

private:
    void RegisterProperties();
    ListBoxItemColors Colors() const;
    // Selects exactly the items from the anchor to the index, both included.
    void SelectRange(uint32_t index);
    void ApplyDimming();
    // The cell height the navigation steps divide by: never below 1.
    int32_t StepCellHeight() const { return cellHeight_ < 1 ? 1 : cellHeight_; }
    void EmitSelection();

    int fontId_ = 0;
    bool iconOnLeft_ = false;
    bool highlightIcon_ = true;
    ListBoxItemColors colors_;
    std::optional<uint32_t> borderColor_ = 0xFF000000u;
    std::optional<uint32_t> dividerColor_;
    std::vector<std::shared_ptr<ListBoxItem>> items_;
    ScrollView* scrollView_ = nullptr;
    int32_t cellHeight_ = kDefaultCellHeight;
    int32_t cellMargin_ = 0;
    uint8_t disabledItemAlpha_ = 125;
};

}  // namespace UI
