#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace Controller {
class EnumParam;
}

namespace UI {

class Bitmap;
class Button;
class CorvelProperRadioButton;
class PelluxOnOffButton;

// The strip at a module panel's left edge that chooses how the module treats the two channels:
// "Stereo", "Mid/Side" or "Left/Right", the index being the module's processing-mode parameter.
// Each mode has a selection radio button and, for the two-channel modes, companions: power and
// solo buttons per channel, a pair of radio buttons choosing whose controls the panel shows, a
// link button and an icon. Only the selected mode's companions and icon show (the stereo mode
// shows its icon alone). The view makes its children and draws nothing itself; the layout places
// and binds them by name, and the view re-emits what happened on its five signals.
//
// "Selected Mode Controller" names an enum parameter (by key path) that the control buttons of
// both two-channel modes then edit through a stand-in: it keeps the last choice and holds the
// parameter at 0 while the stereo mode is selected. UI thread only.
class ProcessingModeView : public Window {
public:
    enum Mode : unsigned int { kStereo = 0, kMidSide = 1, kLeftRight = 2 };
    static constexpr unsigned int kModeCount = 3;
    static constexpr const char* kModeNames[kModeCount] = {"Stereo", "Mid/Side", "Left/Right"};
    static constexpr const char* kSelectedModeController = "Selected Mode Controller";
    static constexpr const char* kDirtyFlagCommand = "Session.Update Global Dirty Flag";

    // One mode's children, owned by the window tree.
    struct ModeControls {
        CorvelProperRadioButton* selection = nullptr;
        CorvelProperRadioButton* mainControl = nullptr;
        CorvelProperRadioButton* auxControl = nullptr;
        PelluxOnOffButton* mainPower = nullptr;
        PelluxOnOffButton* auxPower = nullptr;
        PelluxOnOffButton* mainSolo = nullptr;
        PelluxOnOffButton* auxSolo = nullptr;
        PelluxOnOffButton* link = nullptr;
        Bitmap* icon = nullptr;
    };

    // [ui-thread] Makes the three modes' children and selects the stereo mode.
    ProcessingModeView(Frame* frame, Window* parent, const String& name);
    ~ProcessingModeView() override;

    // The panel should show the main (Mid or Left) channel's controls.
    Signal<> MainControlsSelected;
    // The panel should show the aux (Side or Right) channel's controls.
    Signal<> AuxControlsSelected;
    // The link button was clicked: its parameter's new value.
    Signal<bool> LinkControlsChanged;
    // A mode became selected: its index.
    Signal<unsigned int> ModeChanged;
    // One of the view's buttons was clicked, or a selection button became checked.
    Signal<Button*> ButtonClicked;

    // [ui-thread] Shows the mode's companions, moves the stand-in to the mode and marks the plug-in
    // state as modified.
    void SelectMode(unsigned int mode);
    // [ui-thread] True while the stereo selection button is checked or none is; else whether the
    // first checked two-channel mode's main control button is checked.
    bool IsMainControlSelected() const;
    // [ui-thread] The first mode whose selection button is checked; 1 when none is.
    unsigned int FirstCheckedMode() const;
    // [ui-thread] Invokes "Session.Update Global Dirty Flag" through the canvas's command manager.
    void UpdateGlobalDirtyFlag();

    const std::vector<ModeControls>& GetModes() const { return modes_; }
    Controller::EnumParam* GetSelectedModeController() const { return selectedModeController_; }
    // The stand-in the control buttons edit; null while no "Selected Mode Controller" resolved.
    Controller::EnumParam* GetControlController() const;

private:
    class ControlController;

    void MakeMode(unsigned int mode);
    void OnSelectionChecked(unsigned int mode);
    void OnSelectedModeControllerChanged();
    // [ui-thread] Unbinds the two-channel modes' control buttons and deletes the stand-in.
    void DropControlController();

    std::vector<ModeControls> modes_;
    Controller::EnumParam* selectedModeController_ = nullptr;
    std::unique_ptr<ControlController> controlController_;
};

}  // namespace UI
