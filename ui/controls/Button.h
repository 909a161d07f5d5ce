#pragma once

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/FocusWalk.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

namespace Controller {
class BoolParam;
}

namespace UI {

class Text;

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
    // Key codes and modifier flags as the platform layer reports them.
    static constexpr uint32_t kKeypadEnterKey = 4096;
    static constexpr uint32_t kReturnKey = 13;
    static constexpr uint32_t kShiftFlag = 0x10;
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
    bool ReservedQuery17() const override { return false; }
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

// A button with a caption: the "Caption Text" property.
class PushButton : public Button {
public:
    static constexpr const char* kCaptionText = "Caption Text";

    // [ui-thread]
    PushButton(Frame* frame, Window* parent, const String& name, const String& caption = String(""));

    String GetCaptionText() const;
    void SetCaptionText(const String& caption) { SetStringProperty(kCaptionText, caption); }
    String GetTypeName() const override { return "PushButton"; }
};

// A box that a click checks or clears. It shows the bound bool parameter when it has one, else a
// value of its own.
class CheckBox : public Button {
public:
    // [ui-thread]
    CheckBox(Frame* frame, Window* parent, const String& name);

    // [ui-thread] The parameter must outlive the binding; null goes back to the box's own value.
    void BindParam(Controller::BoolParam* param) { param_ = param; }
    bool IsChecked() const;
    // [ui-thread] Sets the value when it differs and then emits the changed signal.
    void SetChecked(bool checked);
    Signal<bool>& GetChangedSignal() { return changed_; }
    String GetTypeName() const override { return "CheckBox"; }

private:
    void Toggle();

    Signal<bool> changed_;
    Controller::BoolParam* param_ = nullptr;
    bool checked_ = false;
};

// A button of a group of which one is chosen; its caption is a text child.
class RadioButton : public Button {
public:
    // [ui-thread]
    RadioButton(Frame* frame, Window* parent, const String& name, const String& caption);

    Text* GetCaptionText() const { return caption_; }
    String GetTypeName() const override { return "RadioButton"; }

private:
    Text* caption_;
};

}  // namespace UI
