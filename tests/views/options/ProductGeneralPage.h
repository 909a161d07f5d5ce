#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "QxBase/Util/ConfigFile.h"
#include "context/PelluxContextBase.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "ui/controllers/CommonOptionsController.h"
#include "host/HostSide.h"
#include "platform/registry/Registry.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "plugin/PluginFactoryImpl.h"
#include "protocol/HostProtocol.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/InProcessInstance.h"
#include "ui/canvas/Canvas.h"
#include "views/main/ComponentMainWindow.h"
#include "views/options/GeneralTab.h"
#include "views/options/OptionDialog.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

namespace OptionsTest {

// The product's instance in a sandbox registry as a host drives it: started by selector 5, its
// editor opened by selector 29 in the host's parent window. The General page is the one of the
// editor's own options dialog, shown in its tool window.
class ProductGeneralPage {
public:
    static constexpr uint32_t kEditor = HostProtocol::ToNumber(HostProtocol::Selector::EditorCommand);

    ProductGeneralPage()
    {
        Registry::SetCurrentUser(registry_);
        // No update check leaves the machine.
        const PluginDefinition& definition = PluginFactoryImpl::GetInstance()->GetDefinition();
        Util::ConfigFile(String("SOFTWARE/%1/%2").Arg(definition.GetCompanyName()).Arg(definition.GetProductCode()))
            .SetString(String(Controller::CommonOptionsController::kAddressSetting), String(""));
        plugin = PluginTest::MakeInstance(host, 44100.0f);
        uint8_t start[16] = {};
        started =
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                  HostProtocol::kUIThread, plugin.get(), start) == 0;
    }
    ~ProductGeneralPage()
    {
        if (opened) {
            HostProtocol::EditorBlock close{};
            close.operation = HostProtocol::kEditorClose;
            PluginEntry::Dispatch(HostProtocol::kMagic, kEditor, HostProtocol::kUIThread, plugin.get(), &close);
        }
        plugin.reset();
        Win::PumpMessages();
        Registry::SetCurrentUser(nullptr);
    }

    // [ui-thread] Opens the editor in the parent; false when the instance refused.
    bool OpenEditor(Win::HWND parent)
    {
        HostProtocol::EditorBlock open{};
        open.operation = HostProtocol::kEditorOpen;
        open.parentWindow = reinterpret_cast<uint64_t>(parent);
        opened =
            PluginEntry::Dispatch(HostProtocol::kMagic, kEditor, HostProtocol::kUIThread, plugin.get(), &open) == 0 &&
            plugin->GetEditor() != nullptr;
        Win::PumpMessages();
        return opened;
    }

    // [ui-thread] Opens the editor's options window at the General page, which is returned.
    UI::Dialog::OptionTab::General& OpenPage()
    {
        auto* main = dynamic_cast<UI::ComponentMainWindow*>(plugin->GetEditor());
        dialog = main->GetOptionsDialog();
        dialog->OpenToolWindow(0);
        Win::PumpMessages();
        return *dialog->GetGeneralPage();
    }
    UI::Native::HostWindow* OptionsWindow() const { return dialog->GetHostWindow(); }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin;
    bool started = false;
    bool opened = false;
    UI::Dialog::Option* dialog = nullptr;
};

}  // namespace OptionsTest
