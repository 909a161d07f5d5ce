#include "ui/controls/ComboButton.h"

#include "ui/controls/MultiText.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

unsigned int ComboButton::SteppedValue(unsigned int value, value_range<unsigned int> range, bool forward)
{
    if (forward)
        return value >= range.maximum ? range.minimum : value + 1;
    if (value == 0)
        return range.maximum;
    return value - 1 < range.minimum ? range.maximum : value - 1;
}

ComboButton::ComboButton(Frame* frame, Window* parent, const String& name)
    : PushButton(frame, parent, name), ParamView<unsigned int>(this)
{
    // Steps report their own undo text, and only when they changed something.
    SetUndoOnRelease(false);
    OnParamValueChanged(GetParam()->GetValue());
    Resize(62, 16);
    SetRightClicksEnabled(true);
    GetClickedSignal().Connect(*this, [this] { StepValue(true); });
    GetRightClickedSignal().Connect(*this, [this] { StepValue(false); });
    GetAltClickedSignal().Connect(*this, [this] { ResetValue(); });
    PushButton::OnPaletteChanged();
}

ComboButton::~ComboButton() = default;

String ComboButton::GetValueName() const
{
    const Controller::EnumParam* const param = GetParam();
    return param->GetValueName(param->GetValue());
}

void ComboButton::StepValue(bool forward)
{
    Controller::EnumParam* const param = GetParam();
    const unsigned int before = param->GetValue();
    param->SetValue(SteppedValue(before, param->GetRange(), forward));
    if (param->GetValue() != before)
        EmitUndoText();
}

void ComboButton::ResetValue()
{
    Controller::EnumParam* const param = GetParam();
    const unsigned int before = param->GetValue();
    param->ResetToDefault();
    if (param->GetValue() != before)
        EmitUndoText();
}

String ComboButton::GetValueText() const
{
    return GetLabel() != nullptr ? GetLabelText() : String("");
}

void ComboButton::OnParamValueChanged(unsigned int value)
{
    SetStringProperty(kCaptionText, GetParam()->GetValueName(value));
}

void ComboButton::Paint(DrawContext& dc)
{
    PushButton::Paint(dc);
    PaintOverlay(dc);
}

}  // namespace UI
