#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/QxUUID.h"
#include "QxBase/Util/String.h"
#include "QxBase/Util/Value.h"
#include "controller/ContextBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/SerializedParamsHolder.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"

#include "context/PelluxKVCHolder.h"
#include "ui/controllers/CommonOptionsController.h"

namespace Controller {
class BypassAutoGainController;
class HistoryStateController;
}  // namespace Controller

namespace Help {
class HelpManager;
}

namespace IPC {
class MessageClient_Plexhub;
}  // namespace IPC

namespace UI {
class Canvas;
}

namespace Context {

class PelluxIPCInterface;

// The product family's per-instance context: the instance-wide parameters that belong to no DSP
// element, the key-value-coding root map through which the editor reaches the instance, and the
// context's part of the plug-in state ("Context State").
//
// Two parameter groups are saved: the "Global UI" group (the editor size, the frequency scale,
// the selected signal-chain module; filled by Initialize) and the private "Params" group (the
// visible panels; filled at construction). Their dictionaries map each parameter's name to its
// value, an enumeration as UInt and a float as Float.
//
// With an engaged instance name (and not the reduced edition) the instance joins its siblings when
// it starts: a message client, a publisher of the root map under a UUID and a subscriber that knows
// the other instances, two published descriptions ("vantage2" 2.0.1 and "spectrogram" 1.0.0) of
// live parameters and meters, and a "Plugin Name" that no sibling of the same plug-in type uses.
// The name and the UUID are then kept in the state beside the two groups ("Plugin Name",
// "PluginUUID"). An instance that cannot reach the shared-data library works alone.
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
    static constexpr const char* kPluginType = "Plugin Type";
    static constexpr const char* kPluginUUID = "PluginUUID";
    // The plug-in type that counts as the same plug-in among the siblings.
    static constexpr const char* kPluginTypeValue = "Pellux IPC 1";
    static constexpr const char* kCurrentDescriptionKey = "vantage2";
    static constexpr const char* kLegacyDescriptionKey = "spectrogram";
    // The reduced edition: no inter-instance client, no descriptions.
    static constexpr int64_t kReducedEdition = 1;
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

    // [ui-thread] "Global UI" and "Params" from the current values; with an IPC interface also
    // "PluginUUID" (the publisher's UUID) and "Plugin Name".
    Util::Dictionary GetState() override;
    // [ui-thread] The same layout from the parameters' defaults; with an IPC interface "Plugin
    // Name" is the settings' name (the base name, not the unique one), and no UUID is written.
    Util::Dictionary GetDefaultState() override;
    // [ui-thread] Each group present as a dictionary is loaded; a missing group, a missing entry
    // or an entry of another kind leaves the parameter as it is. With an IPC interface a saved
    // "PluginUUID" is offered to the publisher first (refused when a running instance holds it)
    // and the descriptions are rebuilt, to reach the siblings through a fresh publisher at the
    // next timer tick; then the saved "Plugin Name" is applied (the one inside "Global UI" last).
    void SetState(Util::Dictionary state) override;
    // [ui-thread] The host's default state: only the name and the "Params" group are applied,
    // never the UUID, the editor size or the other "Global UI" values, which are the user's rather
    // than the session's.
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
    // RegisterKeyValueRoots; with an IPC interface the descriptions are rebuilt and republished at
    // the next timer tick.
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

    // [ui-thread] The instance replaces its transform: the bypass and auto-gain controller, the
    // "dsp" and "meter" roots, the descriptions and the publisher's subscriptions let go of the old
    // DSP set before it goes, and AttachDspRoot moves them to the new one (with a Refresh). Nothing
    // is kept before Initialize.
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

    // [ui-thread] The periodic UI tick: a republish that a refresh or a restore left pending
    // restarts the publisher (same UUID) with the current channel configuration; else nothing.
    void OnTimer() override;

    // The published description of 2.0.1 and the objects that it holds.
    struct InstanceDescription {
        std::shared_ptr<Controller::Param<String>> version;
        std::shared_ptr<void> unused;
        std::shared_ptr<Controller::Param<String>> mothershipUUID;
        // Empty when the DSP root has no output gain to forward to.
        std::shared_ptr<Controller::FloatParam> outputGain;
        std::shared_ptr<Controller::Param<String>> spectrumColor;
        std::shared_ptr<Controller::KeyValueCodingMap> map;
    };

    // [ui-thread] Builds both descriptions anew, with "Plugin Name" and "Plugin Type" in the
    // "Global UI" group, and puts them into the root map. The UUID is shown as the mothership's
    // when there is no IPC interface (whose publisher's UUID wins) and it is not all zero.
    void PublishInstanceDescriptions(const Util::QxUUID& uuid);
    // [ui-thread] The 2.0.1 description; a derived context may publish another.
    virtual InstanceDescription CreateInstanceDescription(const Util::QxUUID& uuid);
    // [ui-thread] With an IPC interface, for a context that is an IPCPublisherCreator: connects it
    // to the DSP root's signal source (the connections made before are cut first).
    void ConnectPublisherCreator();

    // Null unless the inter-instance branch ran (the message client and the interface also not in
    // the reduced edition).
    const std::shared_ptr<PelluxIPCInterface>& GetIPCInterface() const { return ipcInterface_; }
    const std::shared_ptr<IPC::MessageClient_Plexhub>& GetMessageClient() const { return messageClient_; }
    const std::shared_ptr<Controller::StringParam>& GetPluginTypeParam() const { return pluginType_; }
    const InstanceDescription& GetInstanceDescription() const { return description_; }
    bool IsRepublishPending() const { return republishPending_; }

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
    // [ui-thread] The inter-instance branch of Initialize.
    void InitializeIPC();
    // [ui-thread] The String parameter at "Global UI.Plugin Name" of the root map, or null.
    Controller::Param<String>* FindPluginNameParam() const;
    // [ui-thread] The DSP root's format; 0 for what it does not say.
    unsigned int CurrentChannelConfig() const;
    float CurrentSampleRate() const;
    // [ui-thread] The descriptions leave the root map and let go of what they hold.
    void DropDescriptions();
    // [ui-thread] A rebuilt root goes to the canvas in place of the one it was handed.
    void HandRootToCanvas(const char* key);

    Settings settings_;
    InstanceDescription description_;
    Controller::KeyValueCoding* dspRoot_ = nullptr;
    UI::Canvas* canvas_ = nullptr;
    std::shared_ptr<Controller::PelluxKVCHolder> holder_;
    std::shared_ptr<Controller::KeyValueCodingMap> rootMap_;
    std::shared_ptr<Controller::SerializedParamsHolder> globalUI_;
    std::shared_ptr<Controller::StringParam> pluginType_;
    // The 1.0.0 description: its map, its "version" and its "userVisiblePluginType".
    std::shared_ptr<Controller::KeyValueCodingMap> legacyMap_;
    std::shared_ptr<Controller::Param<String>> legacyVersion_;
    std::shared_ptr<Controller::Param<String>> legacyType_;
    std::unique_ptr<Controller::Param<String>> trackName_;
    std::shared_ptr<PelluxIPCInterface> ipcInterface_;
    std::shared_ptr<IPC::MessageClient_Plexhub> messageClient_;
    bool republishPending_ = false;
    std::optional<String> instanceName_;
    bool ownsKeyValueCoding_ = false;
    bool rootsRegistered_ = false;
    bool initialized_ = false;
    std::vector<qx_signal_detail::ScopedConnection> creatorConnections_;
    Util::HistoryDelegate* historyDelegate_ = nullptr;
    std::shared_ptr<Controller::HistoryStateController> historyController_;
    std::shared_ptr<Controller::CommonOptionsController> commonOptions_;
    int64_t edition_ = 0;
    std::shared_ptr<Help::HelpManager> helpManager_;
    std::shared_ptr<Controller::BypassAutoGainController> bypassAutoGain_;
    bool autoGainHandling_ = true;
    // Shared by both descriptions; made on their first publication.
    std::shared_ptr<Controller::EnumParam> channelConfig_;
    std::shared_ptr<Controller::FloatParam> samplingRate_;
    std::unique_ptr<Controller::SerializedParamsHolder> paramsHolder_;
    // What "PluginHeight" and "PluginWidth" follow; they carry the definition's size limits.
    std::shared_ptr<Controller::FloatParamMemory> pluginHeight_;
    std::shared_ptr<Controller::FloatParamMemory> pluginWidth_;
    Util::ConfigFile* configFile_ = nullptr;
};

}  // namespace Context
