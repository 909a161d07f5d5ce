/*
 * Builds the complete editor twice over, on the headless host and inside an X11 parent, and
 * compares single pixels of the result with one table of probes. Editor puts the main window, the
 * shell and two coloured windows together, and takes them down in its destructor. The fixtures
 * hold it by unique_ptr, so a test can drop it and build it again while the parent window stays.
 * The headless test also composes the overlays, and the X11 test follows the life of the native
 * window across a rebuild.
 */
#include <gtest/gtest.h>

#include <memory>

#include "flex/Flex.h"
#include "flex/FlexWindow.h"
#include "flex/Pane.h"
#include "platform/win/Window.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "tests/views/shell/ShellHostFixture.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/controls/ResizeButton.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/OverlayWindow.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/LumavaneFallbackImpl.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/EmbeddedView.h"
#include "views/shell/FlexMainPluginWindow.h"
#include "views/shell/PluginShell.h"

namespace {

using Rect = Brisvel::View::Rect;
using ShellTest::SwatchWindow;

// All colours are opaque, with 0xFF in the top byte. The X11 test therefore ORs 0xFF000000 into a
// server pixel before it compares.
constexpr uint32_t kHeader = 0xFF313A42u;
constexpr uint32_t kMain = 0xFF13161Au;
constexpr uint32_t kBadge = 0xFFE07A2Eu;
constexpr uint32_t kLogo = 0xFF8FB4D9u;
constexpr uint32_t kRed = 0xFFC83C32u;
constexpr uint32_t kBlue = 0xFF3264C8u;

// The editor as the product builds it: the resizable main window, the shell as its root view and
// two classic windows in the shell's main pane, one 230 wide, one taking the rest less a margin.
struct Editor {
    // The comma expression runs the registrations before the main window is constructed; a call in
    // the body would come too late. The state is empty by default, and the rebuild test passes one
    // it has kept so that the new editor takes over the same X window.
    Editor(std::shared_ptr<UI::Canvas> canvas, Win::HWND parent, ShellTest::FakePlugin& plugin,
           const std::shared_ptr<UI::MainPluginWindowNativeState>& state = {})
        : window((ShellTest::RegisterEditorLayers(),
                  std::make_unique<Brisvel::MainPluginWindow>(canvas, parent, 0, 0, &plugin, state)))
    {
        // The host window comes from the main window, so the plug-in can be given it only now.
        plugin.host = window->GetHostWindow();
        const UI::Frame* frame = window->GetDSPFrame();
        // The shell takes the frame's current size, so the root view covers the whole frame from
        // the start.
        shell = std::make_shared<Brisvel::PluginShell>(
            Rect{0.0f, 0.0f, static_cast<float>(frame->GetWidth()), static_cast<float>(frame->GetHeight())});
        shell->Setup();
        window->GetFlexWindow()->SetRootView(shell);
        red = Quendle::MakeView<SwatchWindow>(*canvas, String(""), kRed, 230, 100);
        red->GetFlex().SetWidth(230.0f);
        blue = Quendle::MakeView<SwatchWindow>(*canvas, String(""), kBlue, 100, 100);
        // Blue takes the width that red leaves: 720 - 230 = 490, less a margin of 20 on both
        // sides, is 450. It spans x 250 to 699, which puts the probe at x 240 in the gap.
        blue->GetFlex().SetFlexGrow(1.0f);
        blue->GetFlex().SetMargin(Brisvel::FlexEdge::All, 20.0f);
        shell->GetMainPane()->InsertChild(red);
        shell->GetMainPane()->InsertChild(blue);
    }
    ~Editor()
    {
        // The struct's references to the views go first and the main window, whose flex window
        // shows them, goes last.
        red.reset();
        blue.reset();
        shell.reset();
        window.reset();
    }

    std::unique_ptr<Brisvel::MainPluginWindow> window;
    std::shared_ptr<Brisvel::PluginShell> shell;
    std::shared_ptr<Quendle::View<SwatchWindow>> red;
    std::shared_ptr<Quendle::View<SwatchWindow>> blue;
};

// A pixel in window coordinates and the colour expected there; what names the spot in a failure's
// trace.
struct Probe {
    const char* what;
    int32_t x, y;
    uint32_t color;
};

// At 720 x 370: the header 36 high, the red window from the left edge, the blue one 20 in from
// the red one and from the edges of the body.
const Probe kProbes[] = {
    {"header slot", 400, 10, kHeader},     {"badge", 18, 18, kBadge}, {"logo", 678, 18, kLogo},
    {"red window", 100, 200, kRed},        {"gap", 240, 200, kMain},  {"blue window", 400, 200, kBlue},
    {"blue's top margin", 400, 46, kMain},
};

class ShellPicture : public ::testing::Test {
protected:
    ShellPicture() { Win::ResetInputState(); }
    ~ShellPicture() override
    {
        // The editor was created inside parent_, so it goes before that window is destroyed. The
        // pump then handles the messages both have left.
        editor_.reset();
        Win::DestroyWindow(parent_);
        Win::PumpMessages();
    }
    UI::Native::HostWindowWindows& host() const
    {
        // The cast is unchecked: it relies on the platform's host window being a
        // HostWindowWindows.
        return static_cast<UI::Native::HostWindowWindows&>(*editor_->window->GetHostWindow());
    }
    void Present()
    {
        // The update is only requested here; pumping the queue lets it happen before a test reads
        // pixels.
        host().RequestUpdate();
        Win::PumpMessages();
    }

    std::shared_ptr<UI::Canvas> canvas_ = std::make_shared<UI::Canvas>("UI/Layouts");
    ShellTest::FakePlugin plugin_;
    Win::HWND parent_ = ShellTest::MakeNativeWindow(nullptr, Win::WS_POPUP, 1600, 1000);
    std::unique_ptr<Editor> editor_;
};

TEST_F(ShellPicture, TheMainWindowPaintsTheShellTheEmbeddedWindowsAndTheHandle)
{
    editor_ = std::make_unique<Editor>(canvas_, parent_, plugin_);
    // The overlays composed in software into the presented image, as the host's service does.
    auto* memory = dynamic_cast<UI::MemoryDrawContext*>(host().GetDrawContext());
    ASSERT_NE(memory, nullptr);
    UI::Native::LumavaneFallbackImpl overlays(30.0f, *memory, host());
    editor_->window->GetDSPFrame()->GetOverlays().SetOverlayPlatform(&overlays);
    // Presenting before and after the tick lets the overlays compose over a painted frame and then
    // brings their result into the image that is read.
    Present();
    overlays.Tick();
    Present();
    for (const Probe& probe : kProbes) {
        SCOPED_TRACE(probe.what);
        EXPECT_EQ(TestSupport::PresentedPixel(host(), probe.x, probe.y), probe.color)
            << std::hex << TestSupport::PresentedPixel(host(), probe.x, probe.y);
    }
    // The grip's ridges stand in the bottom-right 16 x 16 square, over the blue window's margin.
    int marked = 0;
    // This square covers x 704 to 719 and y 354 to 369, wholly inside blue's margin of 20, so a
    // pixel that isn't kMain belongs to the handle.
    for (int32_t y = 370 - 16; y < 370; ++y) {
        for (int32_t x = 720 - 16; x < 720; ++x)
            marked += TestSupport::PresentedPixel(host(), x, y) != kMain ? 1 : 0;
    }
    EXPECT_GT(marked, 10);
    // Column 700 is the first of the margin, left of the handle's square, so it must still show
    // the plain background.
    EXPECT_EQ(TestSupport::PresentedPixel(host(), 720 - 20, 370 - 8), kMain);
    ShellTest::WritePicture(host(), "main-plugin-window.png");
    // The overlay platform is a local of this test, while the editor lives until the fixture is
    // destroyed, so the frame must let go of the pointer here.
    editor_->window->GetDSPFrame()->GetOverlays().SetOverlayPlatform(nullptr);
}

// The same editor inside an X11 parent, read back from the server.
class X11ShellPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown still runs after a skip; resetting the empty editor_ there does nothing.
        if (!parent_.Open(900, 500))
            GTEST_SKIP() << "no X display";
        Win::ResetInputState();
    }
    void TearDown() override
    {
        editor_.reset();
        Win::PumpMessages();
    }

    TestSupport::X11Parent parent_;
    std::shared_ptr<UI::Canvas> canvas_ = std::make_shared<UI::Canvas>("UI/Layouts");
    ShellTest::FakePlugin plugin_;
    std::unique_ptr<Editor> editor_;
};

TEST_F(X11ShellPicture, TheEditorShowsInTheParentAndARebuildKeepsItsXWindow)
{
    editor_ = std::make_unique<Editor>(canvas_, parent_.Handle(), plugin_);
    // A plain id that owns nothing, so it can still be queried after the window has gone.
    const X11Client::WindowId x = Win::X11WindowOf(editor_->window->GetHostWindow()->GetNativeHandle());
    ASSERT_NE(x, 0u);
    TestSupport::SettleX11();
    editor_->window->GetHostWindow()->RequestUpdate();
    TestSupport::SettleX11(2);
    X11Client::Attributes attributes;
    ASSERT_TRUE(X11Client::Query(x, attributes));
    EXPECT_EQ(attributes.parent, parent_.Id());
    EXPECT_EQ(attributes.width, 720);
    EXPECT_EQ(attributes.height, 370);
    for (const Probe& probe : kProbes) {
        SCOPED_TRACE(probe.what);
        EXPECT_EQ(0xFF000000u | X11Client::PixelAt(x, probe.x, probe.y), probe.color);
    }

    // Taken before the editor goes, so that the native window keeps an owner between the two
    // editors.
    std::shared_ptr<UI::MainPluginWindowNativeState> state = editor_->window->GetNativeState();
    editor_.reset();
    TestSupport::SettleX11();
    EXPECT_TRUE(X11Client::Query(x, attributes)) << "the native window stays while the state is held";
    editor_ = std::make_unique<Editor>(canvas_, parent_.Handle(), plugin_, state);
    EXPECT_EQ(Win::X11WindowOf(editor_->window->GetHostWindow()->GetNativeHandle()), x);
    editor_->window->GetHostWindow()->RequestUpdate();
    TestSupport::SettleX11(2);
    EXPECT_EQ(0xFF000000u | X11Client::PixelAt(x, 100, 200), kRed);

    // The editor and the state both keep the window alive, so both must go before the query below
    // can fail.
    editor_.reset();
    state.reset();
    TestSupport::SettleX11();
    EXPECT_FALSE(X11Client::Query(x, attributes)) << "the last owner destroyed the X window";
}

}  // namespace
