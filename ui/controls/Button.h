#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/ParamView.h"
#include "ui/controls/PulseOverlayTimer.h"
#include "ui/core/FocusWalk.h"
#include "ui/core/Geometry.h"
#include "ui/core/KeyCodes.h"
#include "ui/core/Window.h"
#include "ui/core/WindowRef.h"

namespace Controller {
class BoolParam;
}

namespace UI {

class DrawContext;
class Text;
struct DIBits;

// The base of every clickable control. Its mode says how presses and releases act: a click on the
// release inside (the default), a sticky press, a click on the press, or a toggle of the pressed
// flag on the press or on the release. A click takes keyboard focus, Alt at a press reports an
// Alt-click instead, and keypad Enter (Return when "Execute on Enter/Return Keypress" is set)
// activates the focused button. Every click posts the "CommandID" command before any other slot of
// the clicked signal runs. It draws nothing itself: subclasses paint from the state kept here.
class Button : public Window, public Quendle::CanFocus {
public:
    enum Mode : int {
        MODE_DEFAULT = 0,
        MODE_STICKY = 1,
        MODE_EMITONMOUSEPRESS = 2,
        MODE_TOGGLEONMOUSEPRESS = 3,
        MODE_TOGGLEONMOUSERELEASE = 4,
    };

    static constexpr const char* kCommandID = "CommandID";
    static constexpr const char* kExecuteOnEnter = "Execute on Enter/Return Keypress";
    static constexpr const char* kUnpressOffButton = "Unpress automatically when mouse moves off button";
    // Key codes as the platform layer reports them.
    static constexpr uint32_t kKeypadEnterKey = UI::kKeypadEnterKey;
    static constexpr uint32_t kReturnKey = UI::kReturnKey;
    static constexpr uint8_t kDisabledAlpha = 135;

    // [ui-thread]
    Button(Frame* frame, Window* parent, const String& name, Mode mode = MODE_DEFAULT);
    ~Button() override;

    // [ui-thread] A left press and release at the centre through the button's own handlers; the
    // release's answer.
    virtual bool Click();
    // [ui-thread] Nothing here; captioned buttons store it.
    virtual void SetCaption(const String&) {}
    // The enabled-look alpha while disabled.
    virtual uint8_t GetDisabledAlpha() const { return kDisabledAlpha; }
    // [ui-thread] After the pressed state changed.
    virtual void OnPressedChanged() {}
    // An empty hit rectangle makes the whole window count.
    virtual bool HitTest(const Point& point) const;
    // [ui-thread] The first slot of the clicked signal.
    virtual void ExecuteCommand();

    Mode GetMode() const { return mode_; }
    void SetMode(Mode mode) { mode_ = mode; }
    bool IsPressed() const { return pressed_; }
    // [ui-thread] Repaints and tells OnPressedChanged when it changes.
    void SetPressed(bool pressed);
    bool IsKeyPressed() const { return keyPressed_; }
    // [ui-thread] Repaints when it changes.
    void SetKeyPressed(bool keyPressed);
    bool IsRightPressed() const { return rightPressed_; }
    const Rect& GetHitRect() const { return hitRect_; }
    void SetHitRect(const Rect& rect) { hitRect_ = rect; }
    bool GetRightClicksEnabled() const { return rightClicks_; }
    void SetRightClicksEnabled(bool enabled) { rightClicks_ = enabled; }
    bool GetFocusOnClick() const { return focusOnClick_; }
    void SetFocusOnClick(bool focus) { focusOnClick_ = focus; }
    bool GetPressAndReleaseSignals() const { return pressReleaseSignals_; }
    void SetPressAndReleaseSignals(bool emit) { pressReleaseSignals_ = emit; }
    bool GetReturnExecutes() const { return returnExecutes_; }
    bool GetDoubleClickAsPress() const { return doubleClickAsPress_; }
    void SetDoubleClickAsPress(bool asPress) { doubleClickAsPress_ = asPress; }
    bool HoldsCapture() const;

    // [ui-thread] The signals; clicked posts the command before any slot connected here runs.
    Signal<>& GetClickedSignal() { return clicked_; }
    Signal<>& GetDoubleClickedSignal() { return doubleClicked_; }
    Signal<>& GetRightClickedSignal() { return rightClicked_; }
    Signal<>& GetAltClickedSignal() { return altClicked_; }
    Signal<>& GetPressedSignal() { return pressedSignal_; }
    Signal<>& GetReleasedSignal() { return releasedSignal_; }
    Signal<>& GetFocusInSignal() { return focusIn_; }
    Signal<>& GetFocusOutSignal() { return focusOut_; }

    String GetTypeName() const override { return "Button"; }
    // A control: the accessibility tree mirrors it but not its children.
    ControlKind GetControlKind() const override { return ControlKind::kControl; }
    AccessibleRole GetAccessibleRole() const override { return AccessibleRole::kPushButton; }
    String GetAccessibleName() const override { return WithoutSuffix(GetName(), " Button"); }
    // A toggling button (MODE_STICKY or MODE_TOGGLEONMOUSEPRESS) reports pressed while its flag
    // says it is.
    uint32_t GetAccessibleStateFlags() const override;
    std::optional<String> GetAccessibleDefaultAction() const override { return String("Press"); }
    // Clicks the button (Click).
    bool DoAccessibleDefaultAction() override;
    // The hit rectangle when it has a valid one.
    Rect GetAccessibleRect() const override;
    void OnEnabledChanged(bool enabled) override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnRightUp(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;

    // [ui-thread] A label window that is the button's sibling is shown and hidden with it; no
    // label: nothing.
    static void ShowLabelWithButton(Window* label, bool shown);

private:
    void TakeCapture();
    void ReleaseCapture();
    void TakeFocusOnClick();
    bool UnpressesOffButton() const;

    // Created in this order, released last first.
    Signal<> clicked_;
    Signal<> doubleClicked_;
    Signal<> rightClicked_;
    Signal<> altClicked_;
    Signal<> pressedSignal_;
    Signal<> releasedSignal_;
    Signal<> focusIn_;
    Signal<> focusOut_;
    bool pressed_ = false;
    bool keyPressed_ = false;
    bool rightPressed_ = false;
    Mode mode_;
    Rect hitRect_{0, -1, 0, -1};
    bool rightClicks_ = false;
    bool focusOnClick_ = true;
    bool pressReleaseSignals_ = false;
    bool returnExecutes_ = false;
    bool doubleClickAsPress_ = false;
};

// The captioned rectangular button: a filled rectangle with a one-pixel border, a centred caption
// (drawn as text, or blitted from a bitmap rendered once when "Enable Pre-rendered Caption Text" is
// set) and an optional multi-line label above it, a sibling window that the button places, shows
// and deletes with itself. Every release of a press emits the undo text.
class PushButton : public Button {
public:
    static constexpr const char* kCaptionText = "Caption Text";
    static constexpr const char* kLabelText = "Label Text";
    static constexpr const char* kCaptionOffset = "Caption Offset";
    static constexpr const char* kLabelOffset = "Label Offset";
    static constexpr const char* kPreRenderedCaption = "Enable Pre-rendered Caption Text";
    static constexpr const char* kFillColor = "Fill Color";
    static constexpr const char* kCaptionColor = "Caption Color";
    static constexpr const char* kLabelColor = "Label Color";
    static constexpr const char* kBorderColor = "Border Color";
    // The label's "Alpha" while the button is disabled.
    static constexpr uint8_t kDisabledLabelAlpha = 150;

    // [ui-thread] 100 x 20; a label window only for a non-empty label.
    PushButton(Frame* frame, Window* parent, const String& name, std::optional<String> caption = std::nullopt,
               std::optional<String> label = std::nullopt, std::optional<uint32_t> borderColor = std::nullopt,
               std::optional<uint32_t> fillColor = std::nullopt);
    // [ui-thread] Deletes the label window.
    ~PushButton() override;

    String GetCaptionText() const;
    String GetLabelText() const;
    std::optional<Point> GetCaptionOffset() const { return GetTypedProperty<Point>(kCaptionOffset); }
    std::optional<Point> GetLabelOffset() const { return GetTypedProperty<Point>(kLabelOffset); }
    bool IsPreRenderedCaptionEnabled() const { return GetBoolProperty(kPreRenderedCaption).value_or(false); }
    // [ui-thread] The caption's width in its font at the host's display scale.
    uint32_t GetCaptionWidth() const;
    // [ui-thread] Builds the pre-rendered caption when it is enabled and missing.
    void RenderCaption();
    // [ui-thread] "prefix: value units" on the undo-text signal, when "UndoPrefix" is not empty.
    void EmitUndoText();
    // Null while there is no label window.
    MultiText* GetLabel() const;
    const std::shared_ptr<DIBits>& GetPreRenderedCaption() const { return preRenderedCaption_; }
    // Whether a subclass that draws the caption itself cuts one wider than the button to fit.
    bool ShortensCaption() const { return shortensCaption_; }
    void SetShortensCaption(bool shortens)
    {
        shortensCaption_ = shortens;
        InvalidateWhole();
    }

    void SetCaption(const String& caption) override { SetStringProperty(kCaptionText, caption); }
    String GetTypeName() const override { return "PushButton"; }
    ControlKind GetControlKind() const override { return ControlKind::kWholeControl; }
    String GetAccessibleName() const override;
    // The caption text.
    String GetAccessibleValueText() const override { return GetCaptionText(); }
    std::optional<String> GetAccessibleShortcut() const override { return String("Enter"); }
    void Paint(DrawContext& dc) override;
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override { LayoutLabel(); }
    void OnPaletteChanged() override;
    void OnDisplayScaleChanged() override;

    virtual void OnFillColorChanged();
    virtual void OnCaptionColorChanged();
    virtual void OnLabelColorChanged();
    virtual void OnBorderColorChanged();
    virtual void DrawCaption(DrawContext& dc);
    virtual void DrawStateImage(DrawContext& dc);
    virtual uint8_t GetPaintAlpha() const { return GetEffectiveAlpha(); }
    virtual uint32_t GetCaptionColor() const { return captionColor_; }
    virtual uint32_t GetFillColor() const { return fillColor_; }
    virtual uint32_t GetBorderColor() const { return borderColor_; }
    virtual uint32_t GetLabelColor() const { return labelColor_; }
    // The value part of the undo text; empty for a plain push button.
    virtual String GetUndoValueText() const { return String(""); }

protected:
    void LayoutLabel();
    void DropPreRenderedCaption() { preRenderedCaption_.reset(); }
    // The label's justification; a subclass sets it before the label is made.
    void SetLabelJustification(Justification justification) { labelJustification_ = justification; }
    // Off for a subclass that emits the undo text itself, only when a click changed something.
    void SetUndoOnRelease(bool emit) { undoOnRelease_ = emit; }
    unsigned int GetCaptionFontId() const { return captionFontId_; }

private:
    struct StateImage {
        std::shared_ptr<DIBits> bits;
        Point offset;
    };

    void OnPropertyChanged(const String& name);
    void UpdateLabel();
    MultiText* MakeLabel(const String& text);
    bool TakeColor(const char* name, uint32_t& member);

    uint32_t captionColor_ = 0xFFFFFFFFu;
    uint32_t labelColor_ = 0xFFFFFFFFu;
    uint32_t borderColor_;
    uint32_t fillColor_;
    std::shared_ptr<DIBits> preRenderedCaption_;
    StateImage normalImage_;
    StateImage pressedImage_;
    unsigned int captionFontId_ = 0;
    WindowRef label_;
    Justification labelJustification_ = Justification::Left;
    bool shortensCaption_ = false;
    bool undoOnRelease_ = true;
};

// A square box bound to a bool parameter, with a multi-line label beside it (a sibling window the
// box places, shows and deletes with itself). A click on the box, a press on the label or an
// activating key flips the parameter; Alt-click resets it to its default. While checked the label
// can show a colour of its own, blinking with a pulse overlay timer when one is attached.
class CheckBox : public Button, public ParamView<bool>, public PulseOverlayTimerClient {
public:
    static constexpr const char* kLabel = "Label";
    static constexpr uint8_t kDisabledBoxAlpha = 68;

    // [ui-thread] Without a controller the box works on a private parameter; with noReset an
    // Alt-click only takes focus.
    CheckBox(Frame* frame, Window* parent, const String& name, const String& label = String(""),
             Controller::BoolParam* controller = nullptr, bool noReset = false);
    // [ui-thread] Leaves the pulse timer, deletes the label window.
    ~CheckBox() override;

    bool IsChecked() const { return GetParam()->GetValue(); }
    // [ui-thread] Sets the parameter when it differs and then emits checked-changed.
    void SetChecked(bool checked);
    // [ui-thread] A change made by the user: flips the value, emits toggled and the undo text.
    void Toggle();
    // [ui-thread] The parameter's default; toggled and the undo text only when that changed it.
    void ResetToDefault();
    void EmitUndoText();
    void UpdateLabelColor();
    void UpdatePulse();

    // [ui-thread] The timer that makes the checked label blink; null detaches it.
    void SetPulseOverlayTimer(PulseOverlayTimer* timer);
    PulseOverlayTimer* GetPulseOverlayTimer() const { return pulseTimer_; }
    // [ui-thread] The label colour while checked; none keeps the box's "Color".
    void SetCheckedColor(std::optional<uint32_t> color);
    std::optional<uint32_t> GetCheckedColor() const { return checkedColor_; }
    void SetLabelColorFollowsState(bool follows) { labelColorFollowsState_ = follows; }
    bool GetLabelColorFollowsState() const { return labelColorFollowsState_; }
    // Kept for the subclasses that fill the box only while checked; the plain box ignores it.
    void SetFillWhenChecked(bool fill) { fillWhenChecked_ = fill; }
    bool GetFillWhenChecked() const { return fillWhenChecked_; }
    bool IsPulsing() const { return pulsing_; }
    void SetLabelOffset(const Point& offset);
    const Point& GetLabelOffset() const { return labelOffset_; }
    void SetLabelGap(int gap);
    MultiText* GetLabel() const;

    Signal<>& GetToggledSignal() { return toggled_; }
    Signal<>& GetCheckedChangedSignal() { return checkedChanged_; }

    String GetTypeName() const override { return "CheckBox"; }
    AccessibleRole GetAccessibleRole() const override { return AccessibleRole::kCheckButton; }
    // Checked while the bound value is true; a check box is never reported pressed.
    uint32_t GetAccessibleStateFlags() const override { return IsChecked() ? AccessibleState::kChecked : 0u; }
    // "1" when checked, else "0".
    String GetAccessibleValueText() const override { return String(IsChecked() ? "1" : "0"); }
    // Exactly "true" or "false", ASCII case aside; any other text is refused.
    bool TakeAccessibleValue(const String& text) override;
    std::optional<String> GetAccessibleShortcut() const override { return String("Enter"); }
    void Paint(DrawContext& dc) override;
    Rect GetFocusRect() const override;
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    void OnColorChanged() override { UpdateLabelColor(); }
    void OnAlphaChanged(uint8_t inheritedAlpha, int sum) override;
    void OnDisplayScaleChanged() override { AutoSize(); }
    void OnParamValueChanged(bool value) override;
    void OnPulse(int state, uint8_t alpha) override { OnPulseTick(state != 0, alpha); }
    void OnPulseTimerDestroyed(PulseOverlayTimer* timer) override;

    virtual void OnLabelChanged();
    virtual void OnToggled();
    // After every pulse or label-colour update; nothing here.
    virtual void OnPulseStateChanged() {}
    // [ui-thread] Box and label as one clickable window: the height, the gap and the label's width.
    virtual void AutoSize();

protected:
    // [ui-thread] The box's own mouse-down on its label.
    void OnLabelClicked();
    void OnPulseTick(bool active, uint8_t alpha);

private:
    void AddProperties(const String& label, bool noReset);

    Signal<> toggled_;
    Signal<> checkedChanged_;
    WindowRef label_;
    bool labelColorFollowsState_ = true;
    std::optional<uint32_t> checkedColor_;
    std::optional<uint32_t> pulseColor_;
    PulseOverlayTimer* pulseTimer_ = nullptr;
    bool pulsing_ = false;
    bool pulsePhase_ = false;
    Point labelOffset_;
    int labelGap_ = 4;
    bool fillWhenChecked_ = false;
};

// The code-drawn check box of the basic control set: a private parameter, Alt-click reset, no
// reaction to keys and no focus rectangle.
class SimpleCheckBox : public CheckBox {
public:
    // [ui-thread]
    SimpleCheckBox(Frame* frame, Window* parent, const String& name, const String& label = String(""));

    void Paint(DrawContext& dc) override;
    Rect GetFocusRect() const override { return Rect(0, -1, 0, -1); }
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
};

}  // namespace UI

// The radio button lives in a file of its own; users of the button family find it here as before.
#include "ui/controls/RadioButton.h"  // IWYU pragma: export
