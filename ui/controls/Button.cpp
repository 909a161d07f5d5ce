#include "ui/controls/Button.h"

#include "controller/ParamTypes.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowRef.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

Button::Button(Frame* frame, Window* parent, const String& name, Mode mode) : Window(frame, parent, name), mode_(mode)
{
    // Connected before anything else can connect, so that the command goes out first.
    clicked_.Connect(this, &Button::ExecuteCommand);
    AddStringProperty(kCommandID, "CommandID", String(""));
    AddBoolProperty(kExecuteOnEnter, "Bool", returnExecutes_);
    GetPropertyChangedSignal(kExecuteOnEnter).Connect(*this, [this] {
        if (const std::optional<bool> value = GetBoolProperty(kExecuteOnEnter))
            returnExecutes_ = *value;
    });
    AddBoolProperty(kUnpressOffButton, "Bool", true);
    Native::AnnounceControl(this);
}

Button::~Button() = default;

bool Button::HitTest(const Point& point) const
{
    return (hitRect_.IsEmpty() ? GetClientRect() : hitRect_).Contains(point);
}

bool Button::HoldsCapture() const
{
    return GetFrame() != nullptr && GetFrame()->GetCaptureWindow() == this;
}

bool Button::UnpressesOffButton() const
{
    return GetBoolProperty(kUnpressOffButton).value_or(false);
}

void Button::TakeCapture()
{
    if (Frame* const frame = GetFrame())
        frame->SetMouseCapture(this);
}

void Button::ReleaseCapture()
{
    if (Frame* const frame = GetFrame())
        frame->ReleaseMouseCapture(this);
}

void Button::TakeFocusOnClick()
{
    if (focusOnClick_ && IsVisible() && IsEnabled() && GetFrame() != nullptr)
        GetFrame()->SetFocusWindow(this);
}

void Button::SetPressed(bool pressed)
{
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    OnPressedChanged();
    InvalidateWhole();
}

void Button::SetKeyPressed(bool keyPressed)
{
    if (keyPressed == keyPressed_)
        return;
    keyPressed_ = keyPressed;
    InvalidateWhole();
}

bool Button::Click()
{
    const Point centre(GetWidth() / 2, GetHeight() / 2);
    OnLeftDown(centre, 0);
    return OnLeftUp(centre, 0);
}

void Button::ExecuteCommand()
{
    const String command = GetStringProperty(kCommandID).value_or(String());
    if (!command.IsEmpty())
        PostCommand(command, this);
}

bool Button::OnLeftDown(const Point& point, uint32_t)
{
    if (HoldsCapture())
        return true;
    if (!HitTest(point))
        return false;
    const WindowRef self(this);
    TakeFocusOnClick();
    if (!self)
        return true;
    if (Native::IsAltDown()) {
        altClicked_.Emit();
        return true;
    }
    switch (mode_) {
    case MODE_STICKY:
        if (pressed_)
            return true;
        [[fallthrough]];
    case MODE_DEFAULT:
        TakeCapture();
        SetPressed(true);
        break;
    case MODE_TOGGLEONMOUSEPRESS:
        SetPressed(!pressed_);
        InvalidateWhole();
        clicked_.Emit();
        return true;
    case MODE_EMITONMOUSEPRESS:
        clicked_.Emit();
        return true;
    case MODE_TOGGLEONMOUSERELEASE:
        TakeCapture();
        break;
    default:
        return false;
    }
    if (pressReleaseSignals_)
        pressedSignal_.Emit();
    if (self)
        InvalidateWhole();
    return true;
}

bool Button::OnLeftUp(const Point& point, uint32_t)
{
    if (!HoldsCapture())
        return false;
    ReleaseCapture();
    rightPressed_ = false;
    const WindowRef self(this);
    if (pressReleaseSignals_)
        releasedSignal_.Emit();
    if (!self)
        return true;
    switch (mode_) {
    case MODE_DEFAULT:
        SetPressed(false);
        break;
    case MODE_TOGGLEONMOUSERELEASE:
        SetPressed(!pressed_);
        break;
    case MODE_STICKY:
    case MODE_EMITONMOUSEPRESS:
        break;
    default:
        return false;
    }
    InvalidateWhole();
    if (HitTest(point))
        clicked_.Emit();
    return true;
}

bool Button::OnLeftDoubleClick(const Point& point, uint32_t modifiers)
{
    if (!doubleClickAsPress_)
        return OnLeftDown(point, modifiers);
    if (HoldsCapture())
        return true;
    if (!HitTest(point))
        return false;
    const WindowRef self(this);
    TakeFocusOnClick();
    if (!self)
        return true;
    TakeCapture();
    SetPressed(true);
    doubleClicked_.Emit();
    if (self)
        InvalidateWhole();
    return true;
}

bool Button::OnRightDown(const Point& point, uint32_t)
{
    if (HoldsCapture())
        return true;
    if (!rightClicks_ || !HitTest(point))
        return false;
    TakeCapture();
    rightPressed_ = true;
    const WindowRef self(this);
    TakeFocusOnClick();
    if (self)
        InvalidateWhole();
    return true;
}

bool Button::OnRightUp(const Point& point, uint32_t)
{
    if (!rightClicks_ || !HoldsCapture())
        return false;
    ReleaseCapture();
    rightPressed_ = false;
    InvalidateWhole();
    SetPressed(false);
    if (HitTest(point))
        rightClicked_.Emit();
    return true;
}

bool Button::OnMouseMove(const Point& point, uint32_t)
{
    if (!HoldsCapture() || (mode_ != MODE_DEFAULT && mode_ != MODE_STICKY && mode_ != MODE_TOGGLEONMOUSERELEASE))
        return false;
    if (UnpressesOffButton())
        SetPressed(HitTest(point));
    return true;
}

bool Button::OnKeyDown(uint32_t key, uint32_t modifiers, bool)
{
    if (key != kKeypadEnterKey && !(returnExecutes_ && key == kReturnKey))
        return false;
    const bool shift = (modifiers & kShiftFlag) != 0;
    const WindowRef self(this);
    switch (mode_) {
    case MODE_DEFAULT:
        SetKeyPressed(true);
        shift ? rightClicked_.Emit() : clicked_.Emit();
        break;
    case MODE_STICKY:
        if (!pressed_) {
            SetPressed(true);
            SetKeyPressed(true);
            clicked_.Emit();
        }
        break;
    case MODE_EMITONMOUSEPRESS:
        SetKeyPressed(true);
        shift ? rightClicked_.Emit() : clicked_.Emit();
        break;
    case MODE_TOGGLEONMOUSEPRESS:
    case MODE_TOGGLEONMOUSERELEASE: {
        const bool toggled = !pressed_;
        SetPressed(toggled);
        SetKeyPressed(toggled);
        clicked_.Emit();
        break;
    }
    default:
        return false;
    }
    if (self)
        InvalidateWhole();
    return true;
}

bool Button::OnKeyUp(uint32_t, uint32_t)
{
    SetKeyPressed(false);
    InvalidateWhole();
    return true;
}

void Button::OnFocusIn()
{
    focusIn_.Emit();
}

void Button::OnFocusOut()
{
    focusOut_.Emit();
    SetKeyPressed(false);
}

void Button::OnEnabledChanged(bool enabled)
{
    if (!enabled)
        SetKeyPressed(false);
    const uint8_t target = enabled ? 255 : GetDisabledAlpha();
    // The enabled look dims the button and everything under it through the alpha chain.
    SetSubtreeAlpha(target);
}

PushButton::PushButton(Frame* frame, Window* parent, const String& name, const String& caption)
    : Button(frame, parent, name)
{
    AddStringProperty(kCaptionText, "String", caption);
}

String PushButton::GetCaptionText() const
{
    return GetStringProperty(kCaptionText).value_or(String());
}

CheckBox::CheckBox(Frame* frame, Window* parent, const String& name) : Button(frame, parent, name)
{
    GetClickedSignal().Connect(this, &CheckBox::Toggle);
}

bool CheckBox::IsChecked() const
{
    return param_ != nullptr ? param_->GetValue() : checked_;
}

void CheckBox::SetChecked(bool checked)
{
    if (checked == IsChecked())
        return;
    if (param_ != nullptr)
        param_->SetValue(checked);
    else
        checked_ = checked;
    Invalidate();
    changed_.Emit(checked);
}

void CheckBox::Toggle()
{
    SetChecked(!IsChecked());
}

RadioButton::RadioButton(Frame* frame, Window* parent, const String& name, const String& caption)
    : Button(frame, parent, name), caption_(new Text(frame, this, "Caption Text", caption))
{
}

}  // namespace UI
