#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/String.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/RuntimeDesignSwitches.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Window.h"
#include "ui/core/WindowDesignInterface.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

namespace PluginTest {

// The product's instance linked into the test, played by a host through the exported entry's
// dispatch, with the developer's design switch set in the sandbox registry. The Design Aid's
// stored geometry goes with it. Header-only.
class DesignedEditor {
public:
    static constexpr HostProtocol::Selector kEditor = HostProtocol::Selector::EditorCommand;
    static constexpr HostProtocol::Selector kKey = HostProtocol::Selector::EditorKeyEvent;
    static constexpr HostProtocol::Selector kMouse = HostProtocol::Selector::EditorMouseEvent;
    static constexpr uint32_t kUI = HostProtocol::kUIThread;

    DesignedEditor()
    {
        Win::ResetInputState();
        Renew();
    }
    // A new instance, started as a host starts one, in place of one the host has ended.
    void Renew()
    {
        HostProtocol::HostInfoBlock info{};
        info.formatKind = HostProtocol::kFormatVST3;
        plugin = std::make_unique<Plugin>(&Host::HostSide::Callback, &host, "", info, 48000.0f, 1, false);
        Host::ArgumentBlock start(16);
        started = Dispatch(HostProtocol::Selector::Initialize, start.Data()) == 0;
    }
    ~DesignedEditor()
    {
        if (plugin && plugin->GetEditor() != nullptr)
            Editor(1);
        plugin.reset();
        Win::PumpMessages();
        Win::ResetInputState();
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        for (const char* value : {"Geometry", "Maximized", "FullScreen"})
            settings.DeleteValue(String("%1/%2.%3")
                                     .Arg(UI::Native::HostWindow::kGeometryKey)
                                     .Arg(UI::DesignAid::kHostWindowName)
                                     .Arg(value));
    }
    DesignedEditor(const DesignedEditor&) = delete;
    DesignedEditor& operator=(const DesignedEditor&) = delete;

    int32_t Dispatch(HostProtocol::Selector selector, void* block)
    {
        return PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(selector), kUI, plugin.get(), block);
    }
    // Operation 0 opens the editor (inside the parent when one is given), 1 closes it.
    int32_t Editor(uint32_t operation, Win::HWND parent = nullptr)
    {
        HostProtocol::EditorBlock block{};
        block.operation = operation;
        block.parentWindow = reinterpret_cast<uint64_t>(parent);
        return Dispatch(kEditor, &block);
    }
    // A key through the host's key selector (30), Shift held meanwhile; whether the editor took it.
    bool PressKey(uint32_t key, bool shift = false)
    {
        Win::SetKeyDown(Win::VK_SHIFT, shift);
        HostProtocol::KeyBlock block{0, key, static_cast<uint8_t>(key), 0, 0, 0};
        const bool dispatched = Dispatch(kKey, &block) == 0;
        Win::SetKeyDown(Win::VK_SHIFT, false);
        return dispatched && block.handled == 1;
    }
    // A press and release through the host's mouse selector (31); whether the editor took both.
    bool Click(int32_t x, int32_t y)
    {
        bool taken = true;
        for (const uint32_t kind : {0u, 1u}) {
            HostProtocol::MouseBlock mouse{x, y, 0.0f, 0.0f, kind, 0, 0, 0};
            taken = Dispatch(kMouse, &mouse) == 0 && mouse.handled == 1 && taken;
        }
        return taken;
    }
    // The open editor's frame.
    UI::DSPFrame* Frame() const { return plugin->GetEditor()->GetDSPFrame(); }
    // Opens the editor and switches design mode on as a developer does (the keys, then the canvas's
    // tick); whether design mode is on.
    bool OpenDesigned()
    {
        if (Editor(0) != 0)
            return false;
        if (!GetDesign(*Frame()).IsDesignOn()) {
            if (!PressDesignKeys())
                return false;
            Frame()->GetCanvas()->Tick();
        }
        return GetDesign(*Frame()).IsDesignOn();
    }
    // Ctrl+Shift+Alt+D as the host hands it on; whether the editor took it.
    bool PressDesignKeys()
    {
        for (const uint32_t held : {Win::VK_CONTROL, Win::VK_SHIFT, Win::VK_MENU})
            Win::SetKeyDown(held, true);
        HostProtocol::KeyBlock key{0, 'D', 'd', 0, 0, 0};
        Dispatch(kKey, &key);
        for (const uint32_t held : {Win::VK_CONTROL, Win::VK_SHIFT, Win::VK_MENU})
            Win::SetKeyDown(held, false);
        return key.handled == 1;
    }

    TestSupport::RuntimeDesignSwitches switches;
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin;
    bool started = false;
};

// The editor places nearly every window by flex rules, which a nudge leaves alone. A developer
// designs inside a keyed container that places its children at their bounds: the first visible
// one of the frame, large enough for a few new windows.
inline Quendle::DesignInterface* KeyedContainer(UI::Frame& frame)
{
    using Element = Quendle::DesignInterface;
    Element* found = nullptr;
    const std::function<void(Element*)> visit = [&](Element* element) {
        const std::optional<String> key = element->GetLayoutKey();
        if (found == nullptr && key && !key->IsEmpty() &&
            element->GetKind() == UI::Window::DesignInterface::kClassicWindowKind &&
            element->GetWindow()->IsVisibleOnScreen() && UI::DesignAid::Extent(*element, 0) >= 200 &&
            UI::DesignAid::Extent(*element, 1) >= 100)
            found = element;
        for (Element* child : element->GetChildren())
            visit(child);
    };
    visit(frame.GetRootWindow()->GetDesignInterface());
    return found;
}

}  // namespace PluginTest
