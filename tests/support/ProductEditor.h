#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/ThreadRoles.h"
#include "context/PelluxContextBase.h"
#include "controller/HistoryDelegate.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "host/HostSide.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/HostWindow.h"
#include "views/main/ComponentMainWindow.h"
#include "views/shell/EditorPlugin.h"
#include "views/shell/PelluxModuleView.h"

namespace MainTest {

// The product's instance, started as a host starts it, seen by the editor as the plug-in: its
// transform's DSP set, its context and the settings store of its key; the history goes to the
// instance's own state chunks. The host protocol's editor selectors are not involved.
class ProductEditorPlugin : public UI::EditorPlugin, public Util::HistoryDelegate {
public:
    static constexpr const char* kAnalyticsKey = "SOFTWARE\\Tavrion\\PelluxImager2\\Analytics";

    ProductEditorPlugin()
    {
        // Made as the create selector makes it (format kind 11) and started by selector 5.
        HostProtocol::HostInfoBlock info{};
        info.formatKind = HostProtocol::kFormatVST3;
        plugin_ = std::make_unique<Plugin>(&Host::HostSide::Callback, &host_, "", info, 48000.0f, 1, false);
        Win::PumpMessages();
        started =
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                  Util::kUIThread, plugin_.get(), nullptr) == 0;
        // The instance's own editor numbers and limits; only the analytics key is the test's.
        definition_ = plugin_->GetEditorProductDefinition();
        definition_.analyticsSettingsKey = kAnalyticsKey;
        const PluginDefinition& product = plugin_->Definition();
        settings_ = std::make_unique<Util::ConfigFile>(
            String("SOFTWARE/%1/%2").Arg(product.GetCompanyName()).Arg(product.GetProductCode()));
    }

    const UI::EditorProductDefinition& GetEditorProductDefinition() const override { return definition_; }
    int32_t GetFormatNumber() const override { return 2; }
    String GetFormatName() const override { return "VST"; }
    String GetPluginVersionText() const override { return "v2.0.0.46"; }
    String GetEditionSuffix() const override { return " Free"; }
    bool IsEditorRebuildPending() const override { return false; }
    void ClearEditorNotificationPending() override {}
    Util::ConfigFile* GetSettings() override { return settings_.get(); }
    Controller::KeyValueCoding* GetRootController() override { return &plugin_->GetTransform()->GetDSPSet(); }
    void OnEditorCreated() override {}
    void OnEditorTick() override { ++ticks; }
    bool HostCanResizeWindow() override { return true; }
    void HostResizeWindow(int32_t width, int32_t height) override
    {
        width = std::clamp(width, definition_.minEditorWidth, definition_.maxEditorWidth);
        height = std::clamp(height, definition_.minEditorHeight, definition_.maxEditorHeight);
        // The host sizes the editor's window in pixels.
        if (host != nullptr) {
            const float scale = host->GetDisplayScale();
            host->SetBounds(0, 0, static_cast<int32_t>(static_cast<float>(width) * scale),
                            static_cast<int32_t>(static_cast<float>(height) * scale));
        }
    }
    Context::PelluxContextBase* GetContext() override
    {
        return dynamic_cast<Context::PelluxContextBase*>(&plugin_->GetContext());
    }

    uint32_t GetStateSize() override { return plugin_->GetStateSize(); }
    uint32_t GetStateSizeWithoutHostDefault() override { return plugin_->GetStateSizeWithoutHostDefault(); }
    uint32_t GetStateVersion() override { return plugin_->GetStateVersion(); }
    void GetState(uint32_t size, uint8_t* buffer) override { plugin_->GetState(size, buffer); }
    bool SetState(uint32_t size, const uint8_t* bytes, uint32_t version) override
    {
        return plugin_->SetState(size, bytes, version);
    }
    void GetStateWithoutHostDefault(uint32_t size, uint8_t* buffer) override
    {
        plugin_->GetStateWithoutHostDefault(size, buffer);
    }
    void NotifyHistoryActivity() override { plugin_->NotifyHistoryActivity(); }

    // The options views' side: the instance's own.
    bool IsDelayCompensationEnabled() const override { return plugin_->IsDelayCompensationEnabled(); }
    void SetDelayCompensationEnabled(bool enabled) override { plugin_->SetDelayCompensationEnabled(enabled); }
    FrozenDelay GetFrozenDelay() const override { return plugin_->GetFrozenDelay(); }
    void SetFrozenDelay(FrozenDelay delay) override { plugin_->SetFrozenDelay(delay); }
    uint32_t GetReportedLatency() const override { return plugin_->GetReportedLatency(); }
    uint32_t GetTotalSystemDelay() const override { return plugin_->GetTotalSystemDelay(); }
    float GetSampleRate() const override { return plugin_->GetSampleRate(); }
    bool IsBlockSizeCaptureOn() const override { return plugin_->IsBlockSizeCaptureOn(); }
    void SetBlockSizeCapture(bool capture) override { plugin_->SetBlockSizeCapture(capture); }
    std::array<int32_t, kBlockSizeSlots> GetBlockSizeLog() const override { return plugin_->GetBlockSizeLog(); }
    void ClearBlockSizeLog() override { plugin_->ClearBlockSizeLog(); }
    std::optional<DSP::HostTransport> GetLastBlockTransport() const override
    {
        return plugin_->GetLastBlockTransport();
    }
    void RequestLowLatencyBuffers(bool on) override { plugin_->RequestLowLatencyBuffers(on); }

    Plugin& GetPlugin() { return *plugin_; }
    // What the instance called back.
    Host::HostSide& GetHost() { return host_; }
    // The "Global" element's parameter of the name, as the editor finds it.
    template <class P>
    P* Global(const char* name)
    {
        return Controller::KeyValueCoding::FindByKeyPath<P>(GetRootController(), String("Global.") + String(name));
    }
    // Sets an element parameter by name through the host's full parameter list (selectors 12, 13
    // and 15 on the UI thread); false when the list has no such name.
    bool HostSetParameter(const char* name, float value)
    {
        HostProtocol::ParameterCountBlock count{};
        if (PluginEntry::Dispatch(HostProtocol::kMagic,
                                  HostProtocol::ToNumber(HostProtocol::Selector::FullParameterCount), Util::kUIThread,
                                  plugin_.get(), &count) != 0)
            return false;
        std::vector<HostProtocol::FullParameterDescription> entries(static_cast<size_t>(count.count));
        HostProtocol::DescribeParametersBlock describe{static_cast<uint32_t>(entries.size()), entries.data()};
        if (PluginEntry::Dispatch(HostProtocol::kMagic,
                                  HostProtocol::ToNumber(HostProtocol::Selector::DescribeFullParameters),
                                  Util::kUIThread, plugin_.get(), &describe) != 0)
            return false;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (std::strcmp(entries[i].name, name) != 0)
                continue;
            HostProtocol::ParameterValueBlock set{static_cast<uint32_t>(i), value};
            return PluginEntry::Dispatch(HostProtocol::kMagic,
                                         HostProtocol::ToNumber(HostProtocol::Selector::SetFullParameterValue),
                                         Util::kUIThread, plugin_.get(), &set) == 0;
        }
        return false;
    }

    bool started = false;
    int ticks = 0;
    UI::Native::HostWindow* host = nullptr;

private:
    Host::HostSide host_;
    std::unique_ptr<Plugin> plugin_;
    UI::EditorProductDefinition definition_;
    std::unique_ptr<Util::ConfigFile> settings_;
};

// The least module page: a page of its own type that counts its updates.
class TestPage : public UI::PelluxModuleView {
public:
    using UI::PelluxModuleView::PelluxModuleView;
    int32_t GetModuleType() const override { return 2; }
    void Update() override { ++updates; }
    int updates = 0;
};

// The product layer as its main window will supply it: the module page, the main layout, no
// presets.
class TestMainWindow : public UI::ComponentMainWindow {
public:
    static constexpr const char* kMainLayout = "Layout_ZyImager_MainWindow";
    static constexpr const char* kHeaderLayout = "ShellControls_PelluxFree";

    static Options ProductOptions(bool showIOWindows = false)
    {
        Options options;
        options.showIOWindows = showIOWindows;
        options.headerLayoutKey = kHeaderLayout;
        return options;
    }

    TestMainWindow(std::shared_ptr<UI::Canvas> canvas, Win::HWND parent, UI::EditorPlugin* plugin,
                   Controller::BoolParam* globalBypass, const Options& options, std::optional<uint32_t> seed = 1u)
        : ComponentMainWindow(std::move(canvas), parent, 0, 0, plugin, nullptr, globalBypass, options, seed)
    {
    }

    std::shared_ptr<Brisvel::View> CreateModuleView() override
    {
        page = std::make_shared<TestPage>(Brisvel::View::Rect{0.0f, 0.0f, 100.0f, 100.0f});
        page->Setup();
        if (duringBuild)
            duringBuild();
        return page;
    }
    String GetMainLayoutName() override { return kMainLayout; }
    UI::PresetGroupBase* CreatePresetGroup() override { return nullptr; }

    std::shared_ptr<TestPage> page;
    // Runs while BuildUI makes the module view, as a layout's control changes would.
    std::function<void()> duringBuild;
};

}  // namespace MainTest
