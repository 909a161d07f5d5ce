#pragma once

#include <memory>
#include <optional>

#include "flex/Button.h"
#include "flex/ButtonProperties.h"
#include "flex/Pane.h"
#include "platform/win/Window.h"
#include "views/main/ComponentMainWindow.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/PluginShell.h"

// What the editor tests reach of a main window, the product's or the test subclass, alike.
namespace MainTest {

// The editor's window on this process's window system.
inline UI::Native::HostWindowWindows& HostWindowOf(const UI::ComponentMainWindow& window)
{
    return static_cast<UI::Native::HostWindowWindows&>(*window.GetHostWindow());
}

// [ui-thread] Lets the frame paint and presents the whole editor once.
inline void PresentWhole(UI::ComponentMainWindow& window)
{
    window.GetDSPFrame()->SetPaintEnabled(true);
    HostWindowOf(window).RequestUpdate();
    Win::PumpMessages();
}

// The header's button with the text; null when it has none.
inline std::shared_ptr<Brisvel::Button> HeaderButtonWithText(const UI::ComponentMainWindow& window, const char* text)
{
    for (const std::shared_ptr<Brisvel::View>& child : window.GetShell()->GetHeaderContentView()->GetChildren()) {
        auto button = std::dynamic_pointer_cast<Brisvel::Button>(child);
        if (button == nullptr)
            continue;
        const auto shown = button->GetPropertyHolder().GetTypedProperty<std::optional<String>>(
            String(Brisvel::ButtonProperties::Text::kName));
        if (shown && *shown && **shown == String(text))
            return button;
    }
    return nullptr;
}

}  // namespace MainTest
