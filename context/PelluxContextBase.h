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

namespace Controller {
// The key-value holder a context may share with others; a context given none keeps its own roots.
class PelluxKVCHolder;
}  // namespace Controller

namespace Controller {
class CommonOptionsController;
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
    };

    // Names of the groups' parameters, as layouts bind them below the "Global UI" root.
    static constexpr const char* kGlobalUIKey = "Global UI";
    static constexpr const char* kParamsKey = "Params";
    static constexpr const char* kDspKey = "dsp";
    static constexpr const char* kMeterKey = "meter";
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
    // its settings store, both of which outlive the context. Fills the "Global UI" group and the
    // root map. A second call does nothing.
    void Initialize(Controller::KeyValueCoding* dspRoot, Util::ConfigFile* configFile) override;

    // [ui-thread] "Global UI" and "Params" from the current values.
    Util::Dictionary GetState() override;
    // [ui-thread] The same layout from the parameters' defaults.
    Util::Dictionary GetDefaultState() override;
    // [ui-thread] Each group present as a dictionary is loaded; a missing group, a missing entry
    // or an entry of another kind leaves the parameter as it is.
    void SetState(Util::Dictionary state) override;
    // [ui-thread] The host's default state: only the "Params" group is applied, never the editor
    // size or the other "Global UI" values, which are the user's rather than the session's.
    void SetStateCopy(const Util::Dictionary& state) override;
    void SetDefaultState(Util::Dictionary state);

    // [ui-thread] The editor opened on the canvas: the roots ("dsp", "Global UI") become the
    // canvas's key-value children, those whose keys the canvas has no child for. Another canvas
    // first detaches the previous one.
    void RegisterKeyValueRoots(UI::Canvas* canvas);
    // [ui-thread] Removes the children that attach added; nothing while detached. The editor
    // detaches before it lets the canvas go.
    void UnregisterKeyValueRoots();
    UI::Canvas* GetCanvas() const { return canvas_; }

    // [ui-thread] The undo history takes and applies the instance's state through it.
    void SetHistoryDelegate(Util::HistoryDelegate* delegate) override;

    // One of each per instance, shared with the editor's windows.
    const std::shared_ptr<Help::HelpManager>& GetHelpManager() const { return helpManager_; }
    const std::shared_ptr<Controller::HistoryStateController>& GetHistoryStateController() const
    {
        return historyController_;
    }
    const std::shared_ptr<Controller::CommonOptionsController>& GetCommonOptionsController() const
    {
        return commonOptions_;
    }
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
    Settings settings_;
    Controller::KeyValueCoding* dspRoot_ = nullptr;
    std::shared_ptr<Controller::PelluxKVCHolder> holder_;
    std::shared_ptr<Controller::KeyValueCodingMap> rootMap_;
    std::shared_ptr<Controller::SerializedParamsHolder> globalUI_;
    std::optional<String> instanceName_;
    bool ownsKeyValueCoding_ = false;
    bool initialized_ = false;
    int64_t edition_ = 0;
    std::unique_ptr<Controller::SerializedParamsHolder> paramsHolder_;
    // What "PluginHeight" and "PluginWidth" follow; they carry the definition's size limits.
    std::shared_ptr<Controller::FloatParamMemory> pluginHeight_;
    std::shared_ptr<Controller::FloatParamMemory> pluginWidth_;
    Util::ConfigFile* configFile_ = nullptr;
    // The editor's canvas while attached, and the keys attach gave it.
    UI::Canvas* canvas_ = nullptr;
    std::vector<String> registeredKeys_;
    std::shared_ptr<Help::HelpManager> helpManager_;
    std::shared_ptr<Controller::HistoryStateController> historyController_;
    std::shared_ptr<Controller::CommonOptionsController> commonOptions_;
};

}  // namespace Context
