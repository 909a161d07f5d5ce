#pragma once

namespace UI {

class Frame;
class Window;

// [ui-thread] Disables the window while the family's assistant element is busy; nothing in a
// product without that element.
void BindAssistantDisable(Frame* frame, Window* window);

}  // namespace UI
