#pragma once

namespace UI {

// [ui-thread] The classic controls' process-wide part: the code-drawn set that a canvas copies as
// its basic window creators when it is made (the simple tool tip, push button, combo box and its
// list, check box, scroll bar, splitter and slider group, beside the core's focus indicator).
// Call it before the first canvas that should make them; a second call installs the same again.
void InstallClassicControls();

}  // namespace UI
