#include "views/options/DelayCompensationDialog.h"

#include <algorithm>

#include "ui/controls/Button.h"
#include "ui/controls/Text.h"
#include "views/options/OptionsPlugin.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxPushButton.h"

namespace UI {
namespace Dialog {

namespace {

constexpr uint8_t kFullAlpha = 255;

void SetEnabledIfChanged(Window* window, bool enabled)
{
    if (window->IsEnabled() != enabled)
        window->SetEnabled(enabled);
}

}  // namespace

DelayCompensationBase::DelayCompensationBase(Frame* frame, OptionsPlugin* plugin)
    : HostDialogFrame(frame, kName, kCaption, plugin, kHelpTopic)
{
}

DelayCompensationBase::~DelayCompensationBase() = default;

void DelayCompensationBase::Build()
{
    Frame* const frame = GetFrame();
    enable_ = CreateCheckBox(frame, this, kEnableCheckBox, "Enable delay compensation");
    enable_->GetCheckedChangedSignal().Connect(*this, [this] { OnEnableChanged(); });
    label_ = new Text(frame, this, kLabelText, "Total system delay:");
    readout_ = new Text(frame, this, kReadoutText, "");
    freeze_ = CreatePushButton(frame, this, kFreezeButton, "Freeze");
    freeze_->GetClickedSignal().Connect(*this, [this] { OnFreeze(); });
    unfreeze_ = CreatePushButton(frame, this, kUnfreezeButton, "Unfreeze");
    unfreeze_->GetClickedSignal().Connect(*this, [this] { OnUnfreeze(); });
    close_ = CreatePushButton(frame, this, kCloseButton, "Close");
    help_ = CreatePushButton(frame, this, kHelpButton, "?");
    ConnectFrameButtons(close_, help_);
    enable_->SetChecked(GetPlugin()->IsDelayCompensationEnabled());
    UpdateControls();
    SetLayoutKey(kLayout);
    LoadLayout(kLayout);
    AfterLayoutBuilt();
}

void DelayCompensationBase::GetFocusChain(std::vector<Window*>& chain)
{
    for (Window* window : {static_cast<Window*>(enable_), static_cast<Window*>(freeze_),
                           static_cast<Window*>(unfreeze_), static_cast<Window*>(close_), static_cast<Window*>(help_)})
        chain.push_back(window);
}

void DelayCompensationBase::OnEnableChanged()
{
    const bool enabled = enable_->IsChecked();
    // The plug-in's switch acts on every call: an unchanged flag would be written and reported again.
    if (enabled != GetPlugin()->IsDelayCompensationEnabled())
        GetPlugin()->SetDelayCompensationEnabled(enabled);
    UpdateControls();
}

void DelayCompensationBase::OnFreeze()
{
    GetPlugin()->SetFrozenDelay({static_cast<int32_t>(GetPlugin()->GetReportedLatency()), true});
    UpdateFreezeButtons();
}

void DelayCompensationBase::OnUnfreeze()
{
    GetPlugin()->SetFrozenDelay({0, false});
    UpdateFreezeButtons();
}

void DelayCompensationBase::UpdateFreezeButtons()
{
    const bool frozen = GetPlugin()->GetFrozenDelay().frozen;
    SetEnabledIfChanged(freeze_, !frozen);
    SetEnabledIfChanged(unfreeze_, frozen);
}

void DelayCompensationBase::UpdateControls()
{
    if (enable_->IsChecked()) {
        label_->SetAlpha(kFullAlpha);
        readout_->SetAlpha(kFullAlpha);
        UpdateFreezeButtons();
        return;
    }
    label_->SetAlpha(kDimmedAlpha);
    readout_->SetAlpha(kDimmedAlpha);
    SetEnabledIfChanged(freeze_, false);
    SetEnabledIfChanged(unfreeze_, false);
}

void DelayCompensationBase::UpdateReadout()
{
    const OptionsPlugin::FrozenDelay frozen = GetPlugin()->GetFrozenDelay();
    const uint32_t delay =
        frozen.frozen ? static_cast<uint32_t>(std::max(0, frozen.samples)) : GetPlugin()->GetTotalSystemDelay();
    if (shownDelayValid_ && delay == shownDelay_)
        return;
    shownDelay_ = delay;
    shownDelayValid_ = true;
    // Single precision, as the readout has always computed it.
    const float milliseconds = static_cast<float>(delay) * 1000.0f / GetPlugin()->GetSampleRate();
    readout_->SetText(String("%1 samples (%2 ms)").Arg(String::Number(delay)).Arg(String::Number(milliseconds, 1)));
}

DelayCompensation::DelayCompensation(Frame* frame, OptionsPlugin* plugin) : DelayCompensationBase(frame, plugin)
{
    Build();
    ConnectCloseHandler();
    GetEnableCheckBox()->SetStringProperty("ToolTip", kEnableToolTip);
    GetFreezeButton()->SetStringProperty("ToolTip", kFreezeToolTip);
    GetUnfreezeButton()->SetStringProperty("ToolTip", kUnfreezeToolTip);
    SetSize(GetWidth(), GetHeight());
    OnPaletteChanged();
}

void DelayCompensation::OnPaletteChanged()
{
    const uint32_t text = ApplyHostDialogColors({GetLabel(), GetReadout()});
    // Over the layout's grey, which the background made unreadable.
    GetEnableCheckBox()->SetUIntProperty(CorvelProperCheckBox::kLabelColor, text);
}

CheckBox* DelayCompensation::CreateCheckBox(Frame* frame, Window* parent, const String& name, const String& caption)
{
    return new PelluxCheckBox(frame, parent, name, caption, nullptr, PelluxCheckBoxOptions{}, 0);
}

PushButton* DelayCompensation::CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption)
{
    return new PelluxPushButton(frame, parent, name, caption, PelluxPushButton::kNone);
}

}  // namespace Dialog
}  // namespace UI
