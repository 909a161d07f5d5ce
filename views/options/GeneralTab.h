#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "views/options/OptionTabBase.h"

namespace Context {
class PelluxContextBase;
}

class Trackable;

namespace Controller {
class BoolParamConfigFile;
class CommonOptionsController;
}  // namespace Controller

namespace DSP {
class Element;
}

namespace Util {
class ConfigFile;
}

namespace UI {

class OptionsPlugin;
class PelluxCheckBox;
class PelluxComboBox;
class PelluxPushButton;
class PelluxSliderGroup;
class PresetWindowBase;
class Text;

namespace Dialog {

class Base;
class BufferSize;
class DelayCompensation;
class HostSyncViewer;

namespace OptionTab {

// What the options dialog hands the General page: its plug-in and preset window (either may be
// absent), where the analytics opt-in is kept, the context, the product's name, and the main
// window's opacity operation with the window that tracks it.
struct GeneralTabConfig {
    OptionsPlugin* plugin = nullptr;
    PresetWindowBase* presetWindow = nullptr;
    // Used only while the flag is set.
    String analyticsKey;
    bool analyticsKeyGiven = false;
    Context::PelluxContextBase* context = nullptr;
    String productName;
    // Takes a percent; reached only with a plug-in.
    std::function<void(float)> setOpacity;
    // Ends the opacity connection when it goes; the page itself when null.
    const Trackable* opacityTracker = nullptr;
};

// The options dialog's first page: tool tips, window opacity, the bypass dimming, history depth and
// keyboard support bound live to the global element; the three host dialogs' buttons; the update
// buttons that follow the update check; the analytics opt-in kept in the user's registry; the
// preset-folder controls. A click opens only an address it showed a button for, and starts the
// companion program only while it is installed. UI thread only.
class General : public Base {
public:
    static constexpr const char* kTabName = "General";
    static constexpr int kHelpTopic = 3;
    static constexpr const char* kLayoutKey = "Layout_GeneralOptionTab";
    static constexpr const char* kDefaultAnalyticsKey = "SOFTWARE\\Tavrion\\Pellux9\\Analytics";
    static constexpr const char* kAnalyticsValue = "EnableAnalytics";
    static constexpr const char* kEnableTooltips = "Global Enable Tooltips";
    static constexpr const char* kOpacity = "Global Opacity";
    static constexpr const char* kShowPanelInactiveOverlay = "Global Show Panel Inactive Overlay";
    static constexpr const char* kEnableLowLatencyBuffers = "Global Enable Low Latency Buffers";
    static constexpr const char* kHistoryDepth = "Global History Depth";
    static constexpr const char* kKeyboardSupport = "Global Keyboard Support";
    // The help topics of the three host dialogs, whatever topic a dialog sends.
    static constexpr unsigned int kDelayCompensationHelp = 4;
    static constexpr unsigned int kBufferSizeHelp = 5;
    static constexpr unsigned int kHostSyncHelp = 6;
    static constexpr const char* kPresetFolderLabel = "Preset Folder Label";
    static constexpr const char* kPresetFolderDivider = "Preset Folder Divider";
    static constexpr int32_t kPresetFolderTextWidth = 200;

    // Places in the push-button list; 6 and 7 stay empty.
    enum ButtonPlace : size_t {
        kDelayCompensationButton = 0,
        kBufferSizeButton = 1,
        kHostSyncButton = 2,
        kDownloadButton = 3,
        kCheckUpdatesButton = 4,
        kGetUpdatesButton = 5,
        kChangePresetFolderButton = 8,
    };
    enum CheckBoxPlace : size_t { kTooltipsBox = 0, kOverlayBox = 1, kLowLatencyBox = 2, kAnalyticsBox = 3 };

    // [ui-thread] The element is the DSP set's "Global"; it, the plug-in, the preset window and the
    // context outlive the page. Without an options controller in the context the page stays empty.
    General(Frame* frame, Window* dialog, DSP::Element* global, const GeneralTabConfig& config);
    ~General() override;

    void OnPaletteChanged() override;
    void AppendFocusControls(std::vector<Window*>& windows) override;
    // The six global parameters, looked up afresh, then the analytics opt-in.
    std::vector<BoundParam> GetBoundParams() override;

    // [ui-thread] Shows a hidden host dialog (on top, with its focus chain) or closes a shown one
    // as its Close button does; nothing for a null one.
    void ToggleHostDialog(Dialog::Base* dialog);
    // [ui-thread] Tells the host of the new low-latency choice.
    void OnLowLatencyChanged(bool on);
    // [ui-thread] Shows the one update button that fits the companion program's presence and the
    // update check's answer.
    void RefreshUpdateControls();
    // [ui-thread] "Check Now" and "Update Now": the download page without the program, the upgrade
    // page when only an upgrade is offered, else the program on its update page.
    void OnUpdateButtonClicked();
    void OnDownloadButtonClicked();
    // [ui-thread] Passes the opt-in to the running instance by command.
    void OnAnalyticsChanged(bool on);
    void UpdatePresetFolderText();
    void OnChangePresetFolderClicked();
    // [ui-thread] Hides the direct child of that name, if there is one.
    void HideLayoutChild(const String& name);

    // [any-thread] Whether the text is an http or https address with something after the scheme.
    static bool IsWebAddress(const String& text);

    DelayCompensation* GetDelayCompensationDialog() const { return delayCompensation_; }
    BufferSize* GetBufferSizeDialog() const { return bufferSize_; }
    HostSyncViewer* GetHostSyncDialog() const { return hostSync_; }
    Controller::BoolParamConfigFile* GetAnalyticsOptIn() const { return analyticsOptIn_.get(); }
    const std::shared_ptr<Controller::CommonOptionsController>& GetOptionsController() const { return options_; }
    PelluxCheckBox* GetCheckBox(CheckBoxPlace place) const;
    PelluxPushButton* GetButton(ButtonPlace place) const;
    PelluxSliderGroup* GetOpacitySlider() const;
    Text* GetHostTitle() const { return hostTitle_; }
    Text* GetUpdateHeading() const { return updateHeading_; }
    Text* GetPresetFolderText() const { return presetFolderText_; }

    Signal<> delayCompensationClosed;
    Signal<> bufferSizeClosed;
    Signal<> hostSyncClosed;
    // The options dialog closes itself on it.
    Signal<> closeRequest;

private:
    void BuildHostDialogs();
    void BuildPresetFolderControls();
    template <class D>
    D* MakeHostDialog(PelluxPushButton* button, unsigned int helpTopic, Signal<>& forwarded);

    OptionsPlugin* plugin_ = nullptr;
    DSP::Element* global_ = nullptr;
    PresetWindowBase* presetWindow_ = nullptr;
    // Owned by the frame: made without a parent.
    DelayCompensation* delayCompensation_ = nullptr;
    BufferSize* bufferSize_ = nullptr;
    HostSyncViewer* hostSync_ = nullptr;
    Text* hostTitle_ = nullptr;
    Text* updateHeading_ = nullptr;
    Text* presetFolderText_ = nullptr;
    std::shared_ptr<Util::ConfigFile> analyticsStore_;
    std::unique_ptr<Controller::BoolParamConfigFile> analyticsOptIn_;
    std::shared_ptr<Controller::CommonOptionsController> options_;
};

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
