#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/core/Geometry.h"

namespace Controller {
class EnumParam;
}

namespace UI {

class DrawContext;
class Font;
class Image;

// The family's drop-down selector: a framed field showing the selected item, a drop button with an
// arrow at its right end and, when asked for, two small step buttons between them that move to
// the previous and next item without opening the list. Its list is a CorvelProperComboBoxPopup of
// 23-pixel rows that highlights the row under the pointer. Colours come from the palette; the four
// "Checked Color" properties replace the text and marking colours when set.
class CorvelProperComboBox : public ComboBox {
public:
    static constexpr const char* kTextColorEnabled = "Text color enabled";
    static constexpr const char* kTextColorDisabled = "Text color disabled";
    static constexpr const char* kMarkingColorEnabled = "Button marking color enabled";
    static constexpr const char* kMarkingColorDisabled = "Button marking color disabled";
    static constexpr const char* kUpArrowImage = "UI/png/CorvelProperComboBox_MiniButton_UpArrow.png";
    static constexpr const char* kDownArrowImage = "UI/png/CorvelProperComboBox_MiniButton_DownArrow.png";
    static constexpr const char* kDropArrowImage = "UI/png/CorvelProperComboBox_Button_Arrow.png";
    static constexpr int32_t kRowHeight = 23;
    static constexpr int32_t kDefaultPopupHeightLimit = 150;
    static constexpr int32_t kNoItemsWidth = 100;
    static constexpr int32_t kLabelGap = 13;
    static constexpr uint8_t kDisabledAlpha = 135;

    // [ui-thread] 100 wide; without a parameter the box binds a private one and takes its items
    // from code.
    CorvelProperComboBox(Frame* frame, Window* parent, const String& name, const String& label,
                         Controller::EnumParam* param);
    ~CorvelProperComboBox() override;

    // [ui-thread] Shows the step buttons; reversed, the upper one goes to the previous item.
    void SetStepButtons(bool show, bool reversed);
    bool HasStepButtons() const { return stepButtons_; }
    bool HasReversedSteps() const { return reversedSteps_; }
    // Off: a disabled box still shows its item, in "Text color disabled" when that is set.
    void SetHidesTextWhenDisabled(bool hides)
    {
        hidesTextWhenDisabled_ = hides;
        InvalidateWhole();
    }
    bool HidesTextWhenDisabled() const { return hidesTextWhenDisabled_; }

    Signal<>& GetPressedSignal() { return pressed_; }
    Signal<>& GetContextSignal() { return context_; }
    Signal<>& GetFocusSignal() { return focus_; }

    const Rect& GetDropButtonRect() const { return dropRect_; }
    const Rect& GetUpButtonRect() const { return upRect_; }
    const Rect& GetDownButtonRect() const { return downRect_; }
    const Rect& GetUpHitRect() const { return upHitRect_; }
    const Rect& GetDownHitRect() const { return downHitRect_; }
    bool IsDropButtonPressed() const { return dropPressed_; }
    bool IsUpPressed() const { return upPressed_; }
    bool IsDownPressed() const { return downPressed_; }
    uint32_t GetTextColor() const { return textColor_; }
    uint32_t GetMarkingColor() const { return markingColor_; }
    const std::shared_ptr<Image>& GetDropArrowImage() const { return dropArrow_; }
    const std::shared_ptr<Image>& GetUpArrowImage() const { return upArrow_; }
    const std::shared_ptr<Image>& GetDownArrowImage() const { return downArrow_; }

    String GetTypeName() const override { return "CorvelProperComboBox"; }
    void Paint(DrawContext& dc) override;
    // The label's text; empty without a label.
    String GetValueText() const;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    void OnPaletteChanged() override;
    void OnFocusIn() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    // [ui-thread] The widest item in font 0 at scale 1, with room for the drop button (and for
    // the list's scroll bar when the items need one, and for the step buttons); 100 without items.
    int GetPreferredWidth() override;
    // [ui-thread] As GetPreferredWidth for the selected item alone; 100 without a selection.
    int GetSelectionWidth() override;
    int GetMaxPopupHeight() override { return popupHeightLimit_; }
    // Left of the step buttons, or of the drop button.
    Rect GetTextEntryArea() override;

protected:
    // [ui-thread] A subclass's own drop-button arrow, tinted as the box tints its own.
    void SetDropArrowImage(std::shared_ptr<Image> image);
    uint32_t GetOutlineColor() const { return outlineColor_; }
    uint32_t GetFieldFillColor() const { return fillColor_; }
    uint8_t GetPressedAlpha() const { return pressedAlpha_; }
    // [ui-thread] The selected item's text left of the arrow, clipped to the text area; nothing
    // while hidden by the disabled state.
    void PaintItemText(DrawContext& dc, int32_t arrowWidth);

private:
    void AddProperties();
    void ReadColors();
    void TintImages();
    // The room an item's text needs besides its own width.
    int32_t WidthBesideText() const;
    uint8_t ButtonAlpha(bool pressed) const;
    int32_t TextAreaRight() const;
    Font* GetBoxFont() const;
    void StepBy(int delta);

    Signal<> pressed_;
    Signal<> context_;
    Signal<> focus_;
    bool stepButtons_ = false;
    bool reversedSteps_ = false;
    bool hidesTextWhenDisabled_ = true;
    int32_t popupHeightLimit_ = kDefaultPopupHeightLimit;
    std::shared_ptr<Image> upArrow_;
    std::shared_ptr<Image> downArrow_;
    std::shared_ptr<Image> dropArrow_;
    bool dropPressed_ = false;
    bool upPressed_ = false;
    bool downPressed_ = false;
    Rect dropRect_;
    Rect upRect_;
    Rect downRect_;
    Rect upHitRect_;
    Rect downHitRect_;
    uint32_t labelColor_ = 0;
    uint32_t outlineColor_ = 0;
    uint32_t fillColor_ = 0;
    uint32_t buttonOutlineColor_ = 0;
    uint32_t buttonFillColor_ = 0;
    uint32_t markingColor_ = 0;
    uint8_t pressedAlpha_ = 0;
    uint8_t unpressedAlpha_ = 0;
    uint32_t textColor_ = 0;
    // The parameter given at construction: a selection writes minimum + index into it while the
    // box is still bound to it.
    Controller::EnumParam* constructedParam_;
};

// The family's list of a combo box: 23-pixel rows on the palette's background, each row but the
// first below a dotted separator, the row under the pointer highlighted in its own colours. It
// opens one pixel below its box, at least as wide as the box.
class CorvelProperComboBoxPopup : public ComboBoxPopup {
public:
    static constexpr const char* kTextEntry = "ComboBoxPopupTextColor";
    static constexpr const char* kSelectedTextEntry = "ComboBoxPopupSelectedTextColor";
    static constexpr const char* kBorderEntry = "ComboBoxPopupFrameColor";
    static constexpr const char* kFillEntry = "ComboBoxPopupUnselectedColor";
    static constexpr const char* kSeparatorEntry = "ComboBoxPopupSeparatorColor";
    static constexpr const char* kHighlightEntry = "ComboBoxPopupSelectedColor";

    // [ui-thread]
    CorvelProperComboBoxPopup(Native::HostWindow* hostWindow, ComboBox* comboBox);
    ~CorvelProperComboBoxPopup() override;

    // [ui-thread] An entry the palette lacks reads as 0.
    void OnPaletteChanged() override;
    String GetTypeName() const override { return "CorvelProperComboBoxPopup"; }
    void Paint(DrawContext& dc) override;
    // The hover tracking: the row under the pointer becomes the highlighted one and is scrolled
    // into view.
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    // [ui-thread] At least the box's width (and its preferred width), 23 pixels per item.
    std::pair<int32_t, int32_t> ComputeSize() override;
    std::pair<int32_t, int32_t> GetOffset() override;
    Rect GetItemRect(unsigned int row) const override;
    int32_t GetRowHeight() const override { return CorvelProperComboBox::kRowHeight; }
    // [ui-thread] The row under a point inside the list; none outside it.
    std::optional<unsigned int> HitTest(const Point& point) const override;

    bool HasReadPalette() const { return readPalette_; }
    uint32_t GetTextColor() const { return textColor_; }
    uint32_t GetSelectedTextColor() const { return selectedTextColor_; }
    uint32_t GetSeparatorColor() const { return separatorColor_; }

private:
    uint32_t textColor_ = 0;
    uint32_t selectedTextColor_ = 0;
    uint32_t separatorColor_ = 0;
    bool readPalette_ = false;
};

}  // namespace UI
