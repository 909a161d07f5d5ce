#pragma once

#include <memory>

#include "ui/canvas/Canvas.h"
#include "ui/canvas/ProductControlFactories.h"
#include "ui/canvas/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/proper/CorvelControlTypes.h"

namespace OptionsTest {

// A canvas as the main window makes it for the options pages: the product's creators, palette
// and fonts, and the family's and the product's window types that the pages' layouts name.
inline void PrepareCanvas(UI::Canvas& canvas)
{
    UI::InstallProductCreatorsIntoCanvas(&canvas);
    canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
    canvas.InstallDefaultFonts();
    UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
    UI::RegisterCorvelControlTypes(canvas.GetWindowFactory());
    UI::RegisterProductWindowTypes(canvas.GetWindowFactory());
}

}  // namespace OptionsTest
