#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "QxBase/Util/Value.h"
#include "controller/ContextBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/SerializedParamsHolder.h"
#include "controller/Trackable.h"

#include "context/PelluxKVCHolder.h"
#include "options/CommonOptionsController.h"

namespace Controller {
class BypassAutoGainController;
class HistoryStateController;
}  // namespace Controller

namespace Help {
class HelpManager;
}

namespace UI {
class Canvas;
}

namespace Context {

// The product family's per-instance context: the instance-wide parameters that belong to no DSP
// element, the key-value-coding root map through which the editor reaches the instance, and the
// context's part of the plug-in state ("Context State").
//
// Two parameter groups are saved: the "Global UI" group (the editor size, the frequency scale,
// the selected signal-chain module; filled by Initialize) and the private "Params" group (the
// visible panels; filled at construction). Their dictionaries map each parameter's name to its
// value, an enumeration as UInt and a float as Float.
//
// Used on the host's UI thread; takes no lock.
class PelluxContextBase : public ContextBase, public Trackable {
public:
    struct Range {
        float defaultValue;
        float minimum;
        float maximum;
    };

    // What the factory decides for the instance.
    struct Settings {
        // 1 marks the reduced edition.
        int64_t edition = 0;
        // Engaged: the instance takes part in inter-instance work under this name.
        std::optional<String> instanceName;
        // Handed to the help manager; empty leaves its own default.
        std::optional<String> helpLocation;
        // The product's context kind; kind 1 has no inter-instance client and no name field.
        int32_t kind = 0;
        // Editor size in pixels.
        Range height{550.0f, 550.0f, 1080.0f};
        Range width{1130.0f, 1130.0f, 1920.0f};
        // The maker's update service as the product names it; the settings store may override it.
        Controller::CommonOptionsController::UpdateService updateService;
    };

    // Names of the groups' parameters, as layouts bind them below the "Global UI" root.
    static constexpr const char* kGlobalUIKey = "Global UI";
    static constexpr const char* kParamsKey = "Params";
    static constexpr const char* kDspKey = "dsp";
    static constexpr const char* kMeterKey = "meter";
    static constexpr const char* kControllerKey = "controller";
    static constexpr const char* kCurrentPanel = "Currently Visible Panel";
    static constexpr const char* kPreviousPanel = "Previous Visible Panel";
    static constexpr const char* kFreqScaleType = "FreqScaleType";
    static constexpr const char* kPluginHeight = "PluginHeight";
    static constexpr const char* kPluginWidth = "PluginWidth";
    static constexpr const char* kSelectedModule = "Selected Signal Chain Module";
    static constexpr const char* kPluginName = "Plugin Name";
    // Ext-log: the frequency scale until the user picks another.
    static constexpr unsigned int kDefaultFreqScale = 2;

    // [ui-thread] A context given a key-value holder from outside leaves the roots to that holder.
    PelluxContextBase(std::shared_ptr<UI::CanvasUICodeToken> token, std::shared_ptr<Controller::PelluxKVCHolder> holder,
                      Settings settings);
    ~PelluxContextBase() override;

    // [ui-thread] Once, when the instance starts (host selector 5), with the instance's DSP set and
    // its settings store, both of which outlive the context: the options controller (and its
    // update check), the bypass and auto-gain controller, the root map with the "Global UI" group,
    // and the history once a delegate is set. A second call does nothing.
    void Initialize(Controller::KeyValueCoding* dspRoot, Util::ConfigFile* configFile) override;
    // [ui-thread] Stores the editor's canvas (null once the editor is gone). The roots are handed
    // over by RegisterKeyValueRoots.
    void SetCanvas(UI::Canvas* canvas) override;

    // [ui-thread] "Global UI" and "Params" from the current values.
    Util::Dictionary GetState() override;
    // [ui-thread] The same layout from the parameters' defaults.
    Util::Dictionary GetDefaultState() override;
    // [ui-thread] Each group present as a dictionary is loaded; a missing group, a missing entry
    // or an entry of another kind leaves the parameter as it is.
    void SetState(Util::Dictionary state) override;
    // [ui-thread] The host's default state: only the "Params" group is applied, never the editor
    // size or the other "Global UI" values, which are the user's rather than the session's.
    void SetDefaultState(Util::Dictionary state) override;

    // [ui-thread] Hands the root map's entries to the canvas ("dsp" only when RegistersDspRoot
    // says so): only for a context that owns its key-value coding, with a canvas, a root map and
    // the roots not registered yet.
    void RegisterKeyValueRoots() override;
    // [ui-thread] Takes them back; nothing unless they are registered. The editor takes them back
    // before it lets the canvas go.
    void UnregisterKeyValueRoots() override;
    // [ui-thread] The editor's shorthand: SetCanvas, then RegisterKeyValueRoots (the roots are
    // taken back from a previous canvas first).
    void RegisterKeyValueRoots(UI::Canvas* canvas);
    UI::Canvas* GetCanvas() const { return canvas_; }
    bool AreRootsRegistered() const { return rootsRegistered_; }

    // [ui-thread] The plug-in, set before Initialize; the history takes and applies its state
    // through it.
    void SetHistoryDelegate(Util::HistoryDelegate* delegate) override;
    Util::HistoryDelegate* GetHistoryDelegate() const { return historyDelegate_; }

    // [ui-thread] ResetControllerMap once initialized.
    void ResetControllers() override;
    // [ui-thread] Once initialized: a new bypass and auto-gain controller, OnCreateControllers,
    // RegisterKeyValueRoots.
    void Refresh() override;
    // [ui-thread] The roots go back from the canvas; the holder gets a new, empty controller map
    // (published as "controller" from then on) and empty lists.
    virtual void ResetControllerMap();
    // Whether the canvas gets the "dsp" root too; the editor's main window adds its own.
    virtual bool RegistersDspRoot() { return false; }
    // Hooks for derived contexts: after RegisterKeyValueRoots handed the roots over; after
    // Initialize made the options controller, and from Refresh.
    virtual void OnKeyValueRootsRegistered() {}
    virtual void OnCreateControllers() {}

    // [ui-thread] The instance replaces its transform: the bypass and auto-gain controller and the
    // "dsp" and "meter" roots let go of the old DSP set before it goes, and AttachDspRoot moves
    // them to the new one (with a Refresh). Nothing is kept before Initialize.
    void DetachDspRoot();
    void AttachDspRoot(Controller::KeyValueCoding* dspRoot);

    // One of each per instance, shared with the editor's windows. The history is empty without a
    // delegate, the options controller before Initialize (and for a context that does not own its
    // key-value coding), the bypass controller before Initialize or for a DSP set that is not the
    // family's.
    const std::shared_ptr<Help::HelpManager>& GetHelpManager() const { return helpManager_; }
    const std::shared_ptr<Controller::HistoryStateController>& GetHistoryStateController() const
    {
        return historyController_;
    }
    const std::shared_ptr<Controller::CommonOptionsController>& GetCommonOptionsController() const
    {
        return commonOptions_;
    }
    const std::shared_ptr<Controller::BypassAutoGainController>& GetBypassAutoGainController() const
    {
        return bypassAutoGain_;
    }
    const std::shared_ptr<Controller::PelluxKVCHolder>& GetKeyValueHolder() const { return holder_; }
    int32_t GetKind() const { return settings_.kind; }

    // [ui-thread] The periodic UI tick; no inter-instance work is kept yet, so nothing is due.
    void OnTimer() override;

    // [ui-thread] Null until Initialize made it (and always for a context that does not own its
    // key-value coding).
    Controller::KeyValueCodingMap* GetRootMap() const { return rootMap_.get(); }
    Controller::SerializedParamsHolder& GetParamsHolder() { return *paramsHolder_; }
    Controller::SerializedParamsHolder& GetGlobalUIHolder() { return *globalUI_; }
    const Settings& GetSettings() const { return settings_; }
    int64_t GetEdition() const { return edition_; }
    const std::optional<String>& GetInstanceName() const { return instanceName_; }
    bool OwnsKeyValueCoding() const { return ownsKeyValueCoding_; }
    bool IsInitialized() const { return initialized_; }

    // [any-thread] The twenty module identifiers' names, in enumeration order: the value names of
    // the module-valued parameters.
    static std::vector<String> ModuleNames();

private:
    // [ui-thread] The bypass and auto-gain controller for the current DSP root, when auto-gain
    // handling is on and the root is the family's DSP set.
    void MakeBypassAutoGainController();
    // [ui-thread] "dsp" and "meter" of the current DSP root into the root map.
    void PutDspRoots();

    Settings settings_;
    Controller::KeyValueCoding* dspRoot_ = nullptr;
    UI::Canvas* canvas_ = nullptr;
    std::shared_ptr<Controller::PelluxKVCHolder> holder_;
    std::shared_ptr<Controller::KeyValueCodingMap> rootMap_;
    std::shared_ptr<Controller::SerializedParamsHolder> globalUI_;
    std::optional<String> instanceName_;
    bool ownsKeyValueCoding_ = false;
    bool rootsRegistered_ = false;
    bool initialized_ = false;
    Util::HistoryDelegate* historyDelegate_ = nullptr;
    std::shared_ptr<Controller::HistoryStateController> historyController_;
    std::shared_ptr<Controller::CommonOptionsController> commonOptions_;
    int64_t edition_ = 0;
    std::shared_ptr<Help::HelpManager> helpManager_;
    std::shared_ptr<Controller::BypassAutoGainController> bypassAutoGain_;
    bool autoGainHandling_ = true;
    std::unique_ptr<Controller::SerializedParamsHolder> paramsHolder_;
    // What "PluginHeight" and "PluginWidth" follow; they carry the definition's size limits.
    std::shared_ptr<Controller::FloatParamMemory> pluginHeight_;
    std::shared_ptr<Controller::FloatParamMemory> pluginWidth_;
    Util::ConfigFile* configFile_ = nullptr;
};

}  // namespace Context
