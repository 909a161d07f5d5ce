/*
 * Judges the product's window by what the X server holds, reading pixels back from it. The fixture
 * opens the parent, builds the window in it, sizes it through the plugin and lets the queue
 * settle; the test then sends button events and checks the parameter or label behind each click.
 * Pixel and Click both address the editor's X11 window, so they share one coordinate system with
 * its top left corner at 0, 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "controller/ParamTypes.h"
#include "flex/Button.h"
#include "flex/ButtonProperties.h"
#include "flex/PrimitiveLabel.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/ProductEditor.h"
#include "tests/views/main/X11EditorScene.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/core/HostWindow.h"
#include "views/main/MainWindow.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/PluginShell.h"

namespace {

using MainTest::ProductEditorPlugin;

constexpr uint32_t kHeader = 0xFF313A42u;
constexpr uint32_t kPage = 0xFF13161Au;

// The product's own window in a real X11 window, inside a parent of a second X client.
class X11MainWindow : public MainTest::X11EditorScene<UI::MainWindow> {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp before anything uses the parent's handle.
        if (!parent_.Open(900, 500))
            GTEST_SKIP() << "no X display";
        Win::ResetInputState();
        ShellTest::RegisterEditorLayers();
        window_ = std::make_unique<UI::MainWindow>(*canvas_, parent_.Handle(), 0, 0, &plugin_, nullptr);
        // The plugin gets its host window before it is asked to resize. The 720 by 370 set here
        // differs from the parent's 900 by 500, so the test can tell the two sizes apart.
        plugin_.host = window_->GetHostWindow();
        plugin_.HostResizeWindow(720, 370);
        window_->BuildUI();
        window_->Update();
        window_->GetDSPFrame()->SetPaintEnabled(true);
        TestSupport::SettleX11(3);
    }
    // The top byte is forced to FF so that the result compares with the opaque constants above:
    // 313A42 from the server becomes FF313A42.
    uint32_t Pixel(int32_t x, int32_t y) const { return X11Client::PixelAt(EditorId(), x, y) | 0xFF000000u; }
    void Click(int32_t x, int32_t y) const
    {
        for (const bool press : {true, false})
            TestSupport::SendX11Button(Host(), EditorId(), press, 1, x, y);
    }
    std::shared_ptr<Brisvel::Button> HeaderButton(const char* text) const
    {
        return MainTest::HeaderButtonWithText(*window_, text);
    }
};

TEST_F(X11MainWindow, TheWindowShowsTheHeaderAndThePageAndTakesClicks)
{
    ASSERT_NE(EditorId(), 0u);
    X11Client::Attributes attributes;
    ASSERT_TRUE(X11Client::Query(EditorId(), attributes));
    EXPECT_TRUE(attributes.viewable);
    EXPECT_EQ(attributes.width, 720);
    EXPECT_EQ(attributes.height, 370);
    EXPECT_EQ(Pixel(200, 5), kHeader) << "the header strip";
    EXPECT_EQ(Pixel(300, 360), kPage) << "the imager page below the vectorscope";

    // A click on Bypass switches the global bypass; a click on the badge shows the version.
    const auto bypass = HeaderButton("Bypass");
    ASSERT_NE(bypass, nullptr);
    const Brisvel::View::Rect face = bypass->GetFrame();
    const Brisvel::View::Rect slot = window_->GetShell()->GetHeaderContentView()->GetFrame();
    // The button's frame is relative to the header's content view, so the view's left edge is
    // added to reach the window's x.
    Click(static_cast<int32_t>(slot.x + face.x + face.width / 2.0f), static_cast<int32_t>(face.y + face.height / 2.0f));
    EXPECT_TRUE(plugin_.Global<Controller::BoolParam>("Global Bypass")->GetValue());

    int lit = 0;
    // Counts the pixels with a red component above 70 hex in an area of 60 by 16. The header's red
    // is 31 and the page's 13, so neither background counts.
    const auto countVersion = [&] {
        lit = 0;
        for (int32_t y = 33; y < 49; ++y)
            for (int32_t x = 240; x < 300; ++x)
                lit += ((Pixel(x, y) >> 16) & 0xFF) > 0x70 ? 1 : 0;
        return lit;
    };
    // Zero before the click, so the count after it can only come from what the click showed.
    EXPECT_EQ(countVersion(), 0);
    Click(25, 25);
    EXPECT_TRUE(window_->GetVersionLabel()->GetBackingWindow()->IsVisible());
    EXPECT_GT(countVersion(), 10) << "the version text on the server";
}

}  // namespace
