/*
 * Checks how the main plug-in window keeps three sizes in step: the frame's, the one asked of the
 * host and the one stored in the width and height parameters. A test usually sets the fake
 * plug-in's behaviour and the stored size, then calls Open and Update, since the stored size is
 * applied at the first update. Drags emit the handle's signal, while sizes imposed by the host go
 * straight to the host window's SetBounds. The fake records each request, so a test can tell a
 * size that was asked for from one that took effect.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "context/PelluxContextBase.h"
#include "controller/ParamTypes.h"
#include "flex/FlexWindow.h"
#include "platform/win/Window.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ResizeButton.h"
#include "ui/core/HostWindow.h"
#include "ui/core/OverlayWindow.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/FlexMainPluginWindow.h"

namespace {

using Context::PelluxContextBase;
using ShellTest::FakePlugin;
using Request = std::pair<int32_t, int32_t>;

class FlexMainPluginWindowTest : public ::testing::Test {
protected:
    // Input state is shared by the process, so each test starts by clearing what an earlier one
    // may have left.
    FlexMainPluginWindowTest() { Win::ResetInputState(); }
    ~FlexMainPluginWindowTest() override
    {
        // The main window was opened inside parent_, so it goes first. The pump then handles the
        // messages that the destruction left in the queue.
        window_.reset();
        Win::DestroyWindow(parent_);
        Win::PumpMessages();
    }

    Brisvel::MainPluginWindow& Open()
    {
        // The layers are registered before the window is built. The fake gets its host only
        // afterwards, because the host window comes from the main window, so no request can be
        // carried out during construction.
        ShellTest::RegisterEditorLayers();
        window_ = std::make_unique<Brisvel::MainPluginWindow>(canvas_, parent_, 0, 0, &plugin_, nullptr);
        plugin_.host = window_->GetHostWindow();
        Win::PumpMessages();
        return *window_;
    }
    // Reads through plugin_, not the window, so it also works after window_ has been reset.
    float Stored(const char* name) { return plugin_.SizeParam(name)->GetValue(); }
    void Store(float width, float height)
    {
        plugin_.SizeParam(PelluxContextBase::kPluginWidth)->SetValue(width);
        plugin_.SizeParam(PelluxContextBase::kPluginHeight)->SetValue(height);
    }
    std::pair<int32_t, int32_t> FrameSize() const
    {
        return {window_->GetDSPFrame()->GetWidth(), window_->GetDSPFrame()->GetHeight()};
    }
    // The handle's overlay stands in the bottom-right corner.
    void ExpectHandleInCorner() const
    {
        const UI::Rect& bounds = window_->GetResizeOverlay()->GetBounds();
        // Rect ends are inclusive: in a frame 800 wide the last column is 799, so the overlay's x2
        // must be 799.
        EXPECT_EQ(bounds.x2, FrameSize().first - 1);
        EXPECT_EQ(bounds.y2, FrameSize().second - 1);
        EXPECT_EQ(bounds.Width(), window_->GetResizeIndicator()->GetWidth());
        EXPECT_EQ(bounds.Height(), window_->GetResizeIndicator()->GetHeight());
    }

    ShellTest::ManualClock clock_;
    // Holds on to clock_, so it must be declared after it: members are built in this order and
    // destroyed in reverse.
    Win::ScopedTickClock installed_{clock_};
    // The test shares ownership of the canvas, which lets it look at the canvas after the window
    // has closed.
    std::shared_ptr<UI::Canvas> canvas_ = std::make_shared<UI::Canvas>("UI/Layouts");
    FakePlugin plugin_;
    Win::HWND parent_ = ShellTest::MakeNativeWindow(nullptr, Win::WS_POPUP, 1600, 1000);
    std::unique_ptr<Brisvel::MainPluginWindow> window_;
};

TEST_F(FlexMainPluginWindowTest, TheHandleIsTheTopmostOverlayInTheCornerOverTheFlexHost)
{
    Brisvel::MainPluginWindow& window = Open();
    ASSERT_NE(window.GetFlexWindow(), nullptr);
    EXPECT_EQ(window.GetFlexWindow()->GetFrame(), window.GetDSPFrame());
    UI::ResizeButton* handle = window.GetResizeIndicator();
    EXPECT_EQ(handle->GetName(), String("Resize Indicator"));
    EXPECT_EQ(handle->GetWidth(), 16) << "sized to its image";
    EXPECT_TRUE(handle->IsVisible());
    UI::OverlayWindow* overlay = window.GetResizeOverlay();
    EXPECT_EQ(overlay->GetName(), String("Resize Overlay"));
    EXPECT_EQ(handle->GetParent(), overlay);
    EXPECT_TRUE(overlay->HasOverlayZOrder());
    // No overlay can have a higher finite order, which keeps the handle above the others.
    EXPECT_EQ(overlay->GetOverlayZOrder(), std::numeric_limits<float>::max());
    ExpectHandleInCorner();
    EXPECT_EQ(canvas_->GetKeyValueCodingChildren().count("Global UI"), 1u) << "the context is attached";

    window_.reset();
    EXPECT_EQ(canvas_->GetKeyValueCodingChildren().count("Global UI"), 0u) << "and detached on close";
}

TEST_F(FlexMainPluginWindowTest, TheStoredSizeIsAppliedRoundedOnceAtTheFirstUpdate)
{
    // The two values cover both directions of rounding: 1000.5 goes up to 1001 and 499.4 goes down
    // to 499.
    Store(1000.5f, 499.4f);
    Brisvel::MainPluginWindow& window = Open();
    EXPECT_TRUE(plugin_.requests.empty()) << "nothing before the first update";
    window.Update();
    EXPECT_EQ(plugin_.requests, std::vector<Request>{Request(1001, 499)});
    EXPECT_EQ(FrameSize(), Request(1001, 499));
    // The rounded size is written back, so the parameters now hold what the frame really has.
    EXPECT_EQ(Stored(PelluxContextBase::kPluginWidth), 1001.0f);
    EXPECT_EQ(Stored(PelluxContextBase::kPluginHeight), 499.0f);
    ExpectHandleInCorner();
    // The stored size is restored only once; a second update must not ask again.
    window.Update();
    EXPECT_EQ(plugin_.requests.size(), 1u);
}

TEST_F(FlexMainPluginWindowTest, ADragAsksForTheSizePlusItsOffsetAndTheHandleFollows)
{
    Store(800.0f, 400.0f);
    Brisvel::MainPluginWindow& window = Open();
    window.Update();
    ASSERT_EQ(FrameSize(), Request(800, 400));
    // Drops the request made by restoring the stored size, so that only those of the drag are
    // compared below.
    plugin_.requests.clear();

    // An offset of 0, 0 leaves the size as it is, so the host is not asked.
    window.GetResizeIndicator()->GetDragSignal().Emit(UI::Point(0, 0));
    EXPECT_TRUE(plugin_.requests.empty());
    // The offset is added to the present size: 800 + 30 = 830 and 400 + 10 = 410.
    window.GetResizeIndicator()->GetDragSignal().Emit(UI::Point(30, 10));
    EXPECT_EQ(plugin_.requests, std::vector<Request>{Request(830, 410)});
    EXPECT_EQ(FrameSize(), Request(830, 410));
    ExpectHandleInCorner();
    EXPECT_EQ(Stored(PelluxContextBase::kPluginWidth), 830.0f);
    EXPECT_EQ(Stored(PelluxContextBase::kPluginHeight), 410.0f);
}

TEST_F(FlexMainPluginWindowTest, StoredSizesAreHeldToTheParametersRanges)
{
    Brisvel::MainPluginWindow& window = Open();
    // One side is too large and one too small, so both limits are met: 1500 is cut to the width's
    // maximum of 1400 and 300 is raised to the height's minimum of 370.
    window.StoreEditorSize(1500, 300);
    EXPECT_EQ(Stored(PelluxContextBase::kPluginWidth), 1400.0f);
    EXPECT_EQ(Stored(PelluxContextBase::kPluginHeight), 370.0f);
}

TEST_F(FlexMainPluginWindowTest, ClosingRightAfterAResizeStoresTheFinalSize)
{
    Brisvel::MainPluginWindow& window = Open();
    window.Update();
    window.GetHostWindow()->SetBounds(0, 0, 900, 600);
    // Overwrites whatever the resize has stored so far. The 900 by 600 found afterwards can then
    // only have been written by the close itself.
    Store(720.0f, 370.0f);
    window_.reset();
    EXPECT_EQ(Stored(PelluxContextBase::kPluginWidth), 900.0f);
    EXPECT_EQ(Stored(PelluxContextBase::kPluginHeight), 600.0f);
}

TEST_F(FlexMainPluginWindowTest, AHostThatCannotResizeHidesTheHandleButItsOwnSizesAreStored)
{
    // Set before Open, since the handle is already expected to be hidden before the first update.
    plugin_.canResize = false;
    Store(1000.0f, 500.0f);
    Brisvel::MainPluginWindow& window = Open();
    EXPECT_FALSE(window.GetResizeIndicator()->IsVisible());
    window.Update();
    // The signal is emitted directly, so even a drag that gets past the hidden handle must not
    // lead to a request.
    window.GetResizeIndicator()->GetDragSignal().Emit(UI::Point(30, 10));
    EXPECT_TRUE(plugin_.requests.empty());
    EXPECT_EQ(FrameSize(), Request(720, 370));

    // A size imposed from the host's side is accepted and stored even though the plug-in may not
    // ask for one.
    window.GetHostWindow()->SetBounds(0, 0, 900, 600);
    EXPECT_EQ(FrameSize(), Request(900, 600));
    EXPECT_EQ(Stored(PelluxContextBase::kPluginWidth), 900.0f);
    EXPECT_EQ(Stored(PelluxContextBase::kPluginHeight), 600.0f);
    ExpectHandleInCorner();
}

TEST_F(FlexMainPluginWindowTest, AHostThatRefusesLeavesTheFrameSizeStored)
{
    // The fake still records the request but does not resize the window during the call, which is
    // how a refusal looks to the window.
    plugin_.synchronous = false;
    Store(1000.0f, 500.0f);
    Brisvel::MainPluginWindow& window = Open();
    window.Update();
    EXPECT_EQ(plugin_.requests, std::vector<Request>{Request(1000, 500)});
    EXPECT_EQ(FrameSize(), Request(720, 370));
    // The frame stayed at 720 by 370, so the parameters are brought back to that size and no
    // longer hold the 1000 by 500 that was refused.
    EXPECT_EQ(Stored(PelluxContextBase::kPluginWidth), 720.0f);
    EXPECT_EQ(Stored(PelluxContextBase::kPluginHeight), 370.0f);
}

TEST_F(FlexMainPluginWindowTest, WithoutTheParametersNothingIsRestoredOrStored)
{
    plugin_.withContext = false;
    Store(1000.0f, 500.0f);
    Brisvel::MainPluginWindow& window = Open();
    window.Update();
    EXPECT_TRUE(plugin_.requests.empty());
    // Resizing and closing are the two moments at which a size is stored elsewhere in these tests.
    // Neither may touch the parameters here, so 1000 by 500 must survive both.
    window.GetHostWindow()->SetBounds(0, 0, 900, 600);
    window_.reset();
    EXPECT_EQ(Stored(PelluxContextBase::kPluginWidth), 1000.0f);
    EXPECT_EQ(Stored(PelluxContextBase::kPluginHeight), 500.0f);
}

}  // namespace
