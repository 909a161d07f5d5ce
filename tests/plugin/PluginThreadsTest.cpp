#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "protocol/HostProtocol.h"
#include "tests/support/LoadedLibrary.h"

namespace {

using Host::ParameterAccess;
using Host::ParameterList;

constexpr uint32_t kProcessing = Util::kProcessingThread;
constexpr uint32_t kUI = Util::kUIThread;

int32_t SetFormat(const Host::PluginInstance& instance, float rate)
{
    Host::ArgumentBlock format(sizeof(HostProtocol::SampleRateAndLayoutBlock));
    format.Put<float>(offsetof(HostProtocol::SampleRateAndLayoutBlock, sampleRate), rate);
    format.Put<int32_t>(offsetof(HostProtocol::SampleRateAndLayoutBlock, channelConfig), HostProtocol::kChannelStereo);
    return instance.Call(HostProtocol::Selector::SetSampleRateAndLayout, kUI, format.Data());
}

// The host's processing thread: runs blocks of a test tone until it is stopped.
class BlockThread {
public:
    explicit BlockThread(const Host::PluginInstance& instance)
        : thread_([this, &instance] {
              std::vector<float> left(256), right(256);
              float* channels[] = {left.data(), right.data()};
              HostProtocol::ProcessBlockArgs args{};
              args.frameCount = 256;
              args.channels = channels;
              for (uint32_t block = 0; !stop_; ++block) {
                  for (size_t n = 0; n < left.size(); ++n) {
                      left[n] = 0.5f * std::sin(0.01f * static_cast<float>(block * 256 + n));
                      right[n] = -left[n];
                  }
                  if (instance.Call(HostProtocol::Selector::ProcessBlock, kProcessing, &args) != 0)
                      ++failures_;
                  ++blocks_;
              }
          })
    {
    }
    ~BlockThread() { Stop(); }

    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // Returns once the thread has run another block (or after a few seconds).
    void WaitForABlock() const
    {
        const int seen = blocks_;
        for (int wait = 0; wait < 5000 && blocks_ == seen; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int Blocks() const { return blocks_; }
    int Failures() const { return failures_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> blocks_{0};
    std::atomic<int> failures_{0};
    std::thread thread_;
};

// What the UI thread asks while blocks run: the latency selectors and both parameter lists, with
// every few rounds a re-preparation at the other rate, which re-creates the elements that do not
// take a new rate in place. Run under ThreadSanitizer, nothing here may race.
TEST(PluginThreadsTest, UISelectorsRunBesideBlocksAndRePreparations)
{
    const Host::PluginLibrary* library = PluginTest::LoadedLibrary();
    ASSERT_NE(library, nullptr);
    Host::HostSide host;
    Host::PluginInstance instance(*library, host);
    ASSERT_EQ(instance.CreateResult(), 0);
    ASSERT_EQ(SetFormat(instance, 48000.0f), 0);

    const ParameterAccess lists[] = {ParameterAccess(instance, ParameterList::kAutomatable),
                                     ParameterAccess(instance, ParameterList::kFull)};
    int failures = 0;
    BlockThread blocks(instance);
    for (int round = 0; round < 24; ++round) {
        blocks.WaitForABlock();
        for (const ParameterAccess& list : lists) {
            uint32_t count = 0;
            failures += list.Count(kUI, count) != 0;
            std::vector<Host::ParameterInfo> parameters;
            failures += list.Describe(parameters) != 0;
            if (count == 0)
                continue;
            const uint32_t index = static_cast<uint32_t>(round) % count;
            float value = 0.0f;
            failures += list.Get(kUI, index, value) != 0;
            failures += list.Set(kUI, index, round % 2 == 0 ? 0.25f : 0.75f) != 0;
        }
        for (uint32_t selector : {18u, 19u, 20u}) {
            Host::ArgumentBlock answer(8);
            failures += instance.Call(selector, kUI, answer.Data()) != 0;
        }
        if (round % 6 == 5)
            failures += SetFormat(instance, round % 12 == 5 ? 44100.0f : 48000.0f) != 0;
    }
    blocks.WaitForABlock();
    blocks.Stop();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(blocks.Failures(), 0);
    EXPECT_GT(blocks.Blocks(), 24);
}

// A host that loads a session, or scans its plug-ins, on several threads makes and destroys
// instances on all of them at once: everything process-wide that an instance's life touches (the
// profiler registry, the factory, the settings store, the usage report's client id, the FFT plans)
// must take that. Each thread makes, runs and destroys its instances one after the other, so that
// creations meet destructions and the first creation of the process meets others.
TEST(PluginThreadsTest, InstancesComeAndGoOnManyHostThreadsAtOnce)
{
    const Host::PluginLibrary* library = PluginTest::LoadedLibrary();
    ASSERT_NE(library, nullptr);
    constexpr int kThreads = 12;
    constexpr int kInstancesPerThread = 40;
    constexpr int kBlocks = 20;
    std::atomic<int> failures{0};
    std::atomic<int> made{0};
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Host::HostSide host(Host::HostSide::Unrecorded{});
            std::vector<float> left(256), right(256);
            float* channels[] = {left.data(), right.data()};
            // Every thread starts its first creation at the same moment.
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            for (int i = 0; i < kInstancesPerThread; ++i) {
                Host::PluginInstance instance(*library, host);
                if (instance.CreateResult() != 0) {
                    ++failures;
                    continue;
                }
                Host::ArgumentBlock start(16);
                if (SetFormat(instance, t % 2 == 0 ? 48000.0f : 44100.0f) != 0 ||
                    instance.Call(HostProtocol::Selector::Initialize, kUI, start.Data()) != 0) {
                    ++failures;
                    continue;
                }
                HostProtocol::ProcessBlockArgs args{};
                args.frameCount = 256;
                args.channels = channels;
                for (int block = 0; block < kBlocks; ++block) {
                    for (size_t n = 0; n < left.size(); ++n) {
                        left[n] = 0.25f * std::sin(0.02f * static_cast<float>(block * 256 + static_cast<int>(n)));
                        right[n] = left[n];
                    }
                    if (instance.Call(HostProtocol::Selector::ProcessBlock, kProcessing, &args) != 0)
                        ++failures;
                }
                ++made;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(made.load(), kThreads * kInstancesPerThread);
}

}  // namespace
