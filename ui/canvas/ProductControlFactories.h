#pragma once

#include "ui/canvas/BasicWindowCreators.h"

namespace UI {

class Canvas;

// The product's creator set: the product-styled focus indicator, tool tip, push button, scroll
// bar, combo box and its list, check box, edit field, splitter (1 pixel high) and slider group.
// Built once while the library loads, read only afterwards.

// [ui-thread, while the library loads] Fills the process-wide product set; a second call builds it
// again, the same.
void InstallProductControlFactories();

// [any-thread, after the library loaded]
const BasicWindowCreators& ProductControlFactories();

// [ui-thread] Before an editor's windows are built: the canvas's focus indicators, scroll bars and
// combo-box lists become the product's; its other creators stay. Nothing without a canvas.
void InstallProductCreatorsIntoCanvas(Canvas* canvas);

}  // namespace UI
