/*
 * Works the General options page through a real X server: pointer input is made with XTest, and
 * the results are read from the plugin's state, from window pixels and from window properties.
 * Since these effects arrive some time after the input, SettleUntil keeps settling the display
 * until they are there. Both tests skip themselves if the server or the XTest extension is
 * missing. Both hold the product in an inner scope, so that it is destroyed before the input
 * connection closes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "analytics/AnalyticsManager.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/X11Backend.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/XTestInput.h"
#include "tests/views/options/ProductGeneralPage.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/controls/Box.h"
#include "ui/core/HostWindow.h"
#include "ui/graphics/LumavaneInterface.h"
#include "views/options/HostSyncViewer.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxPushButton.h"
#include "ui/styled/PelluxSlider.h"

// The General page of the product's options window, beside the editor opened by selector 29 in a
// parent X11 window of a second client with the OpenGL overlay forced on; the user's clicks come
// from the X server.
namespace {

using UI::Dialog::OptionTab::General;

// Settles the display until the condition holds or a deadline passes.
bool SettleUntil(const std::function<bool()>& condition)
{
    // The condition is tested ahead of the deadline, so one that already holds returns true
    // without settling, and the last round's work still gets its check. The steady clock keeps the
    // ten seconds independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        TestSupport::SettleX11();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(X11GeneralTab, ClicksThroughTheServerSwitchAnalyticsAndShowAHostDialog)
{
    // Declared first, so it is in place before the parent and the product exist and is destroyed
    // after both.
    TestSupport::ScopedEnvironment overlay("QX_GL_OVERLAY", std::string("on"));
    TestSupport::X11Parent parent;
    if (!parent.Open(720, 370))
        GTEST_SKIP() << "no X server";
    if (!XTestInput::Open())
        GTEST_SKIP() << "the X server has no XTest extension";
    {
        OptionsTest::ProductGeneralPage product;
        ASSERT_TRUE(product.started);
        ASSERT_TRUE(product.OpenEditor(parent.Handle()));
        Plugin& plugin = *product.plugin;
        General& page = product.OpenPage();
        UI::Native::HostWindow* host = product.OptionsWindow();
        // Printed for information: a software service does not fail the test.
        if (Lumavane::LumavaneInterface* service = host->GetAnimationService())
            std::cout << "animation service: " << (service->IsHardwareAccelerated() ? "OpenGL" : "software") << "\n";
        // The page is painted and settled before the window's id is taken and the first click is
        // sent.
        host->RequestUpdate();
        TestSupport::SettleX11(2);
        const X11Client::WindowId options = Win::X11WindowOf(host->GetNativeHandle());
        ASSERT_NE(options, 0u);
        // Aims half the control's height in from its left edge, not at its centre, so that a wide
        // check box is hit on the box: a control at (20, 40) and 16 high is clicked at (28, 48),
        // whatever its width.
        const auto click = [options](const UI::Window& control) {
            const UI::Point at = control.GetFramePosition();
            XTestInput::ClickAt(options, at.x + control.GetHeight() / 2, at.y + control.GetHeight() / 2);
            XTestInput::Sync();
        };

        // A click toggles, so the starting state must be off for the wait below to mean anything.
        ASSERT_FALSE(plugin.GetAnalytics().IsEnabled());
        click(*page.GetCheckBox(General::kAnalyticsBox));
        EXPECT_TRUE(SettleUntil([&plugin] { return plugin.GetAnalytics().IsEnabled(); }));

        // The dialog object is there before it is shown; the click changes its visibility.
        UI::Dialog::HostSyncViewer& sync = *page.GetHostSyncDialog();
        click(*page.GetButton(General::kHostSyncButton));
        EXPECT_TRUE(SettleUntil([&sync] { return sync.IsVisible(); }));

        // The dialog's interior, read back from the server, over the page.
        const UI::Rect bounds = sync.GetBounds();
        // The mask drops the alpha byte, as the pixel read from the server is compared by colour
        // alone.
        const uint32_t interior = sync.GetInteriorBox()->GetColor() & 0xFFFFFFu;
        // Each round asks for a repaint before reading, so the wait does not hang on one earlier
        // frame. The probe sits 4 in from the dialog's right edge and 30 below its top.
        EXPECT_TRUE(SettleUntil([&] {
            host->RequestUpdate();
            return X11Client::PixelAt(options, bounds.x2 - 4, bounds.y1 + 30) == interior;
        })) << std::hex
            << X11Client::PixelAt(options, bounds.x2 - 4, bounds.y1 + 30) << " " << interior;
        X11Client::SaveCapture(X11Client::Capture(options, 690, 460), 690, 460, "x11-general-options.png");
    }
    XTestInput::Close();
}

// The editor in a window one level inside a host's top-level, as hosts embed it, and the General
// page in its options window: "Window Opacity" dragged with the pointer dims the host's top-level
// through its _NET_WM_WINDOW_OPACITY (not the options window, which has the pointer and the
// keyboard then), and back at 100 the top-level is opaque again, without the property.
TEST(X11GeneralTab, DraggingWindowOpacityDimsTheHostsTopLevel)
{
    TestSupport::ScopedEnvironment overlay("QX_GL_OVERLAY", std::string("on"));
    // The backend is tested first, so no client connection is opened without one.
    if (Win::GetDisplayBackend() == nullptr || !X11Client::Open())
        GTEST_SKIP() << "no X server";
    if (!XTestInput::Open()) {
        // The client connection is open by now, so this way out has to close it.
        X11Client::Close();
        GTEST_SKIP() << "the X server has no XTest extension";
    }
    const X11Client::WindowId top = X11Client::CreateWindow(760, 410);
    // The slot leaves a margin of 20 on each side: 760 - 720 and 410 - 370 are both 40. The editor
    // gets the slot as its parent, so the opacity has to find its way one level further up.
    const X11Client::WindowId slot = X11Client::CreateChildWindow(top, 20, 20, 720, 370);
    // Wraps the X window in the handle type that the editor takes as its parent.
    const Win::HWND parent = Win::AdoptX11Window(slot);
    ASSERT_NE(parent, nullptr);
    // An empty list stands for a window without the property, which counts as opaque.
    const auto opacity = [](X11Client::WindowId window) { return X11Client::Values(window, "_NET_WM_WINDOW_OPACITY"); };
    {
        OptionsTest::ProductGeneralPage product;
        ASSERT_TRUE(product.started);
        ASSERT_TRUE(product.OpenEditor(parent));
        General& page = product.OpenPage();
        UI::Native::HostWindow* host = product.OptionsWindow();
        host->RequestUpdate();
        TestSupport::SettleX11(2);
        const X11Client::WindowId options = Win::X11WindowOf(host->GetNativeHandle());
        ASSERT_NE(options, 0u);
        EXPECT_TRUE(opacity(top).empty()) << "opaque at 100";
        auto* percent = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(
            product.plugin->GetRootController(), String("Global.") + General::kOpacity);
        ASSERT_NE(percent, nullptr);

        // The handle, at 100 the track's right end.
        const UI::Window& slider = *page.GetOpacitySlider()->GetSlider();
        const UI::Point at = slider.GetFramePosition();
        // Ten in from the slider's right edge, where the handle is at 100.
        const int x = at.x + slider.GetWidth() - 10;
        const int y = at.y + slider.GetHeight() / 2;
        struct Drag {
            int from;
            int move;
            bool opaque;
        };
        // The second drag starts where the first let go. It moves 200 to the right, 130 beyond the
        // first starting point, so the value has to stop at exactly 100.
        for (const Drag drag : {Drag{x, -70, false}, Drag{x - 70, 200, true}}) {
            SCOPED_TRACE(drag.move);
            XTestInput::MoveTo(options, drag.from, y);
            XTestInput::Press(1);
            XTestInput::MoveBy(drag.move, 0, 10);
            XTestInput::Release(1);
            XTestInput::Sync();
            // Waits for the property to appear or vanish; the exact values are compared after
            // that.
            EXPECT_TRUE(SettleUntil([&] { return opacity(top).empty() == drag.opaque; }));
            if (drag.opaque) {
                EXPECT_EQ(percent->GetValue(), 100.0f);
            } else {
                EXPECT_LT(percent->GetValue(), 90.0f) << "the drag moved the slider";
                // The percentage scaled to a byte and repeated in the four bytes of the property:
                // 80 gives 204, or 0xCC, and so 0xCCCCCCCC.
                const auto alpha = static_cast<unsigned long>(std::lround(percent->GetValue() / 100.0f * 255.0f));
                EXPECT_EQ(opacity(top), std::vector<unsigned long>{alpha * 0x01010101ul}) << percent->GetValue();
            }
            // Checked after both drags, so a property set on the wrong window shows up while
            // dimmed as well as when opaque again.
            EXPECT_TRUE(opacity(slot).empty()) << "the host's top-level alone";
            EXPECT_TRUE(opacity(options).empty()) << "the options window stays opaque";
        }
    }
    // The product is already gone. The adopted handle is destroyed before the top-level that holds
    // its window, with the messages pumped in between, and the connections close last.
    Win::DestroyWindow(parent);
    Win::PumpMessages();
    X11Client::DestroyWindow(top);
    XTestInput::Close();
    X11Client::Close();
}

}  // namespace
