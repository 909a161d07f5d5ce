#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "controller/ParamTypes.h"
#include "controller/Signal.h"
#include "controller/ValueRange.h"
#include "ui/controls/ParamView.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

namespace UI {

class DrawContext;
class Font;
struct DIBits;

// Where a scrub text puts its text within its width; the property type "Text Justification".
enum class TextJustification : int { Left = 0, Center = 1, Right = 2 };

// A numeric readout that is itself the control: dragged sideways or up and down, turned by the
// wheel, stepped by keys, typed into through the inline entry, copied and pasted through the
// frame's shared menu. It shows the bound float parameter's value as text. Styled readouts of the
// product derive from it and set the public settings after construction. UI thread only.
class ScrubText : public Window, public ParamView<float> {
public:
    static constexpr const char* kClipboardFormatName = "Tavrion_Audio_ScrubTextValue";
    static constexpr const char* kJustificationTypeName = "Text Justification";
    static constexpr const char* kWheelDeltaMultiplier = "Wheel Delta Multiplier";
    static constexpr const char* kInlineEditDecimalPrecision = "Inline Edit Decimal Precision";
    static constexpr const char* kDecimalPrecision = "Decimal Precision";
    static constexpr const char* kRatioControl = "Ratio Control";
    static constexpr const char* kRatioSuffix = "Ratio Suffix";
    static constexpr const char* kReadoutYOffset = "Readout Y Offset";
    static constexpr const char* kTextJustification = "Text Justification";
    static constexpr const char* kKeyboardDelta = "Keyboard delta";
    static constexpr const char* kShowLeadingZeros = "Show Leading Zeros";
    // The inline-edit precision that asks for String::Number's own default.
    static constexpr unsigned int kDefaultNumberPrecision = 0xFFFFFFFFu;
    // The menu's actions.
    static constexpr int kCopy = 0;
    static constexpr int kPaste = 1;

    // [ui-thread] 30 x 14 pixels; null binds the view's own parameter (or a key path later).
    ScrubText(Frame* frame, Window* parent, const String& name, Controller::FloatParam* param = nullptr);
    ~ScrubText() override;

    // The user changed the value: drag, wheel, key, typed text, paste, reset, Shift swap.
    Signal<> ValueChanged;
    // A left press of any kind, or a wheel turn.
    Signal<> Touched;
    // The captured left button was released.
    Signal<> Released;
    // A plain left press begins a drag.
    Signal<> DragStarted;
    // A wheel turn changed the value.
    Signal<> WheelChanged;
    // A key release closed a keyboard change.
    Signal<> KeyEditEnded;
    Signal<> FocusGained;

    // Settings for owners and styled subclasses.
    bool takesFocus = true;
    bool wheelEnabled = true;
    // Used while "Keyboard delta" is unset.
    float keyboardStepMultiplier = 1.0f;
    bool logarithmic = false;
    bool logarithmicDrag = false;
    // Decimals by magnitude: 2 up to 1, 1 below 100, else none.
    bool magnitudeDecimals = false;
    // The value axis of logarithmic scrubbing; unset while the maximum is below the minimum.
    value_range<float> displayRange{1.0f, 0.0f};
    // The most places adaptive decimals may add.
    int maxAdaptiveDecimals = 2;
    // Fixes the focus rectangle's width (and keeps the indicator where it is on text changes).
    checked_value<int> fixedTextWidth;
    bool dottedUnderline = false;
    bool hideTextWhenDisabled = false;
    // Draw from one cached image of the text.
    bool preRender = false;
    int fontId = 0;
    // With n digits, values below 10^(n-1) keep enough decimals to show n significant digits.
    int digits = 0;
    // Kept for subclasses that scale what they show.
    float subclassScale = 1.0f;

    // [ui-thread] Writes the shown text from the value (see the readout rules in the .cpp).
    virtual void UpdateText();
    // [ui-thread] Opens the inline entry over the text and applies what was accepted.
    virtual void EditInline();
    // [ui-thread] The end and start of a drag; the pointer shows the hand.
    virtual void OnScrubEnd();
    virtual void OnScrubBegin();
    virtual float CombineDragDelta(float dx, float dy) { return dx + dy; }
    // [ui-thread] Moves the value by delta within the range; false when it stayed.
    virtual bool ApplyDelta(float delta);
    // [ui-thread] Reads a typed value ("2.5k", "440hz" and plain numbers) and sets it.
    virtual void ApplyText(const String& text);
    // [ui-thread] The parameter's default, the value before it kept for a Shift swap.
    virtual void ResetToDefault();

    // [ui-thread] Sets "Decimal Precision".
    void SetDecimalPrecision(int decimals);
    // "Decimal Precision" when set, else by the size of the range.
    int GetDecimalPrecision() const;
    // [ui-thread] Renders the shown text into the cached image (dropped when nothing to render).
    void RenderText();
    // [ui-thread] Emits "UndoPrefix: value units" when the window has an undo prefix.
    void SetUndoText();
    // The inline entry's initial text.
    String GetEditText() const;
    // [ui-thread] Sets the value through the parameter and reports the change.
    void PasteValue(float value);
    // [ui-thread] Copy (kCopy) or Paste (kPaste), as the context menu offers them.
    void OnMenuAction(int action);
    // The change of value that moves a on a logarithmic display axis from v, within the range.
    static float LogScaleDelta(float a, float v, value_range<float> range, value_range<float> display);
    // "0.25" reads ".25", "-0.5" "-.5" and "0" nothing.
    static String StripLeadingZero(const String& text);

    const String& GetShownText() const { return shownText_; }
    float GetDragSensitivity() const { return dragSensitivity_; }
    TextJustification GetJustification() const { return justification_; }
    bool IsRatio() const { return ratio_; }
    std::optional<float> GetBaseline() const { return baseline_; }
    bool IsKeyboardChangeOpen() const { return keyboardChangeOpen_; }
    std::optional<unsigned int> GetInlineEditPrecision() const { return inlineEditPrecision_; }
    uint32_t GetClipboardFormat() const { return clipboardFormat_; }
    const std::shared_ptr<DIBits>& GetPreRenderedImage() const { return image_; }

    void Paint(DrawContext& dc) override;
    Rect GetFocusRect() const override;
    void OnEnabledChanged(bool enabled) override;
    void OnFocusIn() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    bool OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;

    void OnParamReplaced() override;
    void OnParamValueChanged(float value) override;

protected:
    // For styled readouts that write or place the text themselves.
    void SetShownText(String text)
    {
        shownText_ = std::move(text);
        DropImage();
        InvalidateWhole();
    }
    void SetJustification(TextJustification justification) { justification_ = justification; }

private:
    void RegisterProperties();
    bool HoldsCapture() const;
    Font* TextFont() const;
    int32_t MeasureShownText() const;
    // Sets the parameter (through its setter) and emits ValueChanged.
    void SetValueFromUser(float value);
    // The Shift swap: back to the baseline, which becomes the value before it.
    void SwapWithBaseline(bool touch, bool undo);
    float StepFor(float step, uint32_t modifiers) const;
    std::optional<float> ClipboardValue() const;
    void DropImage() { image_.reset(); }

    std::optional<float> baseline_;
    String shownText_;
    TextJustification justification_ = TextJustification::Left;
    bool ratio_ = false;
    bool keyboardChangeOpen_ = false;
    std::optional<Point> pressPoint_;
    std::optional<Point> lastPoint_;
    float dragSensitivity_ = 0.1f;
    uint32_t clipboardFormat_ = 0;
    std::shared_ptr<DIBits> image_;
    std::optional<unsigned int> inlineEditPrecision_;
};

}  // namespace UI
