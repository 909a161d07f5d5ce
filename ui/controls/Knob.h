#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "controller/ValueRange.h"
#include "controller/ValueScale.h"
#include "ui/controls/ParamView.h"
#include "ui/core/Window.h"

namespace UI {

class Text;

// The rotary control: a round body with an indicator dot in the left part of the window, a readout
// and a unit text at its top right and a label at its bottom, bound to a float parameter. It keeps an
// integer position on a grid (1 .. 20000 unless a subclass narrows it) and maps it to the value by a
// scale type. Vertical drags, the wheel and the arrow, page, Home and End keys turn it; a double
// click or Alt-click resets it, a Shift-click toggles to the value before the last edit, the readout
// takes typed values and the value copies and pastes through a clipboard format of its own.
//
// The accessibility tree knows it by its type name. UI thread only.
class Knob : public Window, public ParamView<float> {
public:
    static constexpr const char* kClipboardFormatName = "Tavrion_Audio_KnobValue";
    static constexpr const char* kScaleType = "Scale Type";
    static constexpr const char* kLeadingPlus = "Leading Plus In Readout";
    static constexpr const char* kMouseSensitivity = "Mouse Sensitivity";
    static constexpr const char* kWheelSensitivity = "Mouse Wheel Sensitivity";
    static constexpr const char* kShowReadout = "Show Readout";
    static constexpr int kDefaultMinimumPosition = 1;
    static constexpr int kDefaultMaximumPosition = 20000;
    // The travel: 270 degrees clockwise through the top, from lower left to lower right.
    static constexpr float kDefaultStartAngle = 3.9269909f;
    static constexpr float kDefaultEndAngle = -0.78539819f;
    static constexpr uint8_t kDisabledAlpha = 90;
    enum ValueCommand : int { kCopy = 0, kPaste = 1, kEdit = 2 };

    // [ui-thread]
    Knob(Frame* frame, Window* parent, const String& name, const String& labelText = String(""));
    ~Knob() override;

    // Window overrides.
    String GetTypeName() const override { return "Knob"; }
    bool ChangesValueByDragging() const override { return true; }
    // A control: the accessibility tree mirrors it but not its children.
    ControlKind GetControlKind() const override { return ControlKind::kWholeControl; }
    String GetAccessibleName() const override { return WithoutSuffix(GetName(), " Knob"); }
    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnRightUp(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    bool OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;

    // The parameter view's hook: the position and readout follow the value.
    void OnParamValueChanged(float value) override;

    // [ui-thread] The knob's own operations, which the film-strip knobs extend.
    virtual void SetLabelText(const String& text);
    // Applies the position only when it differs from the current one.
    virtual void ChangePosition(int position);
    // The inline entry's rectangle, in knob coordinates.
    virtual Rect GetReadoutEditRect() const;
    // Sets the value of the (clamped) position on the parameter.
    virtual void ApplyPosition(int position);
    // Sets the adjusted value on the parameter.
    virtual void SetValue(float value);
    // Identity here; subclasses may quantise.
    virtual float AdjustValue(float value) { return value; }
    virtual void UpdateReadout();
    // Runs the platform's inline entry (a nested message loop) over the readout.
    virtual void EditValueInline();
    // kCopy, kPaste or kEdit.
    virtual void HandleValueCommand(int command);
    virtual String FormatClipboardValue(float value) const;
    // A whole decimal number; nothing otherwise.
    virtual std::optional<float> ParseValueText(const String& text) const;
    virtual void EmitUndoText();
    virtual bool IsDragging() const { return dragging_; }

    // [ui-thread] Steps from a base position: base + delta rounded half away from zero and clamped;
    // a change applies the position and emits the user step.
    void SetPosition(float delta, int base);
    using Window::SetPosition;
    // [ui-thread] The position of the current value; the readout is formatted again.
    void SyncPositionFromValue();
    // [ui-thread] A text the readout shows instead of the value; empty shows the value again.
    void SetReadoutText(const String& text);
    float GetDefaultValue() const;
    void SetReadoutSpacing(int spacing);

    // The value of a position and the position of a value, by the scale type.
    float PositionToValue(int position) const;
    int ValueToPosition(float value) const;
    // The custom value range when set, else the parameter's.
    value_range<float> GetValueRange() const;

    int GetKnobPosition() const { return position_; }
    int GetMinimumPosition() const { return minimumPosition_; }
    int GetMaximumPosition() const { return maximumPosition_; }
    // [ui-thread] The position is derived again from the value.
    void SetPositionRange(int minimum, int maximum);
    void SetCustomValueRange(std::optional<value_range<float>> range);
    void SetCustomDefault(std::optional<float> value) { customDefault_ = value; }
    void SetRatioParameter(float ratio);
    void SetReadoutDecimals(int decimals) { readoutDecimals_ = decimals; }
    int GetReadoutDecimals() const { return readoutDecimals_; }
    void SetFixedKeyStep(std::optional<float> step) { fixedKeyStep_ = step; }
    void SetDirectPosition(bool direct) { directPosition_ = direct; }
    void SetWheelFactor(float factor) { wheelFactor_ = factor; }
    void SetModifierFactor(float factor) { modifierFactor_ = factor; }
    SliderScaleType GetScaleType() const { return scaleType_; }
    const String& GetReadoutOverride() const { return readoutOverride_; }
    float GetRememberedValue() const { return rememberedValue_; }
    uint32_t GetClipboardFormat() const { return clipboardFormat_; }
    void SetColors(uint32_t indicator, uint32_t ring, uint32_t body);
    // The angle of the indicator at the current position, in radians.
    float GetIndicatorAngle() const;

    Text* GetReadout() const { return readout_; }
    Text* GetLabel() const { return label_; }
    Text* GetUnit() const { return unit_; }
    const String& GetLabelText() const { return labelText_; }

    // The new position whenever the stored position changes.
    Signal<int> positionChanged;
    // The new position after a drag, wheel, arrow or page step that changed it.
    Signal<int> userStep;
    Signal<> resetByAltClick;
    Signal<> rightClicked;
    Signal<> dragStarted;
    Signal<> dragEnded;

protected:
    // The span of the grid for steps: maximum - minimum + 1, or 0 when the range is reversed.
    float PositionSpan() const;
    // The key step before the page multiplier, with Shift and Ctrl applied.
    float KeyStep(uint32_t modifiers) const;
    // The step of a wheel turn (`delta` in wheel units, 120 a notch): a notch is 2.5% of the span
    // times the wheel factor and `sensitivity`; Shift multiplies and Ctrl divides it by the
    // modifier factor.
    float WheelStep(int delta, uint32_t modifiers, float sensitivity) const;
    // The keys both knobs share (Page Up .. Down); false for any other key.
    bool StepByKey(uint32_t key, float step);
    // Starts the key gesture after a handled key.
    void BeginKeyGesture();
    // The readout's text of a value with the readout decimals ("-0" reads "0").
    String FormatValue(float value) const;
    // Sets a typed or pasted value, remembered for the Shift toggle, with the undo text.
    void SetUserValue(float value);
    // The drag's bookkeeping at a press that starts one.
    void BeginDrag(const Point& point);

    int position_ = 0;
    int minimumPosition_ = kDefaultMinimumPosition;
    int maximumPosition_ = kDefaultMaximumPosition;
    float startAngle_ = kDefaultStartAngle;
    float endAngle_ = kDefaultEndAngle;
    float rememberedValue_ = 0.0f;
    float ratioParameter_ = 50.0f;
    std::optional<value_range<float>> customRange_;
    std::optional<float> customDefault_;
    String readoutOverride_{""};
    SliderScaleType scaleType_ = SliderScaleType::Linear;
    Point lastPoint_;
    bool dragging_ = false;
    int positionAtLastMove_ = 0;
    int positionAtPress_ = 0;
    bool keyGesture_ = false;
    int positionAtFirstKey_ = 0;
    float wheelFactor_ = 1.0f;
    float modifierFactor_ = 10.0f;
    std::optional<float> fixedKeyStep_;
    bool leadingPlus_ = false;
    Text* readout_ = nullptr;
    Text* label_ = nullptr;
    Text* unit_ = nullptr;
    String labelText_;
    uint32_t indicatorColor_ = 0xFFFFFFFFu;
    uint32_t ringColor_ = 0xFFFFFFFFu;
    uint32_t bodyColor_ = 0xFF212121u;
    int readoutDecimals_ = 0;
    unsigned int readoutWidth_ = 50;
    std::optional<int> readoutSpacing_;
    uint32_t clipboardFormat_ = 0;
    bool directPosition_ = false;
    float mouseSensitivity_ = 1.0f;
    float wheelSensitivity_ = 1.0f;
};

}  // namespace UI
