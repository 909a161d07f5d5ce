#pragma once

namespace Controller {
class KeyValueCoding;
}

namespace UI {

class Window;

// [ui-thread] Disables the window while the family's assistant element is busy; nothing in a
// product without that element. The key paths resolve from `keys` (the frame the window shows
// in: its canvas answers them).
void BindAssistantDisable(Controller::KeyValueCoding* keys, Window* window);

}  // namespace UI
