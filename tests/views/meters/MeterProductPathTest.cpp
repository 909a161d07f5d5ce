#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ThreadRoles.h"
#include "context/PelluxContextBase.h"
#include "dsp/meter/DataStreamResult.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/SmoothVectorscopeCalculator.h"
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
#include "tests/views/meters/ScopeWindow.h"
#include "ui/core/Window.h"
#include "views/meters/SmoothDataStreamMeterUI.h"

// The product's own stream behind the exported entry's dispatch: an instance processes a sine on
// a processing thread of its own while the UI thread pumps the instance's idle work, and a
// data-stream window bound by the product's key path receives the samples.
namespace UI {
namespace {

using DSP::Meter::DataStreamResult;
using SmoothDataStreamMeterUI::Impl;
using SmoothDataStreamMeterUI::StreamViews;

constexpr const char* kPath = "meter.AudioStreamer.SmoothNDimAudioDataStream";
constexpr const char* kStream = "SmoothNDimAudioDataStream 0";
constexpr float kRate = 48000.0f;
constexpr int kGridWidth = 200;
using UI::Point;

TEST(MeterProductPath, ABoundDataStreamWindowReceivesTheInstancesSamples)
{
    TestSupport::ManualTickCount clock(Win::GetTickCount());
    const Win::ScopedTickClock installed(clock);
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, kRate, 1);
    Win::PumpMessages();
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                    Util::kUIThread, plugin.get(), nullptr),
              0);
    const auto interval = static_cast<uint32_t>(plugin->Definition().GetIdleTimerInterval());

    // The editor's frame reaches the context's roots through its canvas.
    TestSupport::FrameOnCanvas f;
    f.canvas.SetKeyValueRoot(dynamic_cast<Context::PelluxContextBase&>(plugin->GetContext()).GetRootMap());
    Window window(&f.frame, nullptr, "Vectorscope");
    DSP::SmoothVectorscopeCalculator calculator(kRate, 2);
    calculator.SetGridWidth(kGridWidth);
    auto analyse = [&](const StreamViews& views) {
        calculator.Process(DSP::MultichannelBufferView<const float>(views.at(kStream)));
    };
    Impl impl(&window, "Meter Data Stream", kRate, {String(kStream)}, nullptr, analyse);
    window.SetStringProperty("Meter Data Stream Result Delegate", kPath);
    ASSERT_EQ(impl.GetResultDelegates().size(), 1u);
    auto* tap = dynamic_cast<DSP::Meter::MeterResultDelegate<DataStreamResult>*>(impl.GetResultDelegates()[0]);
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(tap->GetSubscriberCount(), 1);
    int batches = 0;
    Trackable counting;
    tap->GetResultsSignal().Connect(counting, [&] { ++batches; });

    // A 750 Hz sine on the left only: the Lissajous picture of it is a diagonal through the centre.
    std::atomic<bool> stop{false};
    std::thread processing([&] {
        constexpr uint32_t kBlock = 512;
        std::vector<float> left(kBlock), right(kBlock);
        float* channels[2] = {left.data(), right.data()};
        Host::ProcessCall call;
        int64_t position = 0;
        while (!stop.load()) {
            for (uint32_t i = 0; i < kBlock; ++i) {
                left[i] = 0.5f * std::sin(6.2831853f * 750.0f * static_cast<float>(position + i) / kRate);
                right[i] = 0.0f;
            }
            call.Load(kBlock, channels, 2, position);
            ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic,
                                            HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock),
                                            Util::kProcessingThread, plugin.get(), call.Block().Data()),
                      0);
            position += kBlock;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (batches < 4 && std::chrono::steady_clock::now() < deadline) {
        clock.Advance(interval);
        Win::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop.store(true);
    processing.join();
    ASSERT_GE(batches, 4);

    // What is pending goes to the calculator too, in blocks of a frame's worth.
    while (impl.GetFifo().Backlog() > 0)
        analyse(impl.GetFifo().Read(800));
    // One diagonal through the picture, well out from the centre.
    const std::vector<Point> lit = MeterUITest::LitCells(calculator);
    EXPECT_GT(lit.size(), 15u);
    EXPECT_TRUE(MeterUITest::OnOneDiagonal(lit, 40));

    // Unbound, the stream has no subscriber and stops.
    impl.SetResultDelegates({});
    EXPECT_EQ(tap->GetSubscriberCount(), 0);
    EXPECT_EQ(tap->GetShuttle(), nullptr);
}

}  // namespace
}  // namespace UI
