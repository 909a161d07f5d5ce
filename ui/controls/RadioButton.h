#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/Button.h"
#include "ui/controls/ParamView.h"
#include "ui/core/Geometry.h"
#include "ui/core/WindowRef.h"

namespace UI {

class DrawContext;
class Image;
class Text;

// One choice of an unsigned parameter: checked while the parameter holds its "ButtonNumber", and a
// click writes that number. Radio buttons bound to one parameter are therefore exclusive without
// further wiring; unbound ones (on their private parameter) get that from a ButtonGroup. It draws
// its "On Bits" / "Off Bits" images when both are set, else a small square from the palette, and
// places a text label beside itself: a sibling window in its parent, which the parent owns.
class RadioButton : public Button, public ParamView<unsigned int> {
public:
    static constexpr const char* kButtonNumber = "ButtonNumber";
    static constexpr const char* kButtonText = "ButtonText";
    static constexpr const char* kIgnoreShiftClick = "Ignore Shift Click";
    static constexpr const char* kOnBits = "On Bits";
    static constexpr const char* kOffBits = "Off Bits";
    static constexpr const char* kColorOverlayChecked = "Color Overlay Checked";
    static constexpr const char* kColorOverlayUnchecked = "Color Overlay Unchecked";
    static constexpr const char* kOverlaysToLabel = "Apply Color Overlays To Label";
    static constexpr const char* kAutoLabelGeometry = "Auto Set Label Geometry";
    static constexpr const char* kAutoSize = "Auto-size Ourselves Based On Text";
    static constexpr const char* kOffHoverColor = "Off State Hover Color";
    static constexpr const char* kOnHoverColor = "On State Hover Color";
    static constexpr const char* kBitsOffset = "Bits Offset";

    // [ui-thread] On a private parameter; a non-empty text becomes the label's.
    RadioButton(Frame* frame, Window* parent, const String& name, const String& text);
    // [ui-thread] The label stays with the parent.
    ~RadioButton() override;

    // [ui-thread] Runs Layout, then sizes the button around its label when auto-size is on.
    virtual void LayoutLabel();
    // [ui-thread] "prefix: value units" on the undo-text signal, when "UndoPrefix" is not empty.
    virtual void EmitUndoText();

    // [ui-thread] The reactions to a click, a parameter change, an Alt-click and a new binding.
    void OnClicked();
    void UpdateCheckedFromParam();
    void ResetParamToDefault();
    void OnParamBound();

    bool IsChecked() const { return checked_; }
    // [ui-thread] For a ButtonGroup: the checked look without touching the parameter.
    void SetChecked(bool checked);
    // Bound to a parameter with a non-empty range (not the private one).
    bool IsBound() const { return bound_; }
    unsigned int GetButtonNumber() const { return buttonNumber_; }
    bool IsHovered() const { return hovered_; }
    // Null once the parent deleted it.
    Text* GetLabel() const;
    int GetLabelGap() const { return labelGap_; }
    const std::shared_ptr<Image>& GetOnImage() const { return onImage_; }
    const std::shared_ptr<Image>& GetOffImage() const { return offImage_; }

    // [ui-thread] Fires when a click made this button the checked one.
    Signal<>& GetSelectedSignal() { return selected_; }
    // [ui-thread] Fires every time the checked state was read again from the parameter.
    Signal<>& GetCheckedRefreshedSignal() { return checkedRefreshed_; }

    String GetTypeName() const override { return "RadioButton"; }
    // The caption's text; empty without a caption.
    String GetAccessibleName() const override;
    void Paint(DrawContext& dc) override;
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    void OnAlphaChanged(uint8_t inheritedAlpha, int sum) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    void MouseEnter(const Point& point, uint32_t modifiers) override;
    void MouseLeave(const Point& point, uint32_t modifiers) override;
    void OnParamReplaced() override { OnParamBound(); }

protected:
    // [ui-thread] Makes the label, connects the button's signals and registers the properties;
    // skinned subclasses call it too.
    void AddProperties(const String& name);
    // Added to the label's vertical position.
    void SetLabelVerticalOffset(int offset) { labelVerticalOffset_ = offset; }
    int GetLabelVerticalOffset() const { return labelVerticalOffset_; }
    // Between the button's square (its height) and the label.
    void SetLabelGap(int gap) { labelGap_ = gap; }

private:
    void ConnectParamValue();
    void OnImageChanged(const char* property, std::shared_ptr<Image>& image);
    void TakeColor(const char* property, std::optional<uint32_t>& member);
    void TakeFlag(const char* property, bool& member);
    void ApplyOverlay(Image& image, std::optional<uint32_t> overlay, std::optional<uint32_t> hover);
    void PaintSquare(DrawContext& dc);

    WindowRef label_;
    unsigned int buttonNumber_ = 0;
    int labelVerticalOffset_ = 0;
    int labelGap_ = 4;
    bool bound_ = false;
    bool checked_ = false;
    std::shared_ptr<Image> onImage_;
    std::shared_ptr<Image> offImage_;
    bool hovered_ = false;
    std::optional<uint32_t> overlayChecked_;
    std::optional<uint32_t> overlayUnchecked_;
    std::optional<uint32_t> onHoverColor_;
    std::optional<uint32_t> offHoverColor_;
    bool overlaysToLabel_ = false;
    Point bitsOffset_;
    bool autoLabelGeometry_ = true;
    bool autoSize_ = true;
    Signal<> selected_;
    Signal<> checkedRefreshed_;
    Connection paramValue_;
};

}  // namespace UI
