/*
 * Checks a dialog end to end on an X server: first by a pixel read back from the editor's window,
 * then by the plug-in state that a click changes. Both arrive some time after they are requested,
 * so the test polls for each with a limit. Without a server or its XTest extension it skips
 * itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/host/HostSide.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/options/HostDialogFixture.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/options/DelayCompensationDialog.h"
#include "ui/shell/DSPFrame.h"
#include "ui/shell/MainPluginWindow.h"

namespace {

// The product's editor opened by selector 29 in a parent X11 window of a second client, the delay
// compensation dialog on its frame, and the user's click on Freeze made by the X server.
TEST(X11HostDialogs, TheDialogShowsInTheEditorsWindowAndAClickThereFreezes)
{
    OptionsTest::LatencySettings settings;
    TestSupport::X11Parent parent;
    if (!parent.Open(720, 370))
        GTEST_SKIP() << "no X server";
    if (!XTestInput::Open())
        GTEST_SKIP() << "the X server has no XTest extension";
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, 44100.0f);
    uint8_t start[16] = {};
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, 5, 1, plugin.get(), start), 0);
    // Zero initialisation leaves the operation at 0, which opens the editor; closing sets it
    // explicitly below.
    HostProtocol::EditorBlock open{};
    open.parentWindow = reinterpret_cast<uint64_t>(parent.Handle());
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, 29, 1, plugin.get(), &open), 0);
    TestSupport::SettleX11(2);

    auto* dialog = new UI::Dialog::DelayCompensation(plugin->GetEditor()->GetDSPFrame(), plugin.get());
    OptionsTest::ShowAsPage(*dialog);
    plugin->GetCanvas()->Tick();
    plugin->GetEditor()->GetHostWindow()->RequestUpdate();
    TestSupport::SettleX11(2);

    const X11Client::WindowId editor = Win::X11WindowOf(plugin->GetHostWindowHandle());
    ASSERT_NE(editor, 0u);
    const UI::Rect bounds = dialog->GetBounds();
    // The top byte is masked off so that only the three colour bytes are compared with the pixel.
    const uint32_t interior = dialog->GetInteriorBox()->GetColor() & 0xFFFFFFu;
    uint32_t shown = 0;
    // Up to 50 tries with 20 ms of sleep after each miss allow at least a second for the picture
    // to arrive, and a match ends the wait at once.
    for (int attempt = 0; attempt < 50 && shown != interior; ++attempt) {
        TestSupport::SettleX11();
        shown = X11Client::PixelAt(editor, bounds.x2 - 4, bounds.y1 + 30);
        if (shown != interior)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(shown, interior) << std::hex << shown;

    const UI::Rect freeze = dialog->GetFreezeButton()->GetBounds();
    // The button's bounds are relative to the dialog and the click is relative to the window, so
    // the dialog's corner is added. A dialog at x 10 with a button from 20 to 99 gives 10 + 119 /
    // 2 = 69.
    XTestInput::ClickAt(editor, bounds.x1 + (freeze.x1 + freeze.x2) / 2, bounds.y1 + (freeze.y1 + freeze.y2) / 2);
    XTestInput::Sync();
    for (int attempt = 0; attempt < 50 && !plugin->GetFrozenDelay().frozen; ++attempt) {
        TestSupport::SettleX11();
        if (!plugin->GetFrozenDelay().frozen)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(plugin->GetFrozenDelay().frozen);
    EXPECT_FALSE(dialog->GetFreezeButton()->IsEnabled());
    EXPECT_TRUE(dialog->GetUnfreezeButton()->IsEnabled());

    // The editor is closed while the instance and the parent window still exist; only then is the
    // instance destroyed.
    HostProtocol::EditorBlock close{};
    close.operation = HostProtocol::kEditorClose;
    EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, 29, 1, plugin.get(), &close), 0);
    plugin.reset();
    XTestInput::Close();
}

}  // namespace
