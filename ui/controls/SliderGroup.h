#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "controller/Signal.h"
#include "controller/ValueRange.h"
#include "controller/ValueScale.h"
#include "ui/canvas/BasicWindowCreators.h"
#include "ui/controls/ParamView.h"
#include "ui/controls/Slider.h"
#include "ui/core/FocusWalk.h"
#include "ui/core/Window.h"

namespace Controller {
class EnumParam;
class FloatParam;
}  // namespace Controller

namespace Util {
class PropertySerializer;
}

namespace UI {

class Text;

// The property type names of the slider group's enumerations.
inline constexpr const char* kOrientationTypeName = "Orientation";
inline constexpr const char* kScaleTypeTypeName = "Scale Type";

// [ui-thread] Registers "Orientation" and "Scale Type" in the registry when they are missing; the
// first slider group of a canvas does it.
void RegisterSliderGroupTypes(Util::PropertySerializer& registry);
// [ui-thread] "Scale Type" alone, for the knobs; false when it is there already.
bool RegisterScaleTypePropertyType(Util::PropertySerializer& registry);

// A labelled control over one float parameter. Abstract: a derived group names its label text and
// owns the slider.
class SliderGroupBase : public Window, public ParamView<float>, public Quendle::CanFocus {
public:
    // [ui-thread] Null binds a private parameter.
    SliderGroupBase(Frame* frame, Window* parent, const String& name, Controller::FloatParam* param);
    ~SliderGroupBase() override;

    virtual String GetLabelText() const = 0;
    virtual Slider* GetSlider() const = 0;
    // [ui-thread] Sets the bound parameter's value (its range applies).
    virtual void SetValue(float value);

    // Follows every change of the bound parameter's value (the accessibility server listens).
    Signal<>& GetChangeSignal() { return changed_; }

    String GetTypeName() const override { return "SliderGroupBase"; }
    String GetAccessibleLabel() const override { return GetLabelText(); }
    // A control: the accessibility tree mirrors it but not its children.
    ControlKind GetControlKind() const override { return ControlKind::kWholeControl; }
    AccessibleRole GetAccessibleRole() const override { return AccessibleRole::kSlider; }
    // The label, or with an empty label the window name less " Slider" and " SliderGroup".
    String GetAccessibleName() const override;
    // The bound value with one decimal.
    String GetAccessibleValueText() const override;
    // The bound parameter's range limit, with six decimals; empty without a parameter.
    String GetAccessibleRangeText(bool maximum) const override;
    // A number (the whole text) sets the bound value; any other text is refused.
    bool TakeAccessibleValue(const String& text) override;
    std::optional<String> GetAccessibleShortcut() const override { return String("Enter"); }
    std::optional<String> GetAccessibleDefaultAction() const override { return String("Edit"); }
    void ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot) override;
    void OnParamValueChanged(float value) override;

private:
    Signal<> changed_;
};

// The slider group: the mapping between the bound value and the slider's integer position along
// one of the scale curves, every way the user edits the value (drag, fine drag, wheel, keys, typed
// and pasted text, the context menu, reset), its readout text, its properties and its labels. A
// derived group creates the labels and the slider and then calls ConnectSlider.
class SliderGroup : public SliderGroupBase {
public:
    static constexpr const char* kLabelFont = "Label Font";
    static constexpr const char* kUnitLabelFont = "Unit Label Font";
    static constexpr const char* kLabelXOffset = "Label X Offset";
    static constexpr const char* kLabelYOffset = "Label Y Offset";
    static constexpr const char* kReadoutXOffset = "Readout X Offset";
    static constexpr const char* kReadoutYOffset = "Readout Y Offset";
    static constexpr const char* kUnitLabelXOffset = "Unit Label X Offset";
    static constexpr const char* kUnitLabelYOffset = "Unit Label Y Offset";
    static constexpr const char* kOrientation = "Orientation";
    static constexpr const char* kScaleType = "Scale Type";
    static constexpr const char* kInverseRatioPercent = "Inverse Ratio Percent";
    static constexpr const char* kInlineEditPrecision = "Inline Edit Decimal Precision";
    static constexpr const char* kFixedKeyAdjustDelta = "Fixed Key Adjust Delta";
    static constexpr const char* kSnapToInteger = "Snap To Integer";
    static constexpr const char* kReadoutEnumController = "Readout Enum Controller";
    static constexpr const char* kLabelColor = "Label Color";
    static constexpr const char* kUnitLabelColor = "Unit Label Color";
    static constexpr const char* kAutoAdjustDecimals = "Auto-adjust Readout Decimals";
    static constexpr const char* kNumReadoutDecimals = "Num Readout Decimals";
    static constexpr const char* kReadoutScaleAmount = "Readout Scale Amount";
    static constexpr const char* kSliderValueFormat = "Tavrion_Audio_SliderValue";
    // The stored inline edit precision that means "no precision".
    static constexpr unsigned int kNoPrecision = 0xFFFFFFFFu;
    // Readouts of more decimals than this are left as they stand.
    static constexpr unsigned int kMaxReadoutDecimals = 25;

    enum ContextCommand : int { kCopy = 0, kPaste = 1, kEdit = 2 };

    // [ui-thread] The label text goes to the derived group that makes the labels; the orientation
    // is the default of "Orientation".
    SliderGroup(Frame* frame, Window* parent, const String& name, const String& labelText = String(""),
                Orientation orientation = kHorizontal, Controller::FloatParam* param = nullptr);
    ~SliderGroup() override;

    Slider* GetSlider() const override { return slider_; }
    virtual Window* GetLabel() const;
    virtual float PositionToValue(unsigned int position) const;
    virtual int ValueToPosition(float value) const;
    virtual void SetReadoutVisible(bool visible);
    virtual void RememberValue();
    virtual void OnSliderPositionChanged(unsigned int position);
    virtual void StepFromPosition(unsigned int position, int count);
    virtual void OnSliderPositionPicked(unsigned int) {}
    virtual void CommitIfChanged();
    virtual void SetValueFromText(const String& text);
    virtual void RunContextCommand(int command);
    virtual void UpdateLabelVisibility();
    virtual void EmitUndoText();
    virtual void UpdateSliderPosition();
    virtual void UpdateReadoutText();
    virtual void UpdateFillOrigin();
    virtual void OnScaleTypeChanged() {}
    virtual void ResetToDefault();
    virtual void BeginEdit();
    virtual void EndEdit();
    virtual void AdjustByKey(bool up, checked_value<unsigned int> exponent);
    virtual void EndKeyAdjust();
    virtual void FocusSlider();
    virtual value_range<float> GetValueRange() const;
    // [ui-thread] Wires the slider's signals to the group; derived constructors call it once, after
    // they made the slider.
    virtual void ConnectSlider();
    virtual void ApplyValue(float value);
    virtual void ApplyLabelColor();

    // The readout text for a value, or nothing when the readout is to keep its text; the enum
    // names and the overrides' texts come first.
    std::optional<String> MakeReadoutText(float value) const;
    float SnapValue(float value) const;
    SliderScaleType GetScaleType() const;
    float GetInverseRatioPercent() const;
    // [ui-thread] While set, position 0 stands for exactly this value and the readout shows the
    // text for it.
    void SetMinimumOverride(std::optional<float> value, const String& text);
    const std::optional<float>& GetMinimumOverrideValue() const { return minimumOverride_; }
    // [ui-thread] The same at the other end: the slider's last position stands for exactly this
    // value (the end value), and the readout shows the text for it.
    void SetMaximumOverride(std::optional<float> value, const String& text);
    const std::optional<float>& GetMaximumOverrideValue() const { return maximumOverride_; }
    void SetUnitLabelText(const String& text);
    void SetUnitLabelOffset(int x);
    void SetLabelOffset();
    void FollowSliderFixedSize();
    float GetRememberedValue() const { return rememberedValue_; }
    uint32_t GetLabelColor() const { return labelColor_; }
    Text* GetSecondLabel() const { return secondLabel_; }
    Text* GetUnitLabel() const { return unitLabel_; }
    Controller::EnumParam* GetReadoutEnumParam() const { return readoutEnumParam_; }
    std::optional<unsigned int> GetInlineEditPrecision() const { return inlineEditPrecision_; }
    uint32_t GetClipboardFormat() const { return clipboardFormat_; }
    bool IsKeyGestureOpen() const { return keyGestureOpen_; }

    Signal<>& GetAppliedSignal() { return applied_; }
    Signal<>& GetFocusInSignal() { return focusIn_; }
    Signal<>& GetFocusOutSignal() { return focusOut_; }
    Signal<>& GetEditRequestedSignal() { return editRequested_; }
    Signal<>& GetDraggingSignal() { return dragging_; }
    Signal<SliderGroup*>& GetResetSignal() { return reset_; }

    Window* GetFocusProxy() const override { return slider_; }
    String GetTypeName() const override { return "SliderGroup"; }
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    void OnColorChanged() override;
    void OnAlphaChanged(uint8_t inheritedAlpha, int sum) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers) override;
    void OnParamReplaced() override {}
    void OnParamValueChanged(float value) override;

protected:
    bool IsRatioType() const;
    // [ui-thread] The layout of the code-drawn groups: the slider fills the group and places its
    // readout; the label (and the second label below it), and the unit label, sit around the
    // group in the parent's coordinates, by orientation and by the offsets. Needs the slider, the
    // label and the unit label.
    void LayoutSliderAndLabels();
    // [ui-thread] Puts the label text on the label windows, split at its first line feed: the first
    // line on the label, the rest on the second label, which `makeSecond` creates from the rest
    // where it is missing (nothing after the line feed is a null text, not an empty one). A text
    // without a line feed deletes the second label. Needs the label.
    void SplitLabelTextOntoLabels(const std::function<Text*(const String& rest)>& makeSecond);
    // Whether the clipboard holds the group's own format or a text that reads as a number.
    bool ClipboardOffersPaste() const;
    int ReadoutDecimals() const { return readoutDecimals_ < 0 ? 0 : readoutDecimals_; }

    Signal<> applied_;
    Signal<> focusIn_;
    Signal<> focusOut_;
    Signal<> editRequested_;
    Signal<> dragging_;
    Signal<SliderGroup*> reset_;
    Connection sliderConnection_;
    uint32_t clipboardFormat_ = 0;
    uint32_t labelColor_ = 0xFFFFFFFFu;
    float rememberedValue_ = 0.0f;
    int labelOffsetX_ = 0;
    int labelOffsetY_ = 0;
    int unitLabelOffsetX_ = 0;
    int unitLabelOffsetY_ = 0;
    std::optional<float> minimumOverride_;
    String minimumOverrideText_;
    std::optional<float> maximumOverride_;
    String maximumOverrideText_;
    bool autoAdjustDecimals_ = false;
    int readoutDecimals_ = 1;
    int maxAutoDecimals_ = 2;
    std::optional<int> digitsLimit_;
    bool keyGestureOpen_ = false;
    Text* label_ = nullptr;
    Text* secondLabel_ = nullptr;
    Text* unitLabel_ = nullptr;
    Slider* slider_ = nullptr;
    std::optional<float> stepFactor_;
    bool snapToInteger_ = false;
    std::optional<double> snapStep_;
    std::optional<unsigned int> inlineEditPrecision_;
    Controller::EnumParam* readoutEnumParam_ = nullptr;
    float readoutScale_ = 1.0f;
    std::optional<float> fillOrigin_;

private:
    void RegisterProperties(Orientation orientation);
    void OnLabelFontChanged();
    void OnUnitLabelFontChanged();
    void OnReadoutOffsetChanged();
    void OnOrientationChanged();
    void OnReadoutEnumControllerChanged();
    void OnUnitLabelColorChanged();
    void OpenContextMenu(const Point& point);
};

}  // namespace UI
