#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/ParamView.h"
#include "ui/core/FocusWalk.h"
#include "ui/core/Geometry.h"
#include "ui/core/KeyCodes.h"
#include "ui/core/Window.h"
#include "ui/core/WindowRef.h"

namespace UI {

namespace Native {
class HostWindow;
}

class ComboBoxPopup;
class ScrollView;
class Text;

// The drop-down selector: the selected item's name inside a one-pixel border, and a list that
// opens in a borderless native window of its own below the box (above it where the monitor's work
// area has no room). The items are the names of a bound enum parameter's values or are set by
// code; a choice (a click in the list, a press dragged into it and released, the arrows, Alt-click
// back to the default) writes the parameter, fires changed, index chosen and committed in that
// order, and emits the undo text. An optional label sits left of the box, a sibling in its parent.
// UI thread only.
class ComboBox : public Window, public ParamView<unsigned int>, public Quendle::CanFocus {
public:
    static constexpr const char* kBorderColor = "Border Color";
    static constexpr const char* kLabelText = "Label Text";
    static constexpr const char* kLabelColor = "Label Color";
    static constexpr const char* kMaxPopupStringWidth = "Max Popup String Width";
    static constexpr uint32_t kDefaultBorderColor = 0xFF888888u;
    // How far (in pixels) the pointer travels from the press before the list follows it.
    static constexpr double kDragThreshold = 3.0;
    // The keys the box and its list take, as the platform delivers them.
    static constexpr uint32_t kReturnKey = UI::kReturnKey;
    static constexpr uint32_t kEscapeKey = UI::kEscapeKey;
    static constexpr uint32_t kLeftKey = UI::kLeftKey;
    static constexpr uint32_t kUpKey = UI::kUpKey;
    static constexpr uint32_t kRightKey = UI::kRightKey;
    static constexpr uint32_t kDownKey = UI::kDownKey;
    static constexpr uint32_t kKeypadEnterKey = UI::kKeypadEnterKey;

    // The index an arrow moves to among `count` items, wrapping at both ends; 0 from none.
    static unsigned int StepIndex(std::optional<unsigned int> current, unsigned int count, bool forward);

    // [ui-thread] 100 x 20. Without a controller the box binds a private parameter and takes its
    // items from SetItemNames. Own popup 1: the caller installs the list with SetPopup; otherwise
    // the canvas's creator set makes it.
    ComboBox(Frame* frame, Window* parent, const String& name, const String& labelText = String(""),
             Controller::EnumParam* controller = nullptr, std::optional<uint32_t> borderColor = std::nullopt,
             int ownPopup = 0);
    // [ui-thread] The popup host window goes with its frame and the list; the label stays with the
    // parent, no longer pointing at the box.
    ~ComboBox() override;

    // Slots added to the window's.
    virtual void SetSkinFlags(bool, bool) {}
    // [ui-thread] Equal: nothing. An index beyond the items: nothing. Writes the bound parameter
    // (no gesture) when its value differs; unset leaves the parameter alone. Emits no signal.
    virtual void SetSelection(std::optional<unsigned int> index);
    virtual void SetBorderColor(uint32_t color);
    // [ui-thread] The widest name in font 0 plus both text margins; 0 without items.
    virtual int GetPreferredWidth();
    virtual int GetSelectionWidth() { return 0; }
    virtual void OnPopupOpened() {}
    virtual void OnPopupClosed() {}
    virtual bool VerticalArrowsOpenPopup() { return false; }
    virtual bool HorizontalArrowsOpenPopup() { return false; }
    virtual int GetMaxPopupHeight() { return 150; }
    virtual Rect GetTextEntryArea() { return Rect(0, -1, 0, -1); }

    // [ui-thread] Keeps the colours; unsets the selection, leaves the parameter alone.
    void SetItemNames(std::vector<String> names);
    // [ui-thread] Taken only with one colour per item.
    void SetItemColors(std::vector<uint32_t> colors);
    void AddItem(const String& name);
    const std::vector<String>& GetItemNames() const { return itemNames_; }
    const std::vector<uint32_t>& GetItemColors() const { return itemColors_; }
    const std::optional<unsigned int>& GetSelection() const { return selection_; }
    // The selected item's name; none without a selection or for one past the items.
    std::optional<String> GetSelectedItemName() const
    {
        if (!selection_ || *selection_ >= itemNames_.size())
            return std::nullopt;
        return itemNames_[*selection_];
    }
    const std::optional<unsigned int>& GetDefaultIndex() const { return defaultIndex_; }
    // [ui-thread] The user's choice: selection, the three signals, the undo text. Ignored while
    // the box's own signals run.
    void CommitSelection(unsigned int index);
    // [ui-thread] Alt-click: commits the default index unless it is selected already.
    void ResetToDefault();
    void EmitUndoText();
    // The selected name; empty beyond the items; the no-selection text without a selection.
    String GetDisplayedName() const;
    // [ui-thread] The caption shown while nothing is selected.
    void SetNoSelectionText(const String& text);
    const String& GetNoSelectionText() const { return noSelectionText_; }

    // [ui-thread] The list, installed into the scroll view; a list installed before stays there.
    void SetPopup(ComboBoxPopup* popup);
    ComboBoxPopup* GetPopup() const { return popup_; }
    Native::HostWindow* GetPopupHostWindow() const { return popupHost_.get(); }
    ScrollView* GetPopupScrollView() const { return scrollView_; }
    // [ui-thread] Sizes, places and shows the list; the point is in box coordinates.
    void OpenPopup(const Point& point, bool byMouse);

    // Null without a label, and once the parent has deleted it.
    Text* GetLabel() const;
    void SetLabelOffset(int x, int y);
    const Point& GetLabelOffset() const { return labelOffset_; }
    int GetLabelGap() const { return labelGap_; }
    // [ui-thread] The room between the label's right edge and the box; lays the label out again.
    void SetLabelGap(int gap)
    {
        labelGap_ = gap;
        Layout();
    }
    // Where the label sits: left of the box (the default), above or below it. Above or below it
    // starts at the box's left edge, or is centred over the box's width.
    enum class LabelPlacement { kLeft, kAbove, kBelow };
    // [ui-thread] Lays the label out again.
    void SetLabelPlacement(LabelPlacement placement, bool centred)
    {
        labelPlacement_ = placement;
        labelCentred_ = centred;
        Layout();
    }
    LabelPlacement GetLabelPlacement() const { return labelPlacement_; }
    bool IsLabelCentred() const { return labelCentred_; }
    int GetTextMargin() const { return textMargin_; }
    void SetTextMargin(int margin) { textMargin_ = margin; }
    int GetTextVerticalOffset() const { return textVerticalOffset_; }
    void SetTextVerticalOffset(int offset) { textVerticalOffset_ = offset; }
    bool IsCaptionCentered() const { return captionCentered_; }
    void SetCaptionCentered(bool centered) { captionCentered_ = centered; }
    uint32_t GetBorderColor() const { return borderColor_; }
    bool IsBound() const { return bound_; }
    // Bound, and to a parameter from outside (a key path that found nothing leaves the private one).
    bool FollowsParam() const { return bound_ && !IsBoundToOwnParam(); }
    bool TakesFocusOnClick() const { return takeFocusOnClick_; }
    void SetTakeFocusOnClick(bool take) { takeFocusOnClick_ = take; }
    bool IsCommitting() const { return committing_; }
    const std::optional<Point>& GetPressPoint() const { return pressPoint_; }
    bool IsListTracking() const { return listTracking_; }
    void SetListTracking(bool tracking) { listTracking_ = tracking; }
    bool GetSkinFlag() const { return skinFlag_; }
    void SetSkinFlag(bool flag) { skinFlag_ = flag; }

    Signal<>& GetChangedSignal() { return changed_; }
    Signal<unsigned int>& GetIndexChosenSignal() { return indexChosen_; }
    Signal<>& GetCommittedSignal() { return committed_; }
    Signal<>& GetResetRequestedSignal() { return resetRequested_; }

    String GetTypeName() const override { return "ComboBox"; }
    // A control: the accessibility tree mirrors it but not its children.
    ControlKind GetControlKind() const override { return ControlKind::kWholeControl; }
    AccessibleRole GetAccessibleRole() const override { return AccessibleRole::kComboBox; }
    String GetAccessibleName() const override { return WithoutSuffix(GetName(), " ComboBox"); }
    // The selected item's name, or "No selection".
    String GetAccessibleValueText() const override { return GetSelectedItemName().value_or(String("No selection")); }
    // Commits the first item, in list order, whose name holds the text (ASCII case aside); refused
    // when none does or while a selection change is under way.
    bool TakeAccessibleValue(const String& text) override;
    std::optional<String> GetAccessibleShortcut() const override { return String("Enter"); }
    std::optional<String> GetAccessibleDefaultAction() const override { return String("Expand"); }
    void ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot) override;
    void Paint(DrawContext& dc) override;
    void OnShow() override;
    void OnHide() override;
    void Layout() override;
    // The box never starts a canvas timer.
    void OnTimer(uint32_t) override {}
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;

    void SetControllerKeyPath(const String& path) override;
    void BindParam(Controller::EnumParam* param) override;
    void OnParamReplaced() override;
    void OnParamValueChanged(unsigned int value) override;

protected:
    // The box's point on the screen and in the popup's coordinates.
    Point ToScreen(const Point& point) const;
    Point ScreenToPopup(const Point& screen) const;
    bool HoldsCapture() const;
    void EndDrag();

private:
    void AddProperties(const String& labelText, std::optional<uint32_t> borderColor, int ownPopup);
    void CreateLabel(const String& text);
    void ConnectPopup();
    void Step(bool forward);
    void OnBorderColorChanged();
    void OnLabelTextChanged();
    void OnLabelColorChanged();
    void OnMaxPopupStringWidthChanged();

    std::vector<String> itemNames_;
    std::vector<uint32_t> itemColors_;
    std::optional<unsigned int> selection_;
    std::optional<unsigned int> defaultIndex_;
    String noSelectionText_ = String("");
    // Watched: the parent may delete the label before the box.
    WindowRef label_;
    Point labelOffset_;
    int labelGap_ = 3;
    LabelPlacement labelPlacement_ = LabelPlacement::kLeft;
    bool labelCentred_ = false;
    int textMargin_ = 4;
    int textVerticalOffset_ = 0;
    bool captionCentered_ = false;
    uint32_t borderColor_ = kDefaultBorderColor;
    std::unique_ptr<Native::HostWindow> popupHost_;
    ScrollView* scrollView_ = nullptr;
    ComboBoxPopup* popup_ = nullptr;
    bool bound_ = false;
    bool takeFocusOnClick_ = true;
    bool committing_ = false;
    std::optional<Point> pressPoint_;
    std::optional<Point> dragOrigin_;
    bool releaseSelects_ = false;
    bool listTracking_ = false;
    bool skinFlag_ = true;
    // The followed parameter's default-changed slot; a rebinding lets go of the one before.
    qx_signal_detail::ScopedConnection defaultConnection_;
    Signal<> changed_;
    Signal<unsigned int> indexChosen_;
    Signal<> committed_;
    Signal<> resetRequested_;
};

}  // namespace UI
