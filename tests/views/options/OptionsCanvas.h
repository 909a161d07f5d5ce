#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "platform/win/Window.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/styled/EditorTypes.h"
#include "ui/styled/ProductControlFactories.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/proper/CorvelControlTypes.h"

namespace OptionsTest {

// A canvas as the main window makes it for the options pages: the product's creators, palette
// and fonts, and the family's, the layout widgets' and the product's window types that the pages'
// layouts name, in the main window's order.
inline void PrepareCanvas(UI::Canvas& canvas)
{
    UI::RegisterEditorTypes();
    UI::InstallProductCreatorsIntoCanvas(&canvas);
    canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
    canvas.InstallDefaultFonts();
    UI::RegisterCorvelControlTypes(canvas.GetWindowFactory());
    UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
    UI::RegisterProductWindowTypes(canvas.GetWindowFactory());
}

}  // namespace OptionsTest
