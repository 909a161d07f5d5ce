#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "QxBase/Util/ConfigFile.h"
#include "context/PelluxContextBase.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "options/CommonOptionsController.h"
#include "platform/host/HostSide.h"
#include "platform/registry/Registry.h"
#include "platform/win/Window.h"
#include "plugin/HostProtocol.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "plugin/PluginFactoryImpl.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/InProcessInstance.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/options/GeneralTab.h"
#include "ui/shell/DSPFrame.h"
#include "ui/shell/MainPluginWindow.h"

namespace OptionsTest {

// The product's instance in a sandbox registry as a host drives it: started by selector 5, its
// editor opened by selector 29 in the host's parent window. The General page goes on the editor's
// frame as the options dialog will put it there: over a dark panel standing in for the dialog,
// with the instance as its plug-in, the product's analytics key and the editor's opacity.
class ProductGeneralPage {
public:
    static constexpr uint32_t kEditor = 29;

    ProductGeneralPage()
    {
        Registry::SetCurrentUser(registry_);
        // No update check leaves the machine.
        const PluginDefinition& definition = PluginFactoryImpl::GetInstance()->GetDefinition();
        Util::ConfigFile(String("SOFTWARE/%1/%2").Arg(definition.GetCompanyName()).Arg(definition.GetProductCode()))
            .SetString(String(Controller::CommonOptionsController::kAddressSetting), String(""));
        plugin = PluginTest::MakeInstance(host, 44100.0f);
        uint8_t start[16] = {};
        started = PluginEntry::Dispatch(HostProtocol::kMagic, 5, 1, plugin.get(), start) == 0;
    }
    ~ProductGeneralPage()
    {
        if (opened) {
            HostProtocol::EditorBlock close{};
            close.operation = 1;
            PluginEntry::Dispatch(HostProtocol::kMagic, kEditor, 1, plugin.get(), &close);
        }
        plugin.reset();
        Win::PumpMessages();
        Registry::SetCurrentUser(nullptr);
    }

    // [ui-thread] Opens the editor in the parent; false when the instance refused.
    bool OpenEditor(Win::HWND parent)
    {
        HostProtocol::EditorBlock open{};
        open.operation = 0;
        open.parentWindow = reinterpret_cast<uint64_t>(parent);
        opened = PluginEntry::Dispatch(HostProtocol::kMagic, kEditor, 1, plugin.get(), &open) == 0 &&
                 plugin->GetEditor() != nullptr;
        Win::PumpMessages();
        return opened;
    }

    // [ui-thread] The page at (10, 0) over its panel; both belong to the editor's frame.
    UI::Dialog::OptionTab::General& BuildPage()
    {
        UI::MainPluginWindow* editor = plugin->GetEditor();
        UI::Frame* frame = editor->GetDSPFrame();
        panel = new UI::Box(frame, nullptr, String("Options Panel"));
        UI::Window::SetParent(panel, nullptr, frame);
        panel->SetBounds(10, 0, 690, 370);
        panel->SetColorProperty(0xFF1E2429u);
        UI::Dialog::OptionTab::GeneralTabConfig config;
        config.plugin = plugin.get();
        config.context = dynamic_cast<Context::PelluxContextBase*>(&plugin->GetContext());
        config.analyticsKey = plugin->GetEditorProductDefinition().analyticsSettingsKey;
        config.analyticsKeyGiven = true;
        config.productName = plugin->Definition().GetProductName();
        config.setOpacity = [editor](float percent) { editor->SetOpacity(percent); };
        config.opacityTracker = editor;
        DSP::Element* global = plugin->GetTransform()->GetDSPSet().FindElement(String("Global"));
        page = new UI::Dialog::OptionTab::General(frame, panel, global, config);
        page->SetBounds(0, 0, 690, 370);
        return *page;
    }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin;
    bool started = false;
    bool opened = false;
    UI::Box* panel = nullptr;
    UI::Dialog::OptionTab::General* page = nullptr;
};

}  // namespace OptionsTest
