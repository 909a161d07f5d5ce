/*
 * Drives the plug-in the way a host does, through the exported dispatch entry, and checks that
 * three option dialogs show what that host sent. The fixture starts the instance, opens its editor
 * in a parent window and sends blocks; the dialogs are built on the editor's frame with the same
 * instance. Data goes from a dispatched block into the plug-in, and a canvas tick brings it into
 * the dialogs' texts, so the tests read them after Tick(). The first test stays on one thread and
 * also checks latency and colours; the second sends blocks from another thread while this one
 * ticks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/HostSide.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/PictureFolder.h"
#include "tests/views/options/HostDialogFixture.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "views/options/BufferSizeDialog.h"
#include "views/options/DelayCompensationDialog.h"
#include "views/options/HostSyncViewer.h"
#include "ui/skin/CorvelProperScrollBar.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

namespace {

constexpr uint32_t kEditor = HostProtocol::ToNumber(HostProtocol::Selector::EditorCommand);
constexpr uint32_t kProcess = HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock);

// The product's instance as a host drives it: started, its editor opened in the host's parent
// window, blocks sent through the exported entry. The three host dialogs are built on the editor's
// frame with the instance as their plug-in, as the General page will build them.
class ProductHostDialogs : public ::testing::Test {
protected:
    ProductHostDialogs()
    {
        // Input state is reset before anything is built and again at the very end, so neither an
        // earlier nor a later test shares keys or mouse state with this one.
        Win::ResetInputState();
        plugin_ = PluginTest::MakeInstance(host_, 44100.0f);
        uint8_t start[16] = {};
        EXPECT_EQ(
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                  HostProtocol::kUIThread, plugin_.get(), start),
            0);
        Win::EnsureWindowClass("QxOptionsTestParent", &Win::DefWindowProcW);
        // The parent has to exist before the editor opens, because the open request carries its
        // handle, widened to a 64-bit integer.
        parent_ = Win::CreateWindowExW(0, "QxOptionsTestParent", u"Host", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0, 720,
                                       370, nullptr, nullptr, nullptr);
        HostProtocol::EditorBlock open{};
        open.operation = HostProtocol::kEditorOpen;
        open.parentWindow = reinterpret_cast<uint64_t>(parent_);
        EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, kEditor, HostProtocol::kUIThread, plugin_.get(), &open),
                  0);
        Win::PumpMessages();
    }
    // Tears down in the reverse order of the constructor: the editor closes while its parent
    // window still exists, then the instance goes, then the parent. The last pump handles the
    // messages that destroying the window leaves behind.
    ~ProductHostDialogs() override
    {
        HostProtocol::EditorBlock close{};
        close.operation = HostProtocol::kEditorClose;
        PluginEntry::Dispatch(HostProtocol::kMagic, kEditor, HostProtocol::kUIThread, plugin_.get(), &close);
        plugin_.reset();
        Win::DestroyWindow(parent_);
        Win::PumpMessages();
        Win::ResetInputState();
    }

    UI::Frame* Frame() const { return plugin_->GetEditor()->GetDSPFrame(); }
    void Tick() const { plugin_->GetCanvas()->Tick(); }
    // One host block through the exported entry's processing selector.
    void Process(uint32_t frames, const HostProtocol::TransportBlock* transport)
    {
        HostProtocol::ProcessBlockArgs args{};
        args.frameCount = frames;
        args.channels = channels_.data();
        // The argument block holds a non-const pointer, hence the cast. Fields not set here stay
        // zero through the value initialisation.
        args.transport = const_cast<HostProtocol::TransportBlock*>(transport);
        EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, kProcess, HostProtocol::kProcessingThread, plugin_.get(),
                                        &args),
                  0);
    }
    // Copies the list box's texts in display order, so a comparison checks the order and the
    // number of entries as well as the values.
    std::vector<std::string> Items(const UI::Dialog::BufferSize& viewer) const
    {
        std::vector<std::string> items;
        for (uint32_t i = 0; i < viewer.GetListBox()->GetItemCount(); ++i)
            items.push_back(viewer.GetListBox()->GetItemText(i).Bytes());
        return items;
    }

    OptionsTest::LatencySettings settings_;
    Host::HostSide host_;
    // Declared after host_, which it was made with, so the host side outlives it even without the
    // explicit reset in the destructor.
    std::unique_ptr<Plugin> plugin_;
    Win::HWND parent_ = nullptr;
    std::vector<float> left_ = std::vector<float>(8192);
    std::vector<float> right_ = std::vector<float>(8192);
    // Holds raw pointers into left_ and right_, so it must stay declared after them and neither
    // vector may be resized. A block may have at most 8192 frames, the length of each buffer.
    std::array<float*, 2> channels_{left_.data(), right_.data()};
};

TEST_F(ProductHostDialogs, TheViewersShowWhatTheHostSentAndUncheckingTellsItNoLatency)
{
    ASSERT_NE(plugin_->GetEditor(), nullptr);
    auto* buffers = new UI::Dialog::BufferSize(Frame(), plugin_.get());
    auto* delay = new UI::Dialog::DelayCompensation(Frame(), plugin_.get());
    auto* sync = new UI::Dialog::HostSyncViewer(Frame(), plugin_.get());
    // The casts give the three pointers one common type, which the braced list needs for its
    // element type to be deduced.
    for (UI::Dialog::Base* dialog : {static_cast<UI::Dialog::Base*>(buffers), static_cast<UI::Dialog::Base*>(delay),
                                     static_cast<UI::Dialog::Base*>(sync)})
        OptionsTest::ShowAsPage(*dialog);
    // Clicked before the blocks are sent; the list must then hold exactly the three sizes that
    // follow, in the order sent.
    buffers->GetButtons()[0]->Click();
    const HostProtocol::TransportBlock record = OptionsTest::FullRecord(133.0);
    for (uint32_t frames : {256u, 512u, 128u})
        Process(frames, &record);
    Tick();
    EXPECT_EQ(Items(*buffers), (std::vector<std::string>{"256", "512", "128"}));
    EXPECT_EQ(sync->GetLines()[0]->GetText(), String("Tempo: 133.000"));
    EXPECT_EQ(sync->GetLines()[1]->GetText(), String("Transport state: Playing"));
    // The expected readout is worked out from the plug-in's own total at 44100 Hz, so it holds for
    // whatever delay the product has. A total of 441 samples, for example, would be 441 * 1000 /
    // 44100 = 10.0 ms.
    const uint32_t total = plugin_->GetTotalSystemDelay();
    EXPECT_EQ(
        delay->GetReadout()->GetText(),
        String("%1 samples (%2 ms)").Arg(String::Number(total)).Arg(String::Number(total * 1000.0f / 44100.0f, 1)));

    // The first click switches compensation off and the host must not be left with a latency other
    // than 0; the second, below, brings back the full total.
    delay->GetEnableCheckBox()->Click();
    EXPECT_EQ(host_.ReportedLatency(1).value_or(0), 0u);
    EXPECT_FALSE(plugin_->GetLatencyReporter().IsCompensationEnabled());
    delay->GetEnableCheckBox()->Click();
    EXPECT_EQ(plugin_->GetReportedLatency(), total);
    Tick();

    // The list box's sizes in the dialogs' text colour, the selected one on the layout's fill, and
    // its bar in the viewer's fixed colours on the product's canvas.
    const uint32_t text = buffers->GetPaletteColor("DialogSecondaryColor").value_or(0);
    const UI::ListBoxItemColors& colors = buffers->GetListBox()->GetItemColors();
    EXPECT_EQ(colors.text, text);
    EXPECT_EQ(colors.selectedText, text);
    EXPECT_EQ(colors.selectedFill, 0xFF484C50u);
    auto* bar =
        dynamic_cast<UI::CorvelProperScrollBar*>(buffers->GetListBox()->GetScrollView()->GetVerticalScrollBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetTrackColor(), 0xFF595959u);
    EXPECT_EQ(bar->GetOutlineColor(), 0xFF484C50u);
    EXPECT_EQ(bar->GetFillColor(), 0xFF484C50u);

    // The frame in the palette's dialog colours.
    const uint32_t background = delay->GetPaletteColor("DialogBackgroundColor").value_or(0);
    const uint32_t foreground = delay->GetPaletteColor("DialogForegroundColor").value_or(0);
    // The palette colour carries its alpha in the top byte, and the box keeps the two apart: an
    // opaque colour and a separate alpha. A palette value of 0x80203040 would give the colour
    // 0xFF203040 and the alpha 128.
    EXPECT_EQ(delay->GetInteriorBox()->GetColor(), background | 0xFF000000u);
    EXPECT_EQ(delay->GetInteriorBox()->GetOwnAlpha(), background >> 24);
    EXPECT_EQ(delay->GetBorderBox()->GetColor(), foreground);

    auto* host = static_cast<UI::Native::HostWindowWindows*>(plugin_->GetEditor()->GetHostWindow());
    // The picture and the pixel checks read what the window last presented, so an update is
    // requested and its messages are pumped first.
    host->RequestUpdate();
    Win::PumpMessages();
    const std::filesystem::path png = TestSupport::PictureFolder() / "host-dialogs.png";
    ASSERT_EQ(host->WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";
    // Inside each dialog, away from its texts: the interior's colour over the editor.
    for (UI::Dialog::Base* dialog : {static_cast<UI::Dialog::Base*>(buffers), static_cast<UI::Dialog::Base*>(delay),
                                     static_cast<UI::Dialog::Base*>(sync)}) {
        SCOPED_TRACE(dialog->GetName().Bytes());
        const UI::Rect bounds = dialog->GetBounds();
        // The sample point lies 4 pixels in from the right edge and 30 below the top. The opaque
        // background colour is expected, whatever the editor draws beneath.
        EXPECT_EQ(TestSupport::PresentedPixel(*host, bounds.x2 - 4, bounds.y1 + 30), background | 0xFF000000u)
            << std::hex << TestSupport::PresentedPixel(*host, bounds.x2 - 4, bounds.y1 + 30);
    }
}

// A processing thread sends blocks of changing sizes and tempi through the exported entry while the
// viewers refresh on this thread: every size and tempo shown is one the host sent, and the blocks
// allocate nothing.
TEST_F(ProductHostDialogs, ViewersRefreshingBesideTheProcessingThreadShowOnlyWhatWasSent)
{
    ASSERT_NE(plugin_->GetEditor(), nullptr);
    auto* buffers = new UI::Dialog::BufferSize(Frame(), plugin_.get());
    auto* sync = new UI::Dialog::HostSyncViewer(Frame(), plugin_.get());
    OptionsTest::ShowAsPage(*buffers);
    OptionsTest::ShowAsPage(*sync);
    // Four sizes and three tempi have no common factor, so indexing by block % 4 and block % 3
    // runs through all 12 pairs in every 12 blocks.
    const uint32_t sizes[] = {64, 441, 512, 1024};
    const double tempi[] = {90.0, 120.0, 174.5};
    std::set<std::string> sentSizes;
    for (uint32_t frames : sizes)
        sentSizes.insert(std::to_string(frames));
    // The bare label is accepted beside the sent tempi, since that is what the line reads when it
    // has no tempo to show.
    std::set<std::string> sentTempi = {"Tempo:"};
    for (double tempo : tempi)
        sentTempi.insert(String("Tempo: %1").Arg(String::Number(tempo, 3)).Bytes());
    // The first block prepares what the processing side keeps.
    const HostProtocol::TransportBlock first = OptionsTest::FullRecord(tempi[0]);
    Process(sizes[0], &first);
    buffers->GetButtons()[0]->Click();

    std::atomic<bool> stop{false};
    std::atomic<size_t> allocations{0};
    std::thread processing([&] {
        // The records are built before the counter starts, so making them does not count against
        // the blocks.
        std::array<HostProtocol::TransportBlock, 3> records = {
            OptionsTest::FullRecord(tempi[0]), OptionsTest::FullRecord(tempi[1]), OptionsTest::FullRecord(tempi[2])};
        TestSupport::AllocationCounter counter;
        // Ends on the stop flag or after 4000 blocks, whichever comes first, so the thread
        // finishes even if the flag is set late.
        for (size_t block = 0; !stop.load() && block < 4000; ++block) {
            HostProtocol::ProcessBlockArgs args{};
            args.frameCount = sizes[block % 4];
            args.channels = channels_.data();
            args.transport = &records[block % 3];
            // Dispatched directly and not through Process(), which keeps the test's assertions out
            // of the counted loop.
            PluginEntry::Dispatch(HostProtocol::kMagic, kProcess, HostProtocol::kProcessingThread, plugin_.get(),
                                  &args);
        }
        allocations.store(counter.Count());
    });
    for (int tick = 0; tick < 300; ++tick) {
        Tick();
        for (const std::string& item : Items(*buffers))
            ASSERT_EQ(sentSizes.count(item), 1u) << item;
        const std::string tempo = sync->GetLines()[0]->GetText().Bytes();
        ASSERT_EQ(sentTempi.count(tempo), 1u) << tempo;
        // Clicks at ticks 49, 99 and so on up to 299, six times in all, so the button is also used
        // while blocks arrive.
        if (tick % 50 == 49)
            buffers->GetButtons()[1]->Click();
    }
    // The flag ends the loop and the join waits for the count to be stored; reading it earlier
    // could give the initial 0 and pass wrongly.
    stop.store(true);
    processing.join();
    EXPECT_EQ(allocations.load(), 0u);
}

}  // namespace
