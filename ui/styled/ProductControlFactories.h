#pragma once

#include "ui/canvas/BasicWindowCreators.h"

namespace UI {

class Canvas;

// The product's creator set: the product-styled focus indicator, tool tip, push button, scroll
// bar, combo box and its list, check box, edit field, splitter (1 pixel high) and slider group.
// Empty until RegisterEditorTypes (ui/styled/EditorTypes.h) fills it, read only afterwards.

// [ui-thread] Fills the process-wide product set; a second call builds it again, the same.
void InstallProductControlFactories();

// [any-thread, after the set was filled]
const BasicWindowCreators& ProductControlFactories();

// [ui-thread] Before an editor's windows are built: the canvas's focus indicators, scroll bars and
// combo-box lists become the product's; its other creators stay. Nothing without a canvas.
void InstallProductCreatorsIntoCanvas(Canvas* canvas);

}  // namespace UI
