// The instance's block profiling with performance logging switched on: the monitor reads the
// switch once per process, so every test of this program plants it before the monitor's first use.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/PerformanceMonitor.h"
#include "dsp/framework/PerformanceProfiler.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Utf8.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/InProcessInstance.h"

namespace {

using DSP::PerformanceMeasurement;
using DSP::PerformanceMonitor;

constexpr HostProtocol::Selector kProcess = HostProtocol::Selector::ProcessBlock;
constexpr HostProtocol::Selector kEditor = HostProtocol::Selector::EditorCommand;
constexpr HostProtocol::Selector kNotify = HostProtocol::Selector::HostNotification;
constexpr uint32_t kUI = HostProtocol::kUIThread;

// Collect leaves the profiler's log in place: the first test reads the same logs again after this
// and still finds their entries.
std::vector<uint32_t> FramesOf(const DSP::PerformanceProfiler& profiler)
{
    std::vector<PerformanceMeasurement> log;
    profiler.Collect(log);
    std::vector<uint32_t> frames;
    for (const PerformanceMeasurement& measured : log)
        frames.push_back(measured.frames);
    return frames;
}

// The product's instance, linked in and started as a host starts it, over a process monitor that
// logs.
class LoggingInstance : public ::testing::Test {
protected:
    // The checks are EXPECT because gtest's fatal assertions return from the function, which a
    // constructor doesn't allow.
    LoggingInstance()
    {
        Util::ConfigFile(PerformanceMonitor::kSettingsKey).SetBool("EnablePerfLogging", true);
        plugin_ = PluginTest::MakeInstance(host_);
        Host::ArgumentBlock start(16);
        EXPECT_EQ(Call(HostProtocol::Selector::Initialize, kUI, start.Data()), 0);
    }
    ~LoggingInstance() override
    {
        // The instance goes first, then the messages its teardown may have left in this thread's
        // queue are dispatched, so that none reach the next test. A test may already have reset
        // plugin_; a second reset does nothing.
        plugin_.reset();
        Win::PumpMessages();
    }
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use
    // profilers that depend on the switch.
    void SetUp() override { ASSERT_TRUE(PerformanceMonitor::Instance().IsLoggingEnabled()); }

    int32_t Call(HostProtocol::Selector selector, uint32_t threadIndex, void* args)
    {
        return PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(selector), threadIndex, plugin_.get(),
                                     args);
    }
    // At most 20000 frames, the length of left_ and right_, which every call reuses.
    int32_t Process(uint32_t frames)
    {
        HostProtocol::ProcessBlockArgs args{};
        args.frameCount = frames;
        args.channels = channels_.data();
        args.transport = &transport_;
        return Call(kProcess, HostProtocol::kProcessingThread, &args);
    }
    int32_t SetFormat(float sampleRate, int32_t layout)
    {
        // The rate sits in bytes 0 to 3 and the layout in bytes 4 to 7; memcpy writes them without
        // relying on the byte array's alignment.
        uint8_t block[8];
        std::memcpy(block, &sampleRate, 4);
        std::memcpy(block + 4, &layout, 4);
        return Call(HostProtocol::Selector::SetSampleRateAndLayout, kUI, block);
    }
    // The host's console line, handed to the open editor's console.
    int32_t ConsoleLine(const std::string& line)
    {
        // The block holds the text's address as a 64-bit integer and its length without a
        // terminator, so the line has to live until Call returns.
        HostProtocol::HostNotificationBlock block{Plugin::kNoticeEditorText, static_cast<uint32_t>(line.size()),
                                                  static_cast<uint64_t>(reinterpret_cast<uintptr_t>(line.data()))};
        return Call(kNotify, kUI, &block);
    }
    int32_t OpenEditor()
    {
        HostProtocol::EditorBlock block{};
        return Call(kEditor, kUI, &block);
    }
    // Look it up anew after a format change instead of keeping the reference: SetFormat makes the
    // transform replace its profiler.
    DSP::PerformanceProfiler& TransformProfiler() const { return *plugin_->GetTransform()->GetProfiler(); }

    // Declared before plugin_, so it is built before the instance made from it and destroyed after
    // it.
    Host::HostSide host_;
    std::unique_ptr<Plugin> plugin_;
    std::vector<float> left_ = std::vector<float>(20000);
    std::vector<float> right_ = std::vector<float>(20000);
    // Takes the addresses of the two buffers, so it must stay declared after them, and they must
    // not be resized.
    std::array<float*, 2> channels_{left_.data(), right_.data()};
    HostProtocol::TransportBlock transport_{};
};

TEST_F(LoggingInstance, EachCallIsTimedWholeAndEachSubBlockByTheTransform)
{
    ASSERT_NE(plugin_->GetTransform()->GetProfiler(), nullptr);
    ASSERT_EQ(Process(20000), 0);
    ASSERT_EQ(Process(512), 0);
    EXPECT_EQ(FramesOf(plugin_->GetProfiler()), (std::vector<uint32_t>{20000, 512}));
    // The transform gets at most 8192 frames at a time: 20000 is split into 8192 + 8192 + 3616,
    // while 512 passes as one piece. The instance's own log above keeps one entry for each call.
    EXPECT_EQ(FramesOf(TransformProfiler()), (std::vector<uint32_t>{8192, 8192, 3616, 512}));

    std::vector<PerformanceMeasurement> whole;
    std::vector<PerformanceMeasurement> parts;
    plugin_->GetProfiler().Collect(whole);
    TransformProfiler().Collect(parts);
    ASSERT_EQ(parts.size(), 4u);
    // The first three parts belong to the 20000-frame call; parts[3] is the 512-frame call and
    // stays out of the sum.
    EXPECT_GE(whole[0].seconds, parts[0].seconds + parts[1].seconds + parts[2].seconds) << "the call holds its parts";
}

TEST_F(LoggingInstance, TheInstancesProfilerIsThereWhileTheInstanceIsAndFollowsItsRate)
{
    // Asks the monitor again at each use, since the list changes during the test.
    const auto listed = [] { return PerformanceMonitor::Instance().GetProfilers(); };
    DSP::PerformanceProfiler* own = &plugin_->GetProfiler();
    EXPECT_EQ(own->GetName(), "Plugin");
    EXPECT_FALSE(own->GetGroup());
    EXPECT_TRUE(own->GetParentName().IsEmpty());
    EXPECT_EQ(own->GetSamplingRate(), 48000.0f);
    // Compares addresses and order: the instance's profiler comes before the transform's.
    EXPECT_EQ(listed(), (std::vector<DSP::PerformanceProfiler*>{own, &TransformProfiler()}));

    ASSERT_EQ(SetFormat(96000.0f, HostProtocol::kChannelStereo), 0);
    EXPECT_EQ(own->GetSamplingRate(), 96000.0f);
    ASSERT_TRUE(own->GetSecondsPerFrame());
    EXPECT_DOUBLE_EQ(*own->GetSecondsPerFrame(), 1.0 / 96000.0);
    EXPECT_EQ(TransformProfiler().GetSamplingRate(), 96000.0f);
    EXPECT_EQ(listed().size(), 2u) << "the transform's profiler was replaced, not added";

    plugin_.reset();
    // Both profilers leave the list with the instance; own dangles from here on and may not be
    // used.
    EXPECT_TRUE(listed().empty());
}

TEST_F(LoggingInstance, MeasuringBlocksAllocatesNothing)
{
    // One block of the largest size runs before counting starts, so what a first call may set up
    // isn't counted.
    ASSERT_EQ(Process(20000), 0);
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(Process(i % 2 == 0 ? 512 : 20000), 0);
    // Read before FramesOf, which allocates vectors of its own. The nine entries below are the
    // first block and the eight of the loop.
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(FramesOf(plugin_->GetProfiler()).size(), 9u);
}

// Every message box the scope shows, answered with OK.
class Boxes {
public:
    // The script captures this, which is why copying is deleted. The member shown is declared
    // before previous_, so it exists by the time the script is installed.
    Boxes()
        : previous_(Win::SetMessageBoxScript([this](const Win::MessageBoxRequest& request) {
              shown.push_back({Win::Utf8FromUtf16(request.caption), Win::Utf8FromUtf16(request.text)});
              return Win::IDOK;
          }))
    {
    }
    ~Boxes() { Win::SetMessageBoxScript(previous_); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;

    struct Shown {
        std::string caption;
        std::string text;
    };
    std::vector<Shown> shown;

private:
    Win::MessageBoxScript previous_;
};

// Text after the last break counts as a line even when empty: "a\nb\n" gives "a", "b" and "", and
// an empty text gives one empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

TEST_F(LoggingInstance, TheHostsConsoleCopiesTheInstancesBlockTimings)
{
    ASSERT_EQ(OpenEditor(), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Process(512), 0);
    Boxes boxes;
    ASSERT_EQ(ConsoleLine("perf copylog plugin"), HostProtocol::kDone);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Performance Logged");
    EXPECT_EQ(boxes.shown[0].text, "Profiler Plugin results are on the clipboard.");

    const std::vector<std::string> lines = Lines(Util::GetClipboardText(nullptr, 1 << 16).Bytes());
    // Four heading lines, three rows and the empty piece after the last break make eight.
    ASSERT_EQ(lines.size(), 8u) << "three rows, each ended by a line break";
    EXPECT_EQ(lines[0], "Profiler Plugin");
    EXPECT_EQ(lines[1], "Sampling rate 48000 Hz");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Samples\tElapsed (ms)\tBuffer Time (ms)\t% CPU");
    for (size_t row = 4; row < 7; ++row) {
        SCOPED_TRACE(lines[row]);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(lines[row].rfind("512\t", 0), 0u);
        // 512 / 48000 s is 10.667 ms, printed as 10.67; the tabs make it match the whole column.
        // Elapsed time and load differ between runs and aren't compared.
        EXPECT_NE(lines[row].find("\t10.67\t"), std::string::npos) << "512 frames at 48 kHz";
    }
    EXPECT_EQ(lines[7], "");
}

// The console reads the logs, clears them and pauses logging on the UI thread while the
// processing thread times blocks into them.
TEST_F(LoggingInstance, TheConsoleReadsTheLogsWhileBlocksAreProcessed)
{
    ASSERT_EQ(OpenEditor(), 0);
    ASSERT_EQ(Process(512), 0);
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    // The thread has its own buffers and arguments and shares only the instance and the two
    // atomics with the test. Until the join no fatal assertion may be used here, because returning
    // with a joinable thread ends the program.
    std::thread processing([&] {
        std::vector<float> left(512);
        std::vector<float> right(512);
        std::array<float*, 2> channels{left.data(), right.data()};
        HostProtocol::TransportBlock transport{};
        HostProtocol::ProcessBlockArgs args{};
        args.frameCount = 512;
        args.channels = channels.data();
        args.transport = &transport;
        while (!done.load()) {
            Call(kProcess, HostProtocol::kProcessingThread, &args);
            blocks.fetch_add(1);
        }
    });
    Boxes boxes;
    for (int round = 0; round < 40; ++round) {
        // Holds each round back until four more blocks are finished, 156 by round 39, so the
        // commands are spread over running processing.
        while (blocks.load() < round * 4)
            std::this_thread::yield();
        ConsoleLine("perf copylog plugin");
        ConsoleLine("perf copylog 0");
        if (round % 5 == 0)
            ConsoleLine("perf clearlog");
        // Rounds 0, 14 and 28 send pause 1 and rounds 7, 21 and 35 send pause 0, so blocks run in
        // both states.
        if (round % 7 == 0)
            ConsoleLine(round % 2 == 0 ? "perf pause 1" : "perf pause 0");
    }
    done = true;
    processing.join();
    // The monitor is shared by the whole process, so logging is left unpaused for later tests.
    ConsoleLine("perf pause 0");
    // Counts by caption, and only asks for more than none, because how many copies find entries
    // depends on timing.
    const auto copied = std::count_if(boxes.shown.begin(), boxes.shown.end(),
                                      [](const Boxes::Shown& box) { return box.caption == "Performance Logged"; });
    EXPECT_GT(copied, 0);
}

}  // namespace
