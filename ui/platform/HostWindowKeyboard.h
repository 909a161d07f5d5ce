#pragma once

namespace UI {
class KeyboardMessageHandler;
namespace Native {
class HostWindow;

// [ui-thread] The host window asks the handler about each key before and after its frame, with the
// keypad's Enter as Return in the key byte; null removes the hooks. Nothing for a host window the
// platform layer did not make.
void SetKeyboardMessageHandler(HostWindow* host, KeyboardMessageHandler* handler);

}  // namespace Native
}  // namespace UI
