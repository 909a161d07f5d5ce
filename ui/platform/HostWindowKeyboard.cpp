#include "ui/platform/HostWindowKeyboard.h"

#include "platform/win/Window.h"
#include "ui/core/KeyboardMessageHandler.h"
#include "ui/platform/HostWindowWindows.h"

namespace UI::Native {

void SetKeyboardMessageHandler(HostWindow* host, KeyboardMessageHandler* handler)
{
    auto* windows = dynamic_cast<HostWindowWindows*>(host);
    if (windows == nullptr)
        return;
    if (handler == nullptr) {
        windows->SetKeyHooks(nullptr, nullptr);
        return;
    }
    const auto hook = [handler](uint32_t phase, uint32_t kind, uint32_t key, char16_t, uint32_t modifiers, bool repeat,
                                bool& forward) {
        const auto keyByte = static_cast<uint8_t>(
            key == HostWindowWindows::kKeypadEnter ? static_cast<uint32_t>(Win::VK_RETURN) : key & 0xFFu);
        return handler->HandleKeyboardMessage(phase, kind, key, keyByte, modifiers, repeat, forward);
    };
    windows->SetKeyHooks(hook, hook);
}

}  // namespace UI::Native
