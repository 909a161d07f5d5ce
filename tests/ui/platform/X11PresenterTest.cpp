/*
 * Opens the editor's host window inside an X11 window made by a second client, then reads pixels
 * back from the X server to show that frames reach it by shared memory and not through the GDI
 * image. The fixture builds the parent, the frame and the host window and takes them down child
 * first; the test opens the window, checks edge pixels, enlarges it and checks again. Each round
 * of checks follows Settle, RequestUpdate and Settle, since the pixels are current only after both
 * connections and the message queue are drained.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/graphics/Direct3dDrawContext.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// Under an X server with MIT-SHM (scripts/test runs this program through xvfb-run): the editor's
// window inside a host's X11 window shows its frame through a shared-memory image.
namespace {

using UI::Rect;
using UI::Native::HostWindowWindows;

class X11PresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(X11Client::Open());
        parentX_ = X11Client::CreateWindow(800, 400);
        parent_ = Win::AdoptX11Window(parentX_);
        ASSERT_NE(parent_, nullptr);
        frame_ = new UI::Frame(&canvas_, UI::Point(0, 0), Rect(0, 99, 0, 99));
        host_.reset(static_cast<HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", frame_, nullptr)));
    }
    // Runs after a skipped or failed SetUp too, so the parent's handle and id are tested first.
    // The host window goes before its parent, and the adopted handle before the X11 window behind
    // it.
    void TearDown() override
    {
        host_.reset();
        if (parent_ != nullptr)
            Win::DestroyWindow(parent_);
        Win::PumpMessages();
        if (parentX_ != 0)
            X11Client::DestroyWindow(parentX_);
        X11Client::Close();
        Win::ResetInputState();
    }

    static void Settle()
    {
        // Both connections are synced before the pump, so that events caused by either side's
        // requests are already there to be handled.
        X11Client::Sync();
        Win::SyncX11Display();
        Win::PumpMessages();
    }

    X11Client::WindowId parentX_ = 0;
    Win::HWND parent_ = nullptr;
    UI::Canvas canvas_{"UI/Layouts"};
    UI::Frame* frame_ = nullptr;
    std::unique_ptr<HostWindowWindows> host_;
};

TEST_F(X11PresenterTest, AHostWindowPresentsThroughSharedMemoryAndFollowsItsNewSize)
{
    auto* root = new TestSupport::FilledWindow(frame_, nullptr, "Root", 0xFF000080u);
    auto* red = new TestSupport::FilledWindow(frame_, root, "Red", 0xFFFF0000u);
    red->SetBounds(5, 5, 10, 10);
    frame_->SetRootWindow(root);
    frame_->SetBackground(0xFF000000u, true);
    frame_->SetPaintEnabled(true);
    host_->OpenAt(parent_, nullptr, "Editor", Rect(0, 199, 0, 99), true, UI::Native::HostWindowOptions(), false);
    ASSERT_NE(host_->GetNativeHandle(), nullptr);
    const X11Client::WindowId x = Win::X11WindowOf(host_->GetNativeHandle());
    ASSERT_NE(x, 0u);
    const auto* presenter = dynamic_cast<const UI::Direct3dDrawContext*>(host_->GetDrawContext());
    ASSERT_NE(presenter, nullptr);
    ASSERT_TRUE(presenter->IsDirect3dEnabled()) << "Xvfb has MIT-SHM";
    Settle();
    host_->RequestUpdate();
    Settle();

    struct Case {
        int x;
        int y;
        uint32_t color;
    };
    // Red starts at 5 and is 10 wide, so it covers 5 to 14: pixel 14 is its last and 15 is root's.
    // Rect holds inclusive edges, so (199, 99) is the last pixel of the 200 by 100 window. The
    // colours have no alpha byte, as PixelAt returns them.
    const Case before[] = {{10, 10, 0xFF0000u}, {14, 14, 0xFF0000u}, {15, 15, 0x000080u}, {199, 99, 0x000080u}};
    for (const Case& c : before) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(X11Client::PixelAt(x, c.x, c.y), c.color);
    }
    EXPECT_EQ(host_->GetPresentedImage(), nullptr) << "nothing went the GDI way";

    // A larger window: the device is reset for it and a new image of the new size is put.
    host_->SetBounds(0, 0, 300, 150);
    Settle();
    host_->RequestUpdate();
    Settle();
    EXPECT_TRUE(presenter->IsDirect3dEnabled());
    EXPECT_FALSE(presenter->IsResetPending());
    // (250, 120) and (299, 149) lie outside the old 200 by 100 area, so an image of the old size
    // could not supply them.
    const Case after[] = {{10, 10, 0xFF0000u}, {250, 120, 0x000080u}, {299, 149, 0x000080u}};
    for (const Case& c : after) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(X11Client::PixelAt(x, c.x, c.y), c.color);
    }
}

}  // namespace
