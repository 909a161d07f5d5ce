#pragma once

#include <memory>

#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ComboBox.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"

namespace TestSupport {

// A 400 x 300 borderless editor window at the screen's origin, on one 1920 x 1080 monitor whose
// work area ends at 1040, with a panel over its frame: box points and screen points differ only
// by the box's position, and the box's list opens in a native window of its own.
struct ComboBoxWindow {
    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host;
    UI::Window* panel = nullptr;

    ComboBoxWindow()
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        Win::SetCursorPos(0, 0);
        host.reset(UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Editor", nullptr, nullptr));
        UI::Native::HostWindowOptions options;
        options.popup = true;
        host->GetFrame()->SetPaintEnabled(true);
        host->OpenAt(nullptr, nullptr, "Editor", UI::Rect(0, 399, 0, 299), true, options, false);
        panel = new UI::Window(host->GetFrame(), nullptr, "Panel");
        host->GetFrame()->SetRootWindow(panel);
        Win::PumpMessages();
    }
    ~ComboBoxWindow()
    {
        Win::SetKeyDown(Win::VK_MENU, false);
        host.reset();
        Win::PumpMessages();
        Win::SetMonitors({});
    }
    UI::Frame* Frame() const { return host->GetFrame(); }
};

}  // namespace TestSupport
