/*
 * Delivers blocks of 1024 frames to a scope window and compares the cells its calculator lit with
 * the pixels that were presented. Both tests make the scope the root of a frame, deliver, request
 * an update and let the messages run before they read a pixel. The X11 test then hides and shows
 * the host and watches the FIFO's backlog after deliveries.
 */
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/PictureFolder.h"
#include "tests/views/meters/ScopeWindow.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// The data-stream FIFO in a window of its own: what it passes on draws the signal's Lissajous
// diagonal, headless into a PNG and in a real X11 window, where hiding the host window makes every
// write a hidden one.
namespace {

using MeterUITest::ScopeWindow;
using UI::Point;
using UI::Rect;
using UI::Native::HostWindowWindows;

// Serves as the expected colour and, in the headless test, as the mask that drops the alpha byte.
constexpr uint32_t kWhite = 0xFFFFFFu;

TEST(DataStreamPicture, TheFifosSamplesDrawTheirLissajousDiagonal)
{
    UI::Canvas canvas("UI/Layouts");
    Util::ConfigFile settings("SOFTWARE/QxTest/DataStreamPicture");
    std::unique_ptr<HostWindowWindows> host = TestSupport::OpenPopupHostWindow(canvas, settings, Rect(0, 199, 0, 99));
    auto* scope = new ScopeWindow(host->GetFrame(), nullptr);
    scope->SetBounds(0, 0, 200, 100);
    host->GetFrame()->SetRootWindow(scope);
    // Twelve blocks are 12288 frames, about a quarter of a second at 48 kHz.
    for (int k = 0; k < 12; ++k)
        scope->Deliver(1024);
    host->RequestUpdate();
    Win::PumpMessages();

    const std::filesystem::path picture = TestSupport::PictureFolder() / "DataStreamLissajous.png";
    EXPECT_EQ(host->WritePresentedImage(picture.string().c_str()), std::nullopt);
    // The signal's diagonal is drawn where the calculator lit it, and nothing beside it.
    const std::vector<Point> lit = scope->LitCells();
    // Fatal, because looking 30 columns beside a cell makes sense only when the cells form one
    // line.
    ASSERT_TRUE(MeterUITest::OnOneDiagonal(lit, 40));
    for (const Point& cell : lit) {
        SCOPED_TRACE(testing::Message() << cell.x << "," << cell.y);
        EXPECT_EQ(TestSupport::PresentedPixel(*host, cell.x, cell.y) & kWhite, kWhite);
        // A neighbour outside the 200 columns is skipped: a cell at x = 20 is compared only with
        // 50, since -10 is off the window.
        for (const Point& beside : {Point(cell.x + 30, cell.y), Point(cell.x - 30, cell.y)}) {
            if (beside.x >= 0 && beside.x < 200) {
                EXPECT_EQ(TestSupport::PresentedPixel(*host, beside.x, beside.y) & kWhite, 0u);
            }
        }
    }
    // The host goes while the canvas and settings it was opened with still exist; the pump then
    // handles messages left in the queue.
    host.reset();
    Win::PumpMessages();
}

TEST(X11DataStreamWindow, HidingTheHostWindowMakesEveryWriteAHiddenWrite)
{
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
    Win::ResetInputState();
    TestSupport::X11Parent parent;
    ASSERT_TRUE(parent.Open(300, 200));
    UI::Canvas canvas("UI/Layouts");
    auto* frame = new UI::Frame(&canvas, Point(0, 0), Rect(0, 199, 0, 99));
    std::unique_ptr<HostWindowWindows> host(static_cast<HostWindowWindows*>(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", frame, nullptr)));
    auto* scope = new ScopeWindow(frame, nullptr);
    scope->SetBounds(0, 0, 200, 100);
    // The opaque black ground is what the pixel at 5, 95, away from the diagonal, is compared with
    // later.
    frame->SetBackground(0xFF000000u, true);
    frame->SetPaintEnabled(true);
    frame->SetRootWindow(scope);
    const X11Client::WindowId x = TestSupport::ShowInX11Parent(*host, parent, Rect(0, 199, 0, 99));
    ASSERT_NE(x, 0u);

    // The frames that one animation step takes from the FIFO: a rate of 48000 with 60 steps a
    // second, for instance, gives 800. Every backlog bound below is measured against it.
    const int32_t chunk = UI::SmoothDataStreamMeterUI::RoundFrames(
        double{scope->fifo.GetRateController().GetOutputRate()} / scope->fifo.GetAnimationRate());
    ASSERT_GT(chunk, 0);
    for (int k = 0; k < 12; ++k)
        scope->Deliver(1024);
    host->RequestUpdate();
    TestSupport::SettleX11(2);
    const std::vector<Point> lit = scope->LitCells();
    {
        // The cells go into the trace so that a failed diagonal check lists them all; the block
        // ends that trace before the loop adds its own for each cell.
        testing::Message cells;
        for (const Point& cell : lit)
            cells << cell.x << "," << cell.y << " ";
        SCOPED_TRACE(cells);
        ASSERT_TRUE(MeterUITest::OnOneDiagonal(lit, 40));
    }
    for (const Point& cell : lit) {
        SCOPED_TRACE(testing::Message() << cell.x << "," << cell.y);
        EXPECT_EQ(X11Client::PixelAt(x, cell.x, cell.y), kWhite);
    }
    EXPECT_EQ(X11Client::PixelAt(x, 5, 95), 0u);

    // Hidden, a write keeps at most one animation step's worth pending.
    host->Hide();
    TestSupport::SettleX11();
    EXPECT_FALSE(scope->fifo.IsShown());
    // The sizes are mixed and the bound is checked after each delivery, so a large write may not
    // leave a rest for the next one to clear.
    for (uint32_t frames : {1024u, 4096u, 1024u, 300u, 8192u}) {
        SCOPED_TRACE(frames);
        scope->Deliver(frames);
        EXPECT_LE(scope->fifo.GetFifo().Backlog(), chunk);
    }
    // Shown again, the backlog may grow to the 50 ms target (2400 frames at 48 kHz) again.
    host->Show(false);
    TestSupport::SettleX11();
    EXPECT_TRUE(scope->fifo.IsShown());
    scope->Deliver(1024);
    scope->Deliver(1024);
    // The two blocks bring 2048 frames. The backlog must pass one step, which a hidden write never
    // may, and stay within the target plus those frames: 2400 + 2048 = 4448 as long as a step is
    // no longer than 2400.
    EXPECT_GT(scope->fifo.GetFifo().Backlog(), chunk);
    EXPECT_LE(scope->fifo.GetFifo().Backlog(), std::max(chunk, 2400) + 2048);
    host.reset();
    Win::PumpMessages();
}

}  // namespace
