#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/ProductEditor.h"
#include "tests/views/main/X11EditorScene.h"
#include "tests/ui/controls/InlineEntrySupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/core/HostWindow.h"
#include "views/meters/GlyphText.h"
#include "views/meters/IOPanel.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/IOMainWindows.h"

namespace {

using MainTest::ProductEditorPlugin;
using MainTest::TestMainWindow;

// The I/O area of the product's editor, with its I/O switch on, inside an X11 parent window.
class X11IOArea : public MainTest::X11TestEditorScene {
protected:
    void SetUp() override
    {
        if (!Open(1130, 550, true, true))
            GTEST_SKIP() << "no X display";
    }
};

TEST_F(X11IOArea, ADoubleClickOnAGainReadoutTakesATypedGain)
{
    UI::IOPanel& panel = *window_->GetIOMiddleView()->GetWindow()->GetPanel();
    auto* left = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(
        plugin_.GetRootController(), String("Gain Input.Gain Input Left"));
    auto* lock = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(plugin_.GetRootController(),
                                                                                  String("Gain Input.Input Lock"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(lock, nullptr);
    lock->SetValue(false);
    UI::GlyphText* readout = panel.GetGainReadout(0);
    ASSERT_TRUE(readout->IsVisibleOnScreen());
    const UI::Rect r = readout->GetFrameRect();
    const int32_t x = (r.x1 + r.x2) / 2;
    const int32_t y = (r.y1 + r.y2) / 2;
    // The editor's readout is on the server before the user aims at it.
    EXPECT_NE(X11Client::PixelAt(EditorId(), x, y) & 0xFFFFFFu, 0u);

    TestSupport::SendX11Button(Host(), EditorId(), true, 1, x, y);
    TestSupport::SendX11Button(Host(), EditorId(), false, 1, x, y);
    // The second press becomes a double click in the queue; the typing is queued behind it, so that
    // the entry the double click opens takes it.
    Win::POINT origin{0, 0};
    Win::ClientToScreen(Host().GetNativeHandle(), &origin);
    X11Client::SendButton(EditorId(), true, 1, x, y, origin.x + x, origin.y + y);
    X11Client::Sync();
    Win::MSG queued{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Win::PeekMessageW(&queued, nullptr, Win::WM_LBUTTONDBLCLK, Win::WM_LBUTTONDBLCLK, Win::PM_NOREMOVE) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(queued.message, Win::WM_LBUTTONDBLCLK);
    TestSupport::TypeAndAccept(u"-3");
    TestSupport::SettleX11(2);
    TestSupport::SendX11Button(Host(), EditorId(), false, 1, x, y);
    EXPECT_EQ(left->GetValue(), -3.0f);
    EXPECT_EQ(readout->GetText(), String("-3.0"));
}

}  // namespace
