#pragma once

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

namespace Controller {
class BoolParam;
}

namespace UI {

class Text;

// A clickable control. Its mode says when a press counts: on the release inside it (the default),
// on the press, or as a toggle of its pressed flag on either edge; a sticky button stays pressed
// after its first click. The hit rectangle, when valid, is the clickable area instead of the whole
// button (in the button's own coordinates).
class Button : public Window {
public:
    enum Mode : int {
        MODE_DEFAULT = 0,
        MODE_STICKY = 1,
        MODE_EMITONMOUSEPRESS = 2,
        MODE_TOGGLEONMOUSEPRESS = 3,
        MODE_TOGGLEONMOUSERELEASE = 4,
    };

    // [ui-thread]
    Button(Frame* frame, Window* parent, const String& name, Mode mode = MODE_DEFAULT);

    Mode GetMode() const { return mode_; }
    void SetMode(Mode mode) { mode_ = mode; }
    bool IsPressed() const { return pressed_; }
    void SetPressed(bool pressed) { pressed_ = pressed; }
    const Rect& GetHitRect() const { return hitRect_; }
    // An empty rectangle (right < left or bottom < top) makes the whole button count.
    void SetHitRect(const Rect& rect) { hitRect_ = rect; }
    // [ui-thread] The clicked signal, after the pressed flag took its new state.
    Signal<>& GetClickedSignal() { return clicked_; }

    // [ui-thread] A left press and release at the centre, without modifier keys, through the
    // button's own mouse handlers.
    virtual void Click();

    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    String GetTypeName() const override { return "Button"; }
    // A control: the accessibility tree mirrors it but not its children.
    bool ReservedQuery17() const override { return false; }

protected:
    // [ui-thread] A click that counted; the base emits the clicked signal.
    virtual void OnClicked() { clicked_.Emit(); }

private:
    bool Hits(const Point& point) const;

    Signal<> clicked_;
    Mode mode_;
    bool pressed_ = false;
    bool armed_ = false;
    Rect hitRect_{0, -1, 0, -1};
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

protected:
    void OnClicked() override;

private:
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
