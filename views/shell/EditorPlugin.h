#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "protocol/HostProtocol.h"
#include "views/options/OptionsPlugin.h"

namespace Controller {
class KeyValueCoding;
}

namespace Context {
class PelluxContextBase;
}

namespace Util {
class ConfigFile;
}

namespace DSP {
class Element;
}

namespace UI {

// The product definition's numbers and names that the editor's main window reads.
struct EditorProductDefinition {
    String productCode;
    int32_t buildNumber = 0;
    String versionText;
    // The product descriptor's numeric product id.
    int64_t productId = 0;
    int32_t editorWidth = 0;
    int32_t editorHeight = 0;
    int32_t minEditorWidth = 0;
    int32_t minEditorHeight = 0;
    int32_t maxEditorWidth = 0;
    int32_t maxEditorHeight = 0;
    // The product's name as the user sees it; empty when the definition names none.
    String displayName;
    // The product's name without its version ("Pellux Imager").
    String productName;
    // The registry key of the product's usage-analytics settings; empty for none.
    String analyticsSettingsKey;
};

// One controller found under a point of the editor: the element parameter it stands for.
struct ControllerRecord {
    DSP::Element* element = nullptr;
    uint8_t flag = 0;
    String paramName;
};

// What the editor's windows need of the plug-in that opens them. The plug-in lies above the
// editor's layers, so it implements this interface and hands itself to the main window; the
// options views reach it through the part they need.
// [ui-thread] for every operation.
class EditorPlugin : public OptionsPlugin {
public:
    // Format numbers of the plug-in formats that the main window tells apart.
    static constexpr int32_t kStandaloneHookFormat = HostProtocol::kFormatStandalone;

    ~EditorPlugin() override;

    virtual const EditorProductDefinition& GetEditorProductDefinition() const = 0;
    // The options dialog's names, from the product definition.
    String GetProductDisplayName() const override { return GetEditorProductDefinition().displayName; }
    String GetProductName() const override { return GetEditorProductDefinition().productName; }
    String GetAnalyticsSettingsKey() const override { return GetEditorProductDefinition().analyticsSettingsKey; }
    virtual int32_t GetFormatNumber() const = 0;
    virtual String GetFormatName() const = 0;
    virtual String GetPluginVersionText() const = 0;
    // What follows the product code in the version text ("" for the full edition).
    virtual String GetEditionSuffix() const = 0;
    // While set the editor is about to be built again: its ticks do nothing.
    virtual bool IsEditorRebuildPending() const = 0;
    // The plug-in sets the flag before it posts an editor notification of type 0, so that at most
    // one waits; the main window clears it when the notification arrives.
    virtual void ClearEditorNotificationPending() = 0;
    virtual Util::ConfigFile* GetSettings() = 0;
    // The transform's root controller: the editor's "dsp" root.
    virtual Controller::KeyValueCoding* GetRootController() = 0;
    // The transform's root controller learns that an editor exists, and does its UI-thread work
    // once per canvas tick.
    virtual void OnEditorCreated() = 0;
    virtual void OnEditorTick() = 0;
    // Host selector 10: whether the host lets the editor resize itself.
    virtual bool HostCanResizeWindow() = 0;
    // Host selector 11 with the size held to the product's editor limits; a synchronous host
    // resizes the editor's window before this returns.
    virtual void HostResizeWindow(int32_t width, int32_t height) = 0;
    // The instance context; null without one.
    virtual Context::PelluxContextBase* GetContext() = 0;
    // Host selector 15 for a mouse event of the kind and flags over the controllers: true when the
    // host took it. A plug-in without a host takes none.
    virtual bool NotifyParameterGroup(uint32_t kind, uint32_t flags, const std::vector<ControllerRecord>& controllers);
};

}  // namespace UI
