#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/KeyCodes.h"
#include "ui/core/Window.h"

namespace UI {

class MultiText;
class Text;

// The editor's text field: it shows its text through a text child ("Edit Text", or "Edit
// MultiText" when multi-line) and replaces it through the platform's inline entry that opens over
// it. With a valid range (maximum not below minimum) it is numeric: what it is given or what was
// typed is parsed, clamped and written anew, optionally read in hexadecimal. Owners set the public
// settings right after construction and follow the field through its signals. UI thread only.
class Edit : public Window {
public:
    static constexpr const char* kTextChildName = "Edit Text";
    static constexpr const char* kMultiTextChildName = "Edit MultiText";
    static constexpr const char* kDrawBorder = "Draw Border";
    static constexpr const char* kTextColor = "Text Color";
    static constexpr const char* kBackgroundColor = "Background Color";
    static constexpr const char* kBorderColor = "Border Color";
    static constexpr const char* kBorderType = "Border Type";
    static constexpr const char* kDrawFill = "Draw Fill";
    // The opacity level of a dimmed field while disabled.
    static constexpr uint8_t kDisabledAlpha = 120;
    static constexpr uint32_t kKeypadEnter = kKeypadEnterKey;
    static constexpr uint32_t kF2 = kF2Key;

    // [ui-thread] 100 x 20 pixels, showing the text (which may be null) unnormalised.
    Edit(Frame* frame, Window* parent, const String& name, const String& text = String(""), bool multiLine = false,
         std::optional<unsigned int> fontId = std::nullopt);
    ~Edit() override;

    // Emitted when the inline entry opens.
    Signal<> editStarted;
    // Emitted after an accepted inline entry (changed or not) and after an Alt-click reset.
    Signal<> editCommitted;
    // Emitted on Alt+click while altClickSignals is on.
    Signal<> altClicked;
    // Emitted by SetText when the text changed.
    Signal<> textChanged;

    // 0 left, 1 centre, 2 right.
    int alignment = 0;
    // The field is numeric only while maximum is not below minimum.
    float minimum = 1.0f;
    float maximum = 0.0f;
    int decimals = 1;
    // The most places autoDecimals may choose.
    int maxDecimals = 2;
    // More places for values that are small against the range.
    bool autoDecimals = false;
    // What Alt+click restores.
    std::optional<float> defaultValue;
    // Inner margin of the text child, in pixels.
    int margin = 3;
    bool dimWhenDisabled = true;
    // Alt+click emits altClicked instead of resetting to defaultValue.
    bool altClickSignals = false;
    // A click or key may open the inline entry.
    bool editable = true;
    // Accept "0x" or "$" prefixed hexadecimal numbers.
    bool hexInput = false;
    // Removed from an accepted inline entry.
    std::vector<char> excludedCharacters;
    // Shorten a single-line text that does not fit; its full text becomes the tool tip.
    bool elideLongText = false;

    // [ui-thread] Normalises the text; when the result differs (null counts as empty), shows it,
    // lays out and emits textChanged.
    void SetText(const String& text);
    const String& GetText() const { return text_; }
    // The numeric value of the text; empty while the field is not numeric or the text no number.
    std::optional<float> GetValue() const { return value_; }

    // [ui-thread] The numeric rule: sets the value and rewrites the text in place; without a valid
    // range, or for an empty text, the text stays and no value is set.
    void NormalizeNumericText(String& text);
    // The value in fixed-point form; null without a value.
    String FormatNumber() const;
    // [ui-thread] Pushes the text into the child, eliding it and swapping the tool tip as needed.
    void UpdateDisplay();
    // [ui-thread] Opens the inline entry over the field and runs it to its end; nothing while not
    // editable or already open.
    void EditInline();

    bool IsMultiLine() const { return multiLine_; }
    Text* GetTextChild() const { return textChild_; }
    MultiText* GetMultiTextChild() const { return multiTextChild_; }
    bool IsEditing() const { return editing_; }
    bool IsTextElided() const { return textElided_; }
    bool IsHandlingClick() const { return clicking_; }
    const std::optional<String>& GetSavedToolTip() const { return savedToolTip_; }
    bool GetDrawBorder() const { return drawBorder_; }
    bool GetDrawFill() const { return drawFill_; }
    const std::optional<uint32_t>& GetBackgroundColor() const { return backgroundColor_; }
    const std::optional<uint32_t>& GetTextColor() const { return textColor_; }
    const std::optional<uint32_t>& GetBorderColor() const { return borderColor_; }

    // Subclasses that paint a frame or fill follow these.
    virtual void BorderColorChanged() {}
    virtual void BackgroundColorChanged() {}
    virtual void BorderTypeChanged() {}
    // The character under a point; the plain field knows none.
    virtual std::optional<unsigned int> CharIndexAtPoint(const Point& point) const;

    // Only the children: subclasses paint what lies behind them.
    void Paint(DrawContext& dc) override { Window::Paint(dc); }
    String GetTypeName() const override { return "Edit"; }
    bool TakesTextInput() const override { return true; }
    // A control: the accessibility tree mirrors it but not its children.
    ControlKind GetControlKind() const override { return ControlKind::kWholeControl; }
    AccessibleRole GetAccessibleRole() const override { return AccessibleRole::kText; }
    String GetAccessibleName() const override { return WithoutSuffix(WithoutSuffix(GetName(), " Edit"), " Text"); }
    String GetAccessibleValueText() const override { return GetText(); }
    // Sets the text and commits it, as an inline edit does; always taken.
    bool TakeAccessibleValue(const String& text) override;
    std::optional<String> GetAccessibleShortcut() const override { return String("Enter"); }
    std::optional<String> GetAccessibleDefaultAction() const override { return String("Edit"); }
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    void OnColorChanged() override;
    void OnAlphaChanged(uint8_t inheritedAlpha, int sum) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;

private:
    void RegisterProperties();
    // The child showing the text, whichever kind it is.
    Window* ContentChild() const;

    const bool multiLine_;
    Text* textChild_ = nullptr;
    MultiText* multiTextChild_ = nullptr;
    String text_;
    std::optional<float> value_;
    bool clicking_ = false;
    bool textElided_ = false;
    std::optional<String> savedToolTip_;
    std::optional<uint32_t> backgroundColor_;
    std::optional<uint32_t> textColor_;
    std::optional<uint32_t> borderColor_;
    bool editing_ = false;
    bool drawBorder_ = true;
    bool drawFill_ = false;
};

}  // namespace UI
