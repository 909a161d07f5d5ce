/*
 * Clicks a band tab and a processing mode button through the X server and checks that the
 * equalizer's parameters, the views and the drawn pixels agree. Both views sit on one panel and
 * are bound by key paths to the same test equalizer, which is the canvas root. ClickAt sends the
 * input without waiting for its effect, and SettleUntil then polls the parameter until it has the
 * expected value. Only after that are the views' own states read, and the pixels last, after a
 * requested repaint.
 */
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/Window.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/XTestInput.h"
#include "tests/views/modules/ModuleViewsTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Bitmap.h"
#include "ui/core/PlatformSupport.h"
#include "views/modules/BandEnableView.h"
#include "views/modules/ProcessingModeView.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/proper/CorvelProperRadioButton.h"

// The band tabs and the processing mode view in a real X11 window with the OpenGL overlay on: the
// X server presses the button over band 3 and over the Mid/Side selection, and the parameters of
// the test equalizer follow.
namespace UI {
namespace {

// Settles the window until the condition holds or ten seconds have passed. The condition is asked
// before the first settle, so one that already holds costs no wait, and once more at the end, so
// the result is the state on return and not that of the last loop pass.
bool SettleUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        TestSupport::SettleX11();
    return done();
}

// Takes a point in the window's coordinates. The move is settled before the press, so the window
// has seen the pointer arrive; nothing is settled after the release, so a caller has to wait for
// the effect itself.
void ClickAt(X11Client::WindowId x, Point at)
{
    XTestInput::MoveTo(x, at.x, at.y);
    XTestInput::Sync();
    TestSupport::SettleX11(2);
    XTestInput::Press(1);
    XTestInput::Release(1);
    XTestInput::Sync();
}

TEST(X11ModuleViews, ServerClicksChooseTheBandAndTheProcessingMode)
{
    TestSupport::ScopedEnvironment overlay("QX_GL_OVERLAY", std::string("on"));
    TestSupport::X11Parent parent;
    if (!parent.Open(940, 240))
        GTEST_SKIP() << "no X display";
    if (!XTestInput::Open())
        GTEST_SKIP() << "the X server has no XTest extension";
    Win::ResetInputState();
    ModuleViewsTest::Equalizer eq;
    Canvas canvas("UI/Layouts");
    canvas.SetKeyValueRoot(&eq.root);
    canvas.SetPalette(std::make_shared<PelluxPalette>());
    std::unique_ptr<Native::HostWindowWindows> host(static_cast<Native::HostWindowWindows*>(
        Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Module Views", nullptr, nullptr)));
    Frame* const frame = host->GetFrame();
    frame->SetBackground(0xFF1E2429u, true);
    frame->SetPaintEnabled(true);
    auto* panel = new Window(frame, nullptr, "Panel");
    panel->SetBounds(0, 0, 930, 230);

    auto* bands = new BandEnableView(frame, panel, "Band Enable View");
    bands->SetBounds(70, 20, 100, 26);
    bands->SetUIntProperty("Num Bands", 8u);
    // Bands count from 1 in the property names, the image names and the key paths, unlike the
    // modes below, which count from 0.
    for (unsigned int band = 1; band <= 8; ++band) {
        bands->SetStringProperty(String("Band %1 Active Image").Arg(band),
                                 String("UI/png/Panel/Equalizer/tabs/band%1_tab_selected.png").Arg(band));
        bands->SetStringProperty(String("Band %1 Enable Controller").Arg(band),
                                 String("controller.Equalizer-Linked.Band %1 Enable").Arg(band));
    }
    bands->SetStringProperty("Active Band Controller", "controller.Equalizer-Linked.Active Band");

    auto* modes = new ProcessingModeView(frame, panel, "Processing Mode View");
    modes->SetBounds(10, 20, 45, 200);
    for (unsigned int mode = 0; mode < ProcessingModeView::kModeCount; ++mode) {
        const ProcessingModeView::ModeControls& c = modes->GetModes()[mode];
        c.selection->SetStringProperty("Controller Key Path", "dsp.Equalizer.Processing Mode");
        // All the selections share one key path, and this number tells them apart: choosing button
        // 1 sets Processing Mode to 1.
        c.selection->SetUIntProperty("ButtonNumber", mode);
        // Rows are 20 pixels apart and 16 high, so mode 0 starts at 4, mode 1 at 24, and no two
        // overlap.
        c.selection->SetBounds(14, 4 + static_cast<int32_t>(mode) * 20, 16, 16);
        c.icon->SetStringProperty("Image", "UI/png/Panel/ProcessingMode/midside_icon.png");
        // Every mode's icon has the same place, so only the chosen mode's icon may be visible; the
        // checks after the second click rely on this.
        c.icon->SetBounds(6, 172, 32, 20);
    }

    const X11Client::WindowId x = TestSupport::ShowInX11Parent(*host, parent, Rect(0, 929, 0, 229));
    ASSERT_NE(x, 0u);
    TestSupport::SettleX11(2);

    // Tabs repeat every 105 pixels, so 2 * 105 + 50 = 260 falls inside the third one.
    ClickAt(x, bands->GetFramePosition() + Point(2 * 105 + 50, 12));
    // The parameter counts bands from 0 and the view from 1: band 3 is stored as 2, while
    // GetActiveBand gives 3.
    ASSERT_TRUE(SettleUntil([&] { return eq.activeBand.GetValue() == checked_value<unsigned int>(2u); }));
    EXPECT_EQ(bands->GetActiveBand(), 3u);

    const ProcessingModeView::ModeControls& midSide = modes->GetModes()[1];
    ClickAt(x, midSide.selection->GetFramePosition() + Point(8, 8));
    ASSERT_TRUE(SettleUntil([&] { return eq.processingMode.GetValue() == 1u; }));
    EXPECT_TRUE(midSide.icon->IsVisible());
    EXPECT_FALSE(modes->GetModes()[0].icon->IsVisible());

    host->RequestUpdate();
    TestSupport::SettleX11(2);
    // Row 25 is the last of the view's 26. The same offset of 50 is probed in tab 1 and in tab 3,
    // so the two pixels differ only by which band is active.
    const Point divider = bands->GetFramePosition() + Point(50, 25);
    EXPECT_EQ(X11Client::PixelAt(x, divider.x, divider.y), 0xA5ACB2u) << "the divider under band 1";
    const Point tab = bands->GetFramePosition() + Point(2 * 105 + 50, 25);
    EXPECT_NE(X11Client::PixelAt(x, tab.x, tab.y), 0xA5ACB2u) << "the active band 3 is open";
    X11Client::SaveCapture(X11Client::Capture(x, 930, 230), 930, 230, "X11ModuleViews.png");

    delete panel;
    host.reset();
    XTestInput::Close();
    Win::PumpMessages();
}

}  // namespace
}  // namespace UI
