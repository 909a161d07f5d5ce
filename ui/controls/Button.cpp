#include "ui/controls/Button.h"

#include "controller/ParamTypes.h"
#include "ui/controls/Text.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

Button::Button(Frame* frame, Window* parent, const String& name, Mode mode) : Window(frame, parent, name), mode_(mode)
{
    Native::AnnounceControl(this);
}

bool Button::Hits(const Point& point) const
{
    return (hitRect_.IsEmpty() ? GetClientRect() : hitRect_).Contains(point);
}

void Button::Click()
{
    const Point centre(GetWidth() / 2, GetHeight() / 2);
    OnLeftDown(centre, 0);
    OnLeftUp(centre, 0);
}

bool Button::OnLeftDown(const Point& point, uint32_t)
{
    if (!IsEnabled() || !Hits(point))
        return false;
    armed_ = true;
    if (mode_ == MODE_EMITONMOUSEPRESS) {
        OnClicked();
    } else if (mode_ == MODE_TOGGLEONMOUSEPRESS) {
        pressed_ = !pressed_;
        OnClicked();
    }
    return true;
}

bool Button::OnLeftUp(const Point& point, uint32_t)
{
    if (!armed_)
        return false;
    armed_ = false;
    if (!Hits(point))
        return true;
    switch (mode_) {
    case MODE_DEFAULT:
        OnClicked();
        break;
    case MODE_STICKY:
        pressed_ = true;
        OnClicked();
        break;
    case MODE_TOGGLEONMOUSERELEASE:
        pressed_ = !pressed_;
        OnClicked();
        break;
    case MODE_EMITONMOUSEPRESS:
    case MODE_TOGGLEONMOUSEPRESS:
        break;
    }
    return true;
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

void CheckBox::OnClicked()
{
    SetChecked(!IsChecked());
    Button::OnClicked();
}

RadioButton::RadioButton(Frame* frame, Window* parent, const String& name, const String& caption)
    : Button(frame, parent, name), caption_(new Text(frame, this, "Caption Text", caption))
{
}

}  // namespace UI
