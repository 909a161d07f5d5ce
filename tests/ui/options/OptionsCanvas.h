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
#include "ui/canvas/ProductControlFactories.h"
#include "ui/canvas/ProductWindowTypes.h"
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
    UI::InstallProductCreatorsIntoCanvas(&canvas);
    canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
    canvas.InstallDefaultFonts();
    UI::RegisterCorvelControlTypes(canvas.GetWindowFactory());
    UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
    UI::RegisterProductWindowTypes(canvas.GetWindowFactory());
}

// A headless tool window of the page's size on a canvas made as the main window makes it.
struct PageHost {
    explicit PageHost(int32_t width = 680, int32_t height = 370)
    {
        PrepareCanvas(canvas);
        host.reset(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Options", nullptr, nullptr));
        const UI::Native::HostWindowOptions options;
        const UI::Rect outer = UI::Native::PlatformSupportFactoryImpl::Get().ClientToWindowRect(
            UI::Rect(0, width - 1, 0, height - 1), false, options, String("Options"));
        host->OpenAt(nullptr, nullptr, "Options", outer, true, options, false);
        host->GetFrame()->SetPaintEnabled(true);
    }
    ~PageHost()
    {
        host->Close();
        host.reset();
        Win::PumpMessages();
    }
    UI::Frame* frame() const { return host->GetFrame(); }
    UI::Native::HostWindowWindows& native() const { return static_cast<UI::Native::HostWindowWindows&>(*host); }

    // The brightest channel byte of the presented pixels in the rectangle.
    uint32_t Brightest(const UI::Rect& r) const
    {
        uint32_t best = 0;
        for (int32_t y = r.y1; y <= r.y2; ++y)
            for (int32_t x = r.x1; x <= r.x2; ++x)
                for (int shift : {0, 8, 16})
                    best = std::max(best, TestSupport::PresentedPixel(native(), x, y) >> shift & 0xFFu);
        return best;
    }
    // Paints and writes what the window presents into the picture folder.
    void WritePicture(const char* name)
    {
        host->RequestUpdate();
        Win::PumpMessages();
        const std::filesystem::path png = TestSupport::PictureFolder() / name;
        const std::optional<String> failed = native().WritePresentedImage(String(png.string()));
        ASSERT_FALSE(failed) << failed->Bytes();
        std::cout << "picture: " << png.string() << "\n";
    }

    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host;
};

}  // namespace OptionsTest
