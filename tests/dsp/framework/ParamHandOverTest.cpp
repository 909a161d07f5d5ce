#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/AllocationCounter.h"
#include "tests/support/ParamTestElement.h"

namespace {

using DSP::kUISide;

constexpr int kSets = 2000;

// A processing thread that runs blocks (lock, flush) until told to stop, counting what it
// allocates while inside them.
class ProcessingThread {
public:
    ProcessingThread(DSPTest::TestHost& host, DSP::ElementImpl& element)
        : thread_([this, &host, &element] {
              while (!stop_) {
                  Atomic::CriticalSection::ScopedLock lock(host.GetProcessingLock());
                  TestSupport::AllocationCounter counter;
                  element.FlushCommands();
                  allocations_ += counter.Count();
                  ++blocks_;
              }
          })
    {
    }
    ~ProcessingThread() { Stop(); }

    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    std::size_t Allocations() const { return allocations_; }
    int Blocks() const { return blocks_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> allocations_{0};
    std::atomic<int> blocks_{0};
    std::thread thread_;
};

TEST(ParamHandOverTest, BusyHostCarriesEveryUISetToTheProcessingThread)
{
    DSPTest::TestHost host;
    host.busy = true;
    float gain = 0.0f;
    std::atomic<int> dspChanges{0};
    DSPTest::ParamTestElement element{&host};
    const unsigned int index =
        element.AddFloat("Gain", &gain, {0, 1}, 0, {}, [&](float, DSP::ParamChangeFlags) { ++dspChanges; });
    DispatchInfo<float>& record = element.GetRecord<float>(index);

    ProcessingThread processing(host, element);
    float shown = 0.0f;
    bool wentBack = false;
    for (int i = 1; i <= kSets; ++i) {
        const float value = static_cast<float>(i) / kSets;
        record.Set(kUISide, value, {0, 1});
        // The UI thread's idle work: completions and the pull pass. The UI copy only moves forward.
        element.DrainCommands();
        element.DispatchParamChanges();
        wentBack = wentBack || record.GetUIValue() < shown;
        shown = record.GetUIValue();
    }
    // The UI thread keeps draining while it waits: the completion queue holds only so many
    // finished commands, and the rest run once a drain made room.
    while (record.GetPendingUpdates() != 0) {
        element.DrainCommands();
        std::this_thread::yield();
    }
    processing.Stop();
    element.DrainCommands();
    element.DispatchParamChanges();

    EXPECT_FALSE(wentBack);
    EXPECT_EQ(gain, 1.0f);
    EXPECT_EQ(record.GetUIValue(), 1.0f);
    EXPECT_EQ(dspChanges.load(), kSets);
    EXPECT_EQ(processing.Allocations(), 0u);
    EXPECT_GT(processing.Blocks(), 0);
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

TEST(ParamHandOverTest, IdleHostRunsAtOnceOrDefersWithoutWaiting)
{
    // The host is idle, so a post tries the lock: it runs the command at once when it gets it
    // and leaves it for the processing thread's next flush when that thread holds it.
    DSPTest::TestHost host;
    unsigned int mode = 0;
    DSPTest::ParamTestElement element{&host};
    const unsigned int index = element.AddEnum("Mode", &mode, {0, kSets}, 0, nullptr);
    DispatchInfo<unsigned int>& record = element.GetRecord<unsigned int>(index);

    ProcessingThread processing(host, element);
    for (unsigned int i = 1; i <= kSets; ++i) {
        element.GetTable().SetValue(index, kUISide, i, {0, 1});
        element.DrainCommands();
    }
    // The UI thread keeps draining while it waits: the completion queue holds only so many
    // finished commands, and the rest run once a drain made room.
    while (record.GetPendingUpdates() != 0) {
        element.DrainCommands();
        std::this_thread::yield();
    }
    processing.Stop();
    element.DrainCommands();

    EXPECT_EQ(mode, static_cast<unsigned int>(kSets));
    EXPECT_EQ(processing.Allocations(), 0u);
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

}  // namespace
