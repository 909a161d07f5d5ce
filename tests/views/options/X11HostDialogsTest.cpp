/*
 * Shows the host dialogs in real X11 windows and reads them back from the server. The first test
 * opens the editor through the plugin's entry point, clicks Freeze with XTest and checks the
 * plugin's state and the buttons. The second opens three dialogs on the General page at two
 * display scales, brings them into a state with a captured size and dimmed texts, and measures the
 * contrast of their texts in one capture. Luminance, ContrastRatio and TextContrast build on each
 * other for that measurement. Input takes effect with a delay, so both tests poll with a limit
 * before they judge.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/HostSide.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"
#include "platform/win/X11Backend.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/XTestInput.h"
#include "tests/views/options/HostDialogFixture.h"
#include "tests/views/options/ProductGeneralPage.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/Text.h"
#include "views/options/BufferSizeDialog.h"
#include "views/options/DelayCompensationDialog.h"
#include "views/options/GeneralTab.h"
#include "views/options/HostSyncViewer.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxPushButton.h"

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
    // Declared before the plugin made from it, so it outlives the plugin on an early return too.
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, 44100.0f);
    uint8_t start[16] = {};
    // Initialize goes ahead of the editor command; for both, 0 is the answer expected.
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                    HostProtocol::kUIThread, plugin.get(), start),
              0);
    // The operation keeps its initial value here, which opens the editor; closing sets
    // kEditorClose explicitly.
    HostProtocol::EditorBlock open{};
    // The block carries the window handle as a 64-bit integer, hence the cast.
    open.parentWindow = reinterpret_cast<uint64_t>(parent.Handle());
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::EditorCommand),
                                    HostProtocol::kUIThread, plugin.get(), &open),
              0);
    TestSupport::SettleX11(2);

    // Created on the editor's frame and not deleted here; it is last used before the close command
    // below.
    auto* dialog = new UI::Dialog::DelayCompensation(plugin->GetEditor()->GetDSPFrame(), plugin.get());
    OptionsTest::ShowAsPage(*dialog);
    // The canvas ticks first, then the host window is asked to repaint, and then the display
    // settles, so that the dialog has a chance to reach the server before the first probe.
    plugin->GetCanvas()->Tick();
    plugin->GetEditor()->GetHostWindow()->RequestUpdate();
    TestSupport::SettleX11(2);

    const X11Client::WindowId editor = Win::X11WindowOf(plugin->GetHostWindowHandle());
    ASSERT_NE(editor, 0u);
    const UI::Rect bounds = dialog->GetBounds();
    // Alpha is masked off, since the pixel is compared as a 24-bit colour.
    const uint32_t interior = dialog->GetInteriorBox()->GetColor() & 0xFFFFFFu;
    // Holds the last pixel read, so the check after the loop can print what was there when time
    // ran out.
    uint32_t shown = 0;
    // The deadlines below only keep a broken build from hanging: a busy machine may take seconds.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         shown != interior && std::chrono::steady_clock::now() < deadline;) {
        TestSupport::SettleX11();
        shown = X11Client::PixelAt(editor, bounds.x2 - 4, bounds.y1 + 30);
        if (shown != interior)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(shown, interior) << std::hex << shown;

    // The button's bounds are relative to the dialog, so the dialog's corner is added: with the
    // dialog at (100, 50) and a button spanning x 20 to 80 and y 200 to 220, the click goes to
    // (150, 260).
    const UI::Rect freeze = dialog->GetFreezeButton()->GetBounds();
    XTestInput::ClickAt(editor, bounds.x1 + (freeze.x1 + freeze.x2) / 2, bounds.y1 + (freeze.y1 + freeze.y2) / 2);
    XTestInput::Sync();
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !plugin->GetFrozenDelay().frozen && std::chrono::steady_clock::now() < deadline;) {
        // Settling lets the editor handle the click; the flag is read again afterwards, so a
        // freeze that has just happened costs no further sleep.
        TestSupport::SettleX11();
        if (!plugin->GetFrozenDelay().frozen)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(plugin->GetFrozenDelay().frozen);
    // Freezing swaps the two buttons: what has been done is disabled, its reverse enabled.
    EXPECT_FALSE(dialog->GetFreezeButton()->IsEnabled());
    EXPECT_TRUE(dialog->GetUnfreezeButton()->IsEnabled());

    // The editor is closed by command while the plugin still exists; the plugin is then released
    // ahead of the input connection and the host.
    HostProtocol::EditorBlock close{};
    close.operation = HostProtocol::kEditorClose;
    EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::EditorCommand),
                                    HostProtocol::kUIThread, plugin.get(), &close),
              0);
    plugin.reset();
    XTestInput::Close();
}

// WCAG's relative luminance of a 24-bit colour.
double Luminance(uint32_t rgb)
{
    // Undoes the sRGB curve of one channel: a straight line at the dark end, a power above it. The
    // mask keeps the low byte, so the callers can shift without masking: rgb >> 8 still carries
    // red above the green.
    const auto channel = [](uint32_t value) {
        const double c = static_cast<double>(value & 0xFFu) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

// The order of the colours does not matter, as the lighter one goes on top. The result runs from 1
// for equal colours to 21 for black on white, 1.05 / 0.05; the added 0.05 also keeps the divisor
// above zero.
double ContrastRatio(uint32_t a, uint32_t b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text's contrast as the picture shows it: within the text's rectangle the most frequent colour
// is what lies around the text, and the pixel that stands out most from it is the ink's core
// (anti-aliasing only fades the glyphs' edges). 0 for a rectangle without ink.
double TextContrast(const std::vector<uint32_t>& picture, int width, const UI::Rect& rect)
{
    // Counts the pixels per colour. Both ends of the rectangle are included, and it must lie
    // inside the picture, as the index is not clipped.
    std::map<uint32_t, int> counts;
    for (int y = rect.y1; y <= rect.y2; ++y)
        for (int x = rect.x1; x <= rect.x2; ++x)
            ++counts[picture[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]];
    // An inverted rectangle visits no pixel; without this return, max_element would give the end
    // iterator, which must not be dereferenced.
    if (counts.empty())
        return 0.0;
    // With 900 pixels of one colour, 60 of ink and 40 of faded edges, the 900 win. On a tie the
    // lowest colour value is taken, since the map is sorted by colour and max_element keeps the
    // first maximum.
    const uint32_t around = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                            })->first;
    // The surrounding colour counts as 0 instead of its ratio of 1 to itself, so a rectangle of
    // one colour yields 0 and falls below any sensible limit.
    double most = 0.0;
    for (const auto& [colour, count] : counts)
        most = std::max(most, colour == around ? 0.0 : ContrastRatio(colour, around));
    return most;
}

// The General page of the options window, beside the editor in a parent X11 window at display
// scale 1 and 2: the three host dialogs opened by the user's clicks on the page's buttons, and
// every text they show (captions, labels, lines, a captured size, the selected one, the buttons'
// captions) read back from the server against the pixels around it: 4.5 : 1 at least, a dimmed
// line less than a live one.
TEST(X11HostDialogs, EveryTextOfTheThreeDialogsReadsOnItsBackground)
{
    TestSupport::ScopedEnvironment overlay("QX_GL_OVERLAY", std::string("on"));
    // Parent, product and dialogs are built anew for each scale. A skip returns from the whole
    // test, not just from the round.
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        TestSupport::X11Parent parent;
        // The parent grows with the scale: 1440 by 740 at scale 2.
        if (!parent.Open(720 * scale, 370 * scale))
            GTEST_SKIP() << "no X server";
        if (!XTestInput::Open())
            GTEST_SKIP() << "the X server has no XTest extension";
        OptionsTest::ProductGeneralPage product;
        ASSERT_TRUE(product.started);
        ASSERT_TRUE(product.OpenEditor(parent.Handle()));
        // The scale is given to the editor's window in percent, so 2 is sent as 200, and the
        // answer 1 is required. At scale 1 nothing is sent.
        if (scale != 1) {
            const uint32_t picture = Win::RegisterWindowMessageA(HostProtocol::kPictureMessageName);
            ASSERT_EQ(Win::SendMessageW(product.plugin->GetHostWindowHandle(), picture, HostProtocol::kPictureScale,
                                        static_cast<Win::LPARAM>(scale * 100)),
                      1);
        }
        UI::Dialog::OptionTab::General& page = product.OpenPage();
        UI::Native::HostWindow* host = product.OptionsWindow();
        host->RequestUpdate();
        TestSupport::SettleX11(2);
        const X11Client::WindowId options = Win::X11WindowOf(host->GetNativeHandle());
        ASSERT_NE(options, 0u);
        // The options window's own scale, which it may not share with the editor.
        const float shown = host->GetDisplayScale() > 0.0f ? host->GetDisplayScale() : 1.0f;
        // Turns a control's place in points into the pixels it covers, last pixel included, as
        // TextContrast expects. Both edges are rounded from their own position: a control at x 10
        // and 30 wide covers 20 to 79 at scale 2.
        const auto onScreen = [shown](const UI::Window& window) {
            const UI::Point at = window.GetFramePosition();
            const auto pixel = [shown](int32_t point) { return static_cast<int32_t>(std::lround(point * shown)); };
            return UI::Rect(pixel(at.x), pixel(at.x + window.GetWidth()) - 1, pixel(at.y),
                            pixel(at.y + window.GetHeight()) - 1);
        };
        // Clicks the centre of the pixel rectangle, so the same call works at both scales.
        const auto click = [&](const UI::Window& control) {
            const UI::Rect r = onScreen(control);
            XTestInput::ClickAt(options, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
            XTestInput::Sync();
        };
        // Limited by rounds, not by the clock: 500 rounds with at least 10 ms of sleep each, so
        // five seconds or more. The condition runs once more after the loop, even when it has just
        // held, so it must bear being repeated.
        const auto settleUntil = [&](const std::function<bool()>& condition) {
            for (int attempt = 0; attempt < 500 && !condition(); ++attempt) {
                TestSupport::SettleX11();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return condition();
        };

        UI::Dialog::DelayCompensation& delay = *page.GetDelayCompensationDialog();
        UI::Dialog::BufferSize& buffers = *page.GetBufferSizeDialog();
        UI::Dialog::HostSyncViewer& sync = *page.GetHostSyncDialog();
        using General = UI::Dialog::OptionTab::General;
        for (const General::ButtonPlace place :
             {General::kDelayCompensationButton, General::kBufferSizeButton, General::kHostSyncButton})
            click(*page.GetButton(place));
        // The three dialogs have to be open together, because a single capture is measured for
        // their texts.
        ASSERT_TRUE(settleUntil([&] { return delay.IsVisible() && buffers.IsVisible() && sync.IsVisible(); }));
        // A size captured, and selected; compensation switched off, which dims its texts.
        click(*buffers.GetButtons()[0]);
        // The caption turning to "Stop" shows that capturing has begun; a block sent earlier might
        // not be counted.
        ASSERT_TRUE(settleUntil([&] { return buffers.GetButtons()[0]->GetCaptionText() == String("Stop"); }));
        // Two channels of 512 silent samples: it is the block's length that the list is to show.
        // The arrays stay in scope through the dispatch that gets their addresses.
        std::array<float, 512> left{};
        std::array<float, 512> right{};
        std::array<float*, 2> channels{left.data(), right.data()};
        HostProtocol::ProcessBlockArgs block{};
        block.frameCount = 512;
        block.channels = channels.data();
        // The processing thread is named as the caller, although the call is made from the test's
        // own thread.
        ASSERT_EQ(
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock),
                                  HostProtocol::kProcessingThread, product.plugin.get(), &block),
            0);
        // The row is awaited with a canvas tick in each round, as the list is filled on the UI
        // side. One block must give exactly one row.
        ASSERT_TRUE(settleUntil([&] {
            product.plugin->GetCanvas()->Tick();
            return buffers.GetListBox()->GetItemCount() == 1;
        }));
        // Refers to the list's own item and is used until the end of the round, so the list must
        // not be rebuilt in between.
        const UI::Window& size = *buffers.GetListBox()->GetItem(0);
        click(size);
        ASSERT_TRUE(settleUntil([&] { return buffers.GetListBox()->GetSelection().has_value(); }));
        // Switched off last, so the dimmed look it brings is the change the capture has to wait
        // for.
        click(*delay.GetEnableCheckBox());
        ASSERT_TRUE(settleUntil([&] { return !delay.GetEnableCheckBox()->IsChecked(); }));
        product.plugin->GetCanvas()->Tick();
        host->RequestUpdate();
        TestSupport::SettleX11(3);

        // The size is taken from the server, since the window's pixels depend on its scale.
        X11Client::Attributes window;
        ASSERT_TRUE(X11Client::Query(options, window));
        // Filled by the condition below and kept: the last capture it accepts is the one that is
        // saved and measured.
        std::vector<uint32_t> picture;
        // The picture once it shows the last change: the dimmed readout.
        ASSERT_TRUE(settleUntil([&] {
            // The size is compared before TextContrast runs, because a failed or partial capture
            // would be indexed past its end. The limit of 10 tells the dimmed readout from the
            // live one.
            host->RequestUpdate();
            picture = X11Client::Capture(options, window.width, window.height);
            return picture.size() == static_cast<size_t>(window.width) * static_cast<size_t>(window.height) &&
                   TextContrast(picture, window.width, onScreen(*delay.GetReadout())) < 10.0;
        }));
        X11Client::SaveCapture(picture, window.width, window.height,
                               "X11HostDialogs@" + std::to_string(scale) + "x.png");

        // One text to measure; the flag decides which of the two maxima below it counts towards.
        struct Shown {
            std::string what;
            const UI::Window* window;
            bool dimmed;
        };
        std::vector<Shown> texts;
        // The casts give the list one element type, without which the loop could not deduce it.
        for (UI::Dialog::Base* dialog :
             {static_cast<UI::Dialog::Base*>(&delay), static_cast<UI::Dialog::Base*>(&buffers),
              static_cast<UI::Dialog::Base*>(&sync)})
            texts.push_back({dialog->GetName().Bytes() + " caption", dialog->GetCaptionText(), false});
        texts.push_back({"compensation check box", delay.GetEnableCheckBox()->GetLabel(), false});
        texts.push_back({"system delay label", delay.GetLabel(), true});
        texts.push_back({"system delay readout", delay.GetReadout(), true});
        texts.push_back({"buffer list label", buffers.GetListLabel(), false});
        texts.push_back({"the selected size", &size, false});
        // Whether a line is dimmed is read from its own alpha, not fixed here, so the lines may
        // differ in state.
        for (size_t i = 0; i < sync.GetLines().size(); ++i)
            texts.push_back(
                {"sync line " + std::to_string(i), sync.GetLines()[i], sync.GetLines()[i]->GetOwnAlpha() < 255});
        for (const UI::Window* button : {static_cast<const UI::Window*>(delay.GetFreezeButton()),
                                         static_cast<const UI::Window*>(delay.GetUnfreezeButton()),
                                         static_cast<const UI::Window*>(delay.GetCloseButton()),
                                         static_cast<const UI::Window*>(delay.GetHelpButton()),
                                         static_cast<const UI::Window*>(sync.GetCloseButton())})
            texts.push_back({button->GetName().Bytes(), button, false});
        for (const UI::PushButton* button : buffers.GetButtons())
            texts.push_back({"buffers " + button->GetName().Bytes(), button, false});

        // Both are maxima, the first too despite its name: the strongest contrast among the dimmed
        // texts is set against the strongest among the live ones. With 12 for the live texts, the
        // dimmed ones must stay below 8.4.
        double dimmest = 0.0;
        double live = 0.0;
        for (const Shown& text : texts) {
            SCOPED_TRACE(text.what);
            // Stops here on a missing control, before it is dereferenced.
            ASSERT_NE(text.window, nullptr);
            const double contrast = TextContrast(picture, window.width, onScreen(*text.window));
            std::cout << text.what << ": " << contrast << " : 1\n";
            // The limit holds for dimmed texts as well: dimming may lower the contrast, but not
            // below what is readable.
            EXPECT_GE(contrast, 4.5);
            double& kept = text.dimmed ? dimmest : live;
            kept = std::max(kept, contrast);
        }
        EXPECT_LT(dimmest, live * 0.7) << "a dimmed text is visibly dimmer than a live one";
        // Closed at the end of each round, as the next one opens it again.
        XTestInput::Close();
    }
}

}  // namespace
