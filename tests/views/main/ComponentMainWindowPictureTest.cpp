/*
 * Builds the whole editor at scale 1 and 2, presents it with its overlays and checks single pixels
 * of the resulting image against the expected colours. Positions are worked out in points from the
 * frames the layout gives its views, and At turns them into pixels, so the same probes serve both
 * scales. The overlays, among them the resize handle, are composed by a software platform that the
 * test attaches to the frame and detaches at the end. The image is also written out as a PNG.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>

#include "flex/FlexWindow.h"
#include "flex/Pane.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ProductEditor.h"
#include "tests/views/main/EditorScene.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/controls/ResizeButton.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/OverlayWindow.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/LumavaneFallbackImpl.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/PluginShell.h"
#include "views/shell/ShellControlsShared.h"

namespace {

using MainTest::ProductEditorPlugin;
using MainTest::TestMainWindow;

// The header and the plug-in background share one colour, so a probe of the strip beside the page
// expects the same value as one of the empty toolbar.
constexpr uint32_t kHeader = 0xFF313A42u;
constexpr uint32_t kPage = 0xFF13161Au;
constexpr uint32_t kPluginBackground = 0xFF313A42u;

// The editor of the product's instance at its default size, built and painted through its frame,
// at display scale 1 and 2.
class ComponentMainWindowPicture : public ::testing::TestWithParam<float>, protected MainTest::EditorScene {
protected:
    // The presented pixel at a point of the editor, in points.
    uint32_t At(float x, float y) const
    {
        // The product is cut down to a whole pixel: point 360.5 is pixel 360 at scale 1 and pixel
        // 721 at scale 2.
        const float scale = GetParam();
        return TestSupport::PresentedPixel(Host(), static_cast<int32_t>(x * scale), static_cast<int32_t>(y * scale));
    }
};

TEST_P(ComponentMainWindowPicture, TheHeaderTheEmptyToolbarThePageAndTheHandleStandInPlace)
{
    const float scale = GetParam();
    Construct();
    // The host gives the editor its size in pixels: 720 x 370 points at the scale.
    Host().SetDisplayScale(scale);
    // The bounds are set before BuildUI, so the editor is built at its final size: 720 x 370
    // pixels at scale 1, 1440 x 740 at scale 2.
    Host().SetBounds(0, 0, static_cast<int32_t>(720 * scale), static_cast<int32_t>(370 * scale));
    window_->BuildUI();
    window_->Update();
    // The overlays composed in software into the presented image, as the host's service does.
    auto* memory = dynamic_cast<UI::MemoryDrawContext*>(Host().GetDrawContext());
    ASSERT_NE(memory, nullptr);
    UI::Native::LumavaneFallbackImpl overlays(30.0f, *memory, Host());
    window_->GetDSPFrame()->GetOverlays().SetOverlayPlatform(&overlays);
    // The editor is painted by the first Present; the overlays composed by Tick are in the image
    // that is read after the second one.
    Present();
    overlays.Tick();
    Present();

    const UI::Native::DIBSection* image = Host().GetPresentedImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, static_cast<int32_t>(720 * scale));
    EXPECT_EQ(image->height, static_cast<int32_t>(370 * scale));

    Brisvel::PluginShell& shell = *window_->GetShell();
    // Frames are relative to the parent view. That is why the probes below add body.x and pane.x
    // before a position inside the page.
    const Brisvel::View::Rect header = shell.GetHeaderPane()->GetFrame();
    const Brisvel::View::Rect slot = shell.GetHeaderContentView()->GetFrame();
    const Brisvel::View::Rect body = shell.GetBodyPane()->GetFrame();
    const Brisvel::View::Rect pane = shell.GetMainPane()->GetFrame();
    const Brisvel::View::Rect page = window_->GetModuleView()->GetFrame();
    EXPECT_EQ(header.width, 720.0f);
    EXPECT_EQ(page.width, pane.width - 230.0f) << "the page leaves the strip at the pane's right edge";
    EXPECT_EQ(window_->GetHeaderView()->GetFrame().width, slot.width) << "the toolbar fills the header's slot";

    const struct {
        const char* what;
        float x, y;
        uint32_t color;
    } probes[] = {
        {"the empty toolbar over the header", slot.x + slot.width / 2.0f, header.height / 2.0f, kHeader},
        {"the module page", body.x + pane.x + page.width / 2.0f, body.y + pane.height / 2.0f, kPage},
        {"the strip right of the page", body.x + pane.x + page.width + 115.0f, body.y + pane.height / 2.0f,
         kPluginBackground},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.what);
        // The colour is printed in hex on a failure, to be compared with the constants above.
        EXPECT_EQ(At(p.x, p.y), p.color) << std::hex << At(p.x, p.y);
    }
    // The toolbar's buttons are hidden by its layout: its whole slot is the header's colour.
    for (float x = slot.x + 2.0f; x < slot.x + slot.width - 2.0f; x += 20.0f)
        EXPECT_EQ(At(x, header.height / 2.0f), kHeader) << x;

    // The handle's picture in the bottom-right corner, above everything.
    const UI::Rect handle = window_->GetResizeOverlay()->GetBounds();
    // The bounds include their last point, so the corner of a 720 x 370 editor is 719, 369. They
    // are in points and hence the same at both scales.
    EXPECT_EQ(handle.x2, 719);
    EXPECT_EQ(handle.y2, 369);
    EXPECT_TRUE(window_->GetResizeIndicator()->IsVisible());
    int marked = 0;
    // The search covers the last 16 x 16 points of the image, which is 256 pixels at scale 1 and
    // 1024 at scale 2. The required number of marked pixels grows with the area as well: more than
    // 10, then more than 40.
    const auto pixels = static_cast<int32_t>(16 * scale);
    for (int32_t y = image->height - pixels; y < image->height; ++y)
        for (int32_t x = image->width - pixels; x < image->width; ++x)
            marked += TestSupport::PresentedPixel(Host(), x, y) != kPluginBackground ? 1 : 0;
    EXPECT_GT(marked, 10 * static_cast<int>(scale * scale)) << "the grip's ridges";

    const std::filesystem::path png =
        TestSupport::PictureFolder() / (scale == 1.0f ? "component-main-window.png" : "component-main-window@2x.png");
    ASSERT_EQ(Host().WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";
    // The platform is a local of this test while window_ belongs to the fixture, so the frame has
    // to drop its pointer before the test body ends.
    window_->GetDSPFrame()->GetOverlays().SetOverlayPlatform(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scales, ComponentMainWindowPicture, ::testing::Values(1.0f, 2.0f));

}  // namespace
