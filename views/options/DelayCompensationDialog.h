#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "views/options/HostDialogFrame.h"

namespace UI {

class CheckBox;
class Text;

namespace Dialog {

// Switches the plug-in's delay compensation, shows the total system delay and freezes the latency
// reported to the host, or releases it. The base builds the controls through the factories the
// dialog class gives. UI thread only.
class DelayCompensationBase : public HostDialogFrame {
public:
    static constexpr const char* kName = "DelayCompensation";
    static constexpr const char* kCaption = "Delay Compensation";
    static constexpr unsigned kHelpTopic = 4;
    static constexpr const char* kLayout = "Layout_DelayCompensationDialog";
    static constexpr const char* kEnableCheckBox = "Delay Compensation Enable CheckBox";
    static constexpr const char* kLabelText = "System Delay Label Text";
    static constexpr const char* kReadoutText = "System Delay Readout Text";
    static constexpr const char* kFreezeButton = "Freeze Button";
    static constexpr const char* kUnfreezeButton = "Unfreeze Button";
    // The label's and the readout's alpha while compensation is off.
    static constexpr uint8_t kDimmedAlpha = kDimmedTextAlpha;

    DelayCompensationBase(Frame* frame, OptionsPlugin* plugin);
    ~DelayCompensationBase() override;

    virtual CheckBox* CreateCheckBox(Frame* frame, Window* parent, const String& name, const String& caption) = 0;
    virtual PushButton* CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption) = 0;

    void GetFocusChain(std::vector<Window*>& chain) override;
    void Refresh() override { UpdateReadout(); }

    // [ui-thread] The check box's value became the plug-in's flag, when it differs from it.
    void OnEnableChanged();
    // [ui-thread] Freezes at the latency reported from the UI thread, or releases.
    void OnFreeze();
    void OnUnfreeze();
    void UpdateControls();
    void UpdateFreezeButtons();
    // [ui-thread] Rewrites the readout only when the delay changed.
    void UpdateReadout();

    CheckBox* GetEnableCheckBox() const { return enable_; }
    Text* GetLabel() const { return label_; }
    Text* GetReadout() const { return readout_; }
    PushButton* GetFreezeButton() const { return freeze_; }
    PushButton* GetUnfreezeButton() const { return unfreeze_; }
    PushButton* GetCloseButton() const { return close_; }
    PushButton* GetHelpButton() const { return help_; }

protected:
    // [ui-thread] The base's build; the dialog class runs it once its factories exist.
    void Build();

private:
    CheckBox* enable_ = nullptr;
    Text* label_ = nullptr;
    Text* readout_ = nullptr;
    PushButton* freeze_ = nullptr;
    PushButton* unfreeze_ = nullptr;
    PushButton* close_ = nullptr;
    PushButton* help_ = nullptr;
    uint32_t shownDelay_ = 0;
    bool shownDelayValid_ = false;
};

// The product's delay compensation dialog: product-styled controls, its tool tips and colours.
class DelayCompensation : public DelayCompensationBase {
public:
    static constexpr const char* kEnableToolTip =
        "Compensates for the offset caused by latency during both playback "
        "and mix down (not compatible with all hosts)";
    static constexpr const char* kFreezeToolTip =
        "Select before reinstantiating Airstop so host correctly calculates latency";
    static constexpr const char* kUnfreezeToolTip =
        "Select after reinstantiating Airstop so host correctly calculates latency";

    // [ui-thread] Hidden, at the layout's place and size.
    DelayCompensation(Frame* frame, OptionsPlugin* plugin);

    void OnPaletteChanged() override;
    CheckBox* CreateCheckBox(Frame* frame, Window* parent, const String& name, const String& caption) override;
    PushButton* CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption) override;
};

}  // namespace Dialog
}  // namespace UI
