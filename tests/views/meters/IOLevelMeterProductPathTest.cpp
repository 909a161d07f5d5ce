/*
 * Follows a signal from the plugin's dispatch entry to the meter's pixels and readout texts. The
 * test initializes an instance, finds its input meter element and binds a meter and panel to the
 * instance's parameters and result stream. A worker thread then sends audio blocks, while the
 * test's own thread advances a manual clock, pumps messages and updates the meter until an
 * expected state appears. The threads steer each other through two atomics: one ends the worker,
 * the other asks for loud blocks.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ThreadRoles.h"
#include "context/PelluxContextBase.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/imager/PelluxLevelMeter.h"
#include "host/HostSide.h"
#include "host/ProcessCall.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/ManualTickCount.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/IOMeterTestSupport.h"
#include "ui/core/FontDescription.h"
#include "views/meters/GlyphText.h"
#include "views/meters/IOLevelMeter.h"
#include "views/meters/IOReadoutPanel.h"

// The input meter as the I/O panel binds it, behind the exported entry's dispatch: an instance
// processes a -6 dBFS sine on a processing thread of its own while the UI thread pumps the
// instance's idle work and updates the meter.
namespace UI {
namespace {

constexpr float kRate = 48000.0f;
// The amplitude at -6 dB: 10 to the power of -6 / 20.
constexpr float kMinus6 = 0.50118723f;

TEST(IOLevelMeterProductPath, TheInputMeterShowsTheInstancesSineAndItsClips)
{
    ASSERT_TRUE(IOMeterTest::OpenProcessArchive());
    // The clock starts at the current tick count and moves only when the test advances it. It is
    // installed before the host and plugin are made, so it also outlives them.
    TestSupport::ManualTickCount clock(Win::GetTickCount());
    const Win::ScopedTickClock installed(clock);
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, kRate, 1);
    Win::PumpMessages();
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                    Util::kUIThread, plugin.get(), nullptr),
              0);
    const auto interval = static_cast<uint32_t>(plugin->Definition().GetIdleTimerInterval());
    // The cast gives null both for a missing element and for one of another type, and the
    // assertion below catches either.
    auto* element =
        dynamic_cast<DSP::PelluxLevelMeter*>(plugin->GetTransform()->GetDSPSet().FindElement("Level Meter Input"));
    ASSERT_NE(element, nullptr);

    TestSupport::FrameOnCanvas f;
    // The root has to be in place before the properties are set, because the paths given to them
    // start from it.
    f.canvas.SetKeyValueRoot(dynamic_cast<Context::PelluxContextBase&>(plugin->GetContext()).GetRootMap());
    f.canvas.CreateFont(0, FontDescription("Arial", 11.0f));
    auto* root = new Window(&f.frame, nullptr, "IO Panel");
    root->SetBounds(0, 0, 240, 120);
    f.frame.SetRootWindow(root);
    auto* panel = new IOReadoutPanel(&f.frame, root, "I/O Readout Panel", 0, IOMeterTest::PanelFlags());
    panel->SetBounds(40, 0, 190, 45);
    auto* meter = new IOLevelMeter(&f.frame, root, "Input IOLevelMeter", 1, nullptr, &element->GetInnerMeter(), panel,
                                   {-96.0f, 0.0f}, 0);
    meter->SetBounds(0, 0, 25, 112);
    // What the I/O panel's layout sets: every controller in the input element, the result stream.
    const char* const bound[][2] = {{"Enable Controller", "Enable"},
                                    {"Show Peak Hold Controller", "Show Peak Hold"},
                                    {"Readout Type Controller", "Readout Type"},
                                    {"Peak/RMS Scale Type Controller", "Peak/RMS Scale Type"},
                                    {"Meter Source Controller", "Meter Source"},
                                    {"LUFS Target Type Controller", "LUFS Target Type"},
                                    {"Peak Target Controller", "Peak Target"},
                                    {"Display Type", "Display Type"}};
    // Builds a full path for each property: "Enable Controller" is bound to "dsp.Level Meter
    // Input.Enable".
    for (const auto& [property, parameter] : bound)
        meter->SetStringProperty(property, String("dsp.Level Meter Input.") + parameter);
    meter->SetStringProperty("LevelMeter Stream Level Result Delegate",
                             "meter.Level Meter Input.LevelMeter Stream Level 0");
    // A stream path that found nothing would otherwise show only as a wait of 30 s without
    // results.
    ASSERT_EQ(meter->GetResultDelegates().size(), 1u);
    ASSERT_NE(meter->GetResultDelegates()[0], nullptr);
    // Comes after all the properties are set and before the controllers are looked up.
    meter->OnLayoutLoaded();
    Controller::BoolParam* const enable = meter->FindBoolController(IOLevelMeter::kEnableController);
    Controller::EnumParam* const display = meter->FindEnumController(IOLevelMeter::kDisplayTypeController);
    Controller::EnumParam* const scale = meter->FindEnumController(IOLevelMeter::kPeakRMSScaleTypeController);
    ASSERT_NE(enable, nullptr);
    ASSERT_NE(display, nullptr);
    ASSERT_NE(scale, nullptr);
    enable->SetValue(true);
    scale->SetValue(0);
    display->SetValue(1);
    ASSERT_EQ(meter->GetDisplayType(), 1u);

    std::atomic<bool> stop{false};
    // How many loud blocks are still wanted. The worker counts down after each block. If the store
    // lands after a block has chosen its amplitude, that quiet block uses up one count, so a
    // request for 2 yields one or two loud blocks.
    std::atomic<int> clipBlocks{0};
    // Until the join, the checks on the test's own thread are EXPECTs: an ASSERT would return and
    // destroy a joinable thread, which terminates the process.
    std::thread processing([&] {
        constexpr uint32_t kBlock = 512;
        std::vector<float> left(kBlock), right(kBlock);
        float* channels[2] = {left.data(), right.data()};
        Host::ProcessCall call;
        int64_t position = 0;
        while (!stop.load()) {
            const float amplitude = clipBlocks.load() > 0 ? 1.5f : kMinus6;
            // The phase is taken from the running position, so the sine goes on across blocks
            // without a jump: the second block starts at sample 512.
            for (uint32_t i = 0; i < kBlock; ++i)
                left[i] = right[i] =
                    amplitude * std::sin(6.2831853f * 997.0f * static_cast<float>(position + i) / kRate);
            call.Load(kBlock, channels, 2, position);
            // A failed ASSERT here leaves only the lambda. The worker ends, and the waits on the
            // other thread run into their deadline.
            ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic,
                                            HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock),
                                            Util::kProcessingThread, plugin.get(), call.Block().Data()),
                      0);
            if (clipBlocks.load() > 0)
                --clipBlocks;
            position += kBlock;
            // A block lasts 512 / 48000 s, about 10.7 ms, so with this short pause the signal can
            // run faster than real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Runs the UI's ticks until the condition holds or 30 s pass.
    const auto pumpUntil = [&](auto done) {
        // The deadline uses the steady clock, since the manual one moves only inside this loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // One interval makes the idle timer due, the pump runs its work, and then the meter
            // picks up what arrived.
            clock.Advance(interval);
            Win::PumpMessages();
            meter->UpdateLevels();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more, so a condition that became true in the last round still counts.
        return done();
    };
    const int32_t minus6 = meter->LevelToPixel(kMinus6);
    // Bar and text are awaited together, as they need not settle in the same update. One pixel of
    // play covers rounding of the level.
    const bool settled = pumpUntil([&] {
        return std::abs(meter->GetPositions(0).bar - minus6) <= 1 && panel->GetReadout(0)->GetText() == String("-6.0");
    });
    EXPECT_TRUE(settled);
    EXPECT_NEAR(meter->GetPositions(1).bar, minus6, 1);
    EXPECT_EQ(panel->GetReadout(1)->GetText(), String("-6.0"));
    EXPECT_EQ(panel->GetReadout(12)->GetText(), String("-6.0"));
    EXPECT_FALSE(meter->IsClipLatched(0));
    const std::shared_ptr<DIBits> steady = IOMeterTest::PaintAlone(*meter);
    // Positions count up from the bottom row, 111 in a meter 112 high, so this is the row just
    // under the top of the bar.
    EXPECT_EQ(IOMeterTest::PixelAt(*steady, 5, 111 - minus6 + 1), 0xFF00FF00u);

    clipBlocks.store(2);
    // 1.5 lies above full scale. Latch and count are awaited together before the light is painted.
    EXPECT_TRUE(pumpUntil([&] { return meter->IsClipLatched(0) && meter->GetClipCount(0) > 0; }));
    EXPECT_FALSE(meter->GetClipTexts()[0]->GetText().IsEmpty());
    const std::shared_ptr<DIBits> clipped = IOMeterTest::PaintAlone(*meter);
    EXPECT_EQ(IOMeterTest::PixelAt(*clipped, 5, 5), 0xFFFF0000u);

    meter->ClearClipIndicators();
    // Polled rather than checked at once, because the worker is still processing and new results
    // keep arriving.
    EXPECT_TRUE(
        pumpUntil([&] { return !meter->IsClipLatched(0) && !meter->IsClipLatched(1) && meter->GetClipCount(0) == 0; }));
    EXPECT_EQ(meter->GetClipTexts()[0]->GetText(), String(""));
    const std::shared_ptr<DIBits> cleared = IOMeterTest::PaintAlone(*meter);
    EXPECT_EQ(IOMeterTest::PixelAt(*cleared, 5, 5), 0xFF414346u);
    stop.store(true);
    // The worker uses the plugin, both atomics and other locals by reference, so it has to end
    // before they are destroyed.
    processing.join();
}

}  // namespace
}  // namespace UI
