/*
 * Shows the controls of one processing mode at a time and keeps an enum parameter, found by key
 * path, in step with the mode and the main or aux choice. The constructor calls MakeMode in mode
 * order, so modes_ is indexed by mode number. Checking a selection button runs OnSelectionChecked,
 * which switches controls through SelectMode before it tells listeners. Once the key path
 * resolves, a ControlController stands between the target and the buttons. The buttons hold a
 * plain pointer to it, so DropControlController unbinds them before destroying it.
 */
#include "views/modules/ProcessingModeView.h"

#include <optional>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Bitmap.h"
#include "ui/core/CommandManager.h"
#include "ui/proper/CorvelProperRadioButton.h"
#include "ui/styled/PelluxControls.h"

namespace UI {

// An enum parameter without storage of its own in front of another one, the target: what is set
// is kept as the choice and reaches the target only while a two-channel mode is selected; in the
// stereo mode the target is held at 0, and the choice comes back with the next two-channel mode.
// It reads, names and ranges its values as the target does.
class ProcessingModeView::ControlController : public Controller::EnumParam {
public:
    // [ui-thread] Takes the target's default and range, follows its changes, and puts the target
    // where the mode wants it.
    ControlController(Controller::EnumParam* target, unsigned int mode, unsigned int storedChoice)
        : Controller::EnumParam(nullptr), target_(target), mode_(mode), storedChoice_(storedChoice)
    {
        // Default and range are copied once, here; the connection below relays only value changes.
        SetDefault(target_->GetDefault());
        SetRange(target_->GetRange());
        target_->GetSignal().Connect(*this, [this](unsigned int&) {
            // The signal passes its value by reference, so the relay needs a named variable to
            // emit.
            unsigned int value = GetValue();
            GetSignal().Emit(value);
        });
        // A target at 1 taken over in stereo mode is set to 0, while 1 stays behind as the stored
        // choice.
        target_->SetValue(TargetValue());
    }

    // [ui-thread]
    void SetMode(unsigned int mode)
    {
        // The same mode again writes nothing to the target.
        if (mode == mode_)
            return;
        mode_ = mode;
        target_->SetValue(TargetValue());
    }
    unsigned int GetMode() const { return mode_; }
    unsigned int GetStoredChoice() const { return storedChoice_; }

    String GetValueName(unsigned int value) const override { return target_->GetValueName(value); }

protected:
    void StoreValue(unsigned int value) override
    {
        // The choice is kept in every mode. Setting 1 in stereo leaves the target at 0, and a
        // later SetMode to a two-channel mode writes the 1.
        storedChoice_ = value;
        target_->SetValue(TargetValue());
    }
    // Reads the target and not the stored choice, so in stereo the value is 0 even if the choice
    // is 1.
    unsigned int ReadValue() const override { return target_->GetValue(); }

private:
    unsigned int TargetValue() const { return mode_ != kStereo ? storedChoice_ : 0u; }

    // Not owned. The view drops this object when the target announces its destruction.
    Controller::EnumParam* target_;
    unsigned int mode_;
    unsigned int storedChoice_;
};

ProcessingModeView::ProcessingModeView(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    if (Signal<>* changed = GetAddedPropertySignal(AddStringProperty(kSelectedModeController, "KeyPath", String(""))))
        changed->Connect(*this, [this] { OnSelectedModeControllerChanged(); });
    modes_.reserve(kModeCount);
    for (unsigned int mode = 0; mode < kModeCount; ++mode)
        MakeMode(mode);
    // Hides the companion buttons of every mode and shows only the stereo icon. It does not check
    // the stereo selection button.
    SelectMode(kStereo);
}

ProcessingModeView::~ProcessingModeView()
{
    // The control buttons let go of the stand-in before it goes, rather than hearing of it.
    if (controlController_ != nullptr)
        DropControlController();
}

Controller::EnumParam* ProcessingModeView::GetControlController() const
{
    return controlController_.get();
}

// Makes the controls of one mode and wires their signals. The result is appended, so the calls
// must come in order from mode 0 for the index to match.
void ProcessingModeView::MakeMode(unsigned int mode)
{
    Frame* const frame = GetFrame();
    const String modeName(kModeNames[mode]);
    const auto named = [&modeName](const char* pattern) { return String(pattern).Arg(modeName); };
    const auto onOff = [this, frame, &named](const char* pattern) {
        return new PelluxOnOffButton(frame, this, named(pattern), nullptr, PelluxOnOffButton::kNoIcon, true);
    };

    ModeControls c;
    c.selection =
        new CorvelProperRadioButton(frame, this, named("%1 Mode Selection"), String(), nullptr, 0, std::nullopt);
    c.mainPower = onOff("%1 Main Power Button");
    c.mainPower->SetInverted();
    c.auxPower = onOff("%1 Aux Power Button");
    c.auxPower->SetInverted();
    c.mainSolo = onOff("%1 Main Solo Button");
    c.auxSolo = onOff("%1 Aux Solo Button");
    c.mainControl =
        new CorvelProperRadioButton(frame, this, named("%1 Main Control Button"), String(""), nullptr, 0, std::nullopt);
    // If the button is already bound, its number goes to the parameter first, so that the
    // parameter agrees with the checked state set next.
    if (c.mainControl->IsBound())
        c.mainControl->GetParam()->SetValue(c.mainControl->GetButtonNumber());
    c.mainControl->SetChecked(true);
    c.auxControl =
        new CorvelProperRadioButton(frame, this, named("%1 Aux Control Button"), String(""), nullptr, 1, std::nullopt);
    if (!c.auxControl->IsBound())
        c.auxControl->SetChecked(false);
    c.link = onOff("%1 Link Controls Button");
    c.icon = new Bitmap(frame, this, named("%1 Icon"), 0u);

    CorvelProperRadioButton* const selection = c.selection;
    // The handler captures the mode number, since c is local to this call. It looks up
    // modes_[mode], which exists only after the push_back at the end.
    selection->GetCheckedRefreshedSignal().Connect(*this, [this, mode] { OnSelectionChecked(mode); });
    for (PelluxOnOffButton* power : {c.mainPower, c.auxPower})
        power->GetClickedSignal().Connect(*this, [this, power] { ButtonClicked.Emit(power); });
    // At most one channel is soloed: each solo button clears the other's parameter.
    const auto soloClears = [this](PelluxOnOffButton* clicked, PelluxOnOffButton* other) {
        clicked->GetClickedSignal().Connect(*this, [this, clicked, other] {
            // The other solo is cleared before ButtonClicked goes out, so listeners find it
            // already off. Switching a solo off leaves both off.
            other->GetParam()->SetValue(false);
            ButtonClicked.Emit(clicked);
        });
    };
    soloClears(c.mainSolo, c.auxSolo);
    soloClears(c.auxSolo, c.mainSolo);
    // shows is captured by reference, which holds because it refers to a signal that is a member
    // of this view.
    const auto controlShows = [this](CorvelProperRadioButton* button, Signal<>& shows) {
        button->GetClickedSignal().Connect(*this, [this, button, &shows] {
            shows.Emit();
            UpdateGlobalDirtyFlag();
            ButtonClicked.Emit(button);
        });
    };
    controlShows(c.mainControl, MainControlsSelected);
    controlShows(c.auxControl, AuxControlsSelected);
    PelluxOnOffButton* const link = c.link;
    link->GetClickedSignal().Connect(*this, [this, link] {
        LinkControlsChanged.Emit(link->GetParam()->GetValue());
        ButtonClicked.Emit(link);
        UpdateGlobalDirtyFlag();
    });
    modes_.push_back(c);
}

void ProcessingModeView::OnSelectionChecked(unsigned int mode)
{
    CorvelProperRadioButton* const selection = modes_[mode].selection;
    // The signal also comes when a button loses its check; only the newly checked one may switch
    // the mode.
    if (!selection->IsChecked())
        return;
    // Runs before the signals, so listeners find the visible controls and the target already
    // matching the new mode.
    SelectMode(mode);
    ModeChanged.Emit(mode);
    ButtonClicked.Emit(selection);
    if (IsMainControlSelected())
        MainControlsSelected.Emit();
    else
        AuxControlsSelected.Emit();
}

void ProcessingModeView::SelectMode(unsigned int mode)
{
    for (unsigned int j = 0; j < modes_.size(); ++j) {
        const ModeControls& c = modes_[j];
        // Stereo has no second channel to control, so its companions stay hidden and only its icon
        // shows.
        const bool shown = j == mode && mode != kStereo;
        for (Window* companion :
             {static_cast<Window*>(c.mainPower), static_cast<Window*>(c.auxPower), static_cast<Window*>(c.mainSolo),
              static_cast<Window*>(c.auxSolo), static_cast<Window*>(c.mainControl), static_cast<Window*>(c.auxControl),
              static_cast<Window*>(c.link)})
            companion->SetVisible(shown);
        c.icon->SetVisible(j == mode);
    }
    if (controlController_ != nullptr)
        controlController_->SetMode(mode);
    UpdateGlobalDirtyFlag();
}

// Stereo counts as main whatever its own control buttons say, and so does having no mode checked.
// Otherwise the first checked mode's main button decides.
bool ProcessingModeView::IsMainControlSelected() const
{
    if (modes_[kStereo].selection->IsChecked())
        return true;
    for (unsigned int mode = kMidSide; mode < modes_.size(); ++mode) {
        if (modes_[mode].selection->IsChecked())
            return modes_[mode].mainControl->IsChecked();
    }
    return true;
}

unsigned int ProcessingModeView::FirstCheckedMode() const
{
    for (unsigned int mode = 0; mode < modes_.size(); ++mode) {
        if (modes_[mode].selection->IsChecked())
            return mode;
    }
    return kMidSide;
}

void ProcessingModeView::UpdateGlobalDirtyFlag()
{
    if (Canvas* const canvas = GetCanvas())
        canvas->GetCommandManager().InvokeCommand(String(kDirtyFlagCommand));
}

void ProcessingModeView::OnSelectedModeControllerChanged()
{
    const std::optional<String> path = GetStringProperty(kSelectedModeController);
    if (!path || path->IsEmpty())
        return;
    // The frame is tested first because the key lookup dereferences what the frame supplies.
    selectedModeController_ =
        GetFrame() != nullptr ? Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(*GetFrameKeys(), *path)
                              : nullptr;
    DropControlController();
    if (selectedModeController_ == nullptr)
        return;
    // The target's value is read as the choice before the constructor can set the target to 0 for
    // stereo.
    controlController_ = std::make_unique<ControlController>(selectedModeController_, FirstCheckedMode(),
                                                             selectedModeController_->GetValue());
    for (unsigned int mode = kMidSide; mode < modes_.size(); ++mode) {
        modes_[mode].mainControl->BindParam(controlController_.get());
        modes_[mode].auxControl->BindParam(controlController_.get());
    }
    // A target that goes before the view takes the stand-in with it; the buttons work on unbound.
    selectedModeController_->GetDestroyedSignal().Connect(*this, [this, gone = selectedModeController_] {
        if (selectedModeController_ != gone)
            return;
        selectedModeController_ = nullptr;
        DropControlController();
    });
}

void ProcessingModeView::DropControlController()
{
    for (unsigned int mode = kMidSide; mode < modes_.size(); ++mode) {
        modes_[mode].mainControl->BindParam(nullptr);
        modes_[mode].auxControl->BindParam(nullptr);
    }
    controlController_.reset();
}

}  // namespace UI
