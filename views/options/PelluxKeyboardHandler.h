#pragma once

#include <cstdint>
#include <map>

#include "QxBase/Util/String.h"
#include "controller/Object.h"
#include "controller/Signal.h"
#include "ui/core/KeyboardMessageHandler.h"

namespace Controller {
class EnumParam;
}

namespace UI::Native {
class HostWindow;
}

namespace Command {

// The editor's single-key commands: H the history, O the options, F1 the help, B the bypass and so
// on, and Control+Z and Control+Y for the history's undo and redo. The user's keyboard-support level ("Global Keyboard Support") decides which keys the editor
// takes and which go on to the host application. UI thread only.
class PelluxKeyboardHandler : public Object, public UI::KeyboardMessageHandler {
public:
    enum SupportLevel : unsigned int { kNone = 0, kMinimal = 1, kFull = 2 };
    // The keypad's Enter, as host windows deliver it.
    static constexpr uint32_t kKeypadEnter = 0x1000;
    // The lookup key's modifier bits above the key code.
    static constexpr uint32_t kExtraBit = 1u << 28;
    static constexpr uint32_t kAltBit = 1u << 29;
    static constexpr uint32_t kShiftBit = 1u << 30;
    static constexpr uint32_t kControlBit = 1u << 31;

    // [ui-thread] Both are the caller's and outlive the handler; a null support controller counts
    // as the default level, Minimal.
    PelluxKeyboardHandler(UI::Native::HostWindow* hostWindow, Controller::EnumParam* support);
    ~PelluxKeyboardHandler() override;

    // Emitted for every key press given back to the host while keyboard support is off.
    Signal<> keyPassedToHost;

    // [ui-thread] True when a bound command ran and was handled. A key the support level leaves to
    // the host sets `passToHost`; a key with no binding leaves it clear, so the frame gets it.
    bool HandleKey(uint32_t key, uint32_t modifiers, bool& passToHost);
    // [ui-thread] Key presses only, and none while the host window's frame is in design mode.
    bool HandleKeyboardMessage(uint32_t phase, uint32_t kind, uint32_t key, uint8_t keyByte, uint32_t modifiers,
                               bool repeat, bool& forwardToParent) override;

    virtual unsigned int GetSupportLevel(uint32_t key, uint32_t modifiers) const;
    // [ui-thread] The key code in bits 0 to 15 with the modifier bits; Alt is asked of the platform.
    static uint32_t LookupKey(uint32_t key, uint32_t modifiers);
    const std::map<uint32_t, String>& GetBindings() const { return bindings_; }

private:
    std::map<uint32_t, String> bindings_;
    UI::Native::HostWindow* hostWindow_ = nullptr;
    Controller::EnumParam* support_ = nullptr;
};

}  // namespace Command
