/*
 * Drives one plugin instance through the numbered entry point and checks what comes back, what the
 * instance stores and what reaches the host. The fixture builds the instance against a recording
 * host, and its helpers send a selector with a thread index and an argument block. Locking is
 * tested by holding a lock on a second thread, making the call on a third and seeing whether it
 * finishes in time. The other tests fill the selector's block by hand, since the entry takes it as
 * an untyped pointer, and check the fields written back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"

namespace {

using namespace std::chrono_literals;
using HostProtocol::Selector;
using Util::kProcessingThread;
using Util::kUIThread;

constexpr uint32_t Number(Selector selector)
{
    return HostProtocol::ToNumber(selector);
}

// The instance linked into the test program, driven through the dispatcher.
class PluginDispatchTest : public ::testing::Test {
protected:
    // Also called from inside a test to swap in a fresh instance; the assignment deletes the one
    // before it.
    void SetUp() override { plugin_ = PluginTest::MakeInstance(host_, 44100.0f, 2); }

    int32_t Call(Selector selector, uint32_t threadIndex, void* args)
    {
        return PluginEntry::Dispatch(HostProtocol::kMagic, Number(selector), threadIndex, plugin_.get(), args);
    }

    // Holds a lock on another thread until released.
    class Holder {
    public:
        // Returns only once the other thread really has the lock, so a call started afterwards is
        // sure to meet it held. The same thread enters and leaves the lock.
        explicit Holder(Atomic::CriticalSection& lock)
            : thread_([this, &lock] {
                  lock.Enter();
                  held_.set_value();
                  release_.get_future().wait();
                  lock.Leave();
              })
        {
            held_.get_future().wait();
        }
        ~Holder() { Release(); }
        void Release()
        {
            // The join makes a second call do nothing, which the destructor relies on after an
            // explicit release; setting the promise twice would throw.
            if (thread_.joinable()) {
                release_.set_value();
                thread_.join();
            }
        }

    private:
        // Both promises must stay declared before the thread: members are built in declaration
        // order, and the thread uses them as soon as it starts.
        std::promise<void> held_;
        std::promise<void> release_;
        std::thread thread_;
    };

    // True when the call finishes while the lock is held elsewhere; otherwise it is let finish
    // after the release.
    bool RunsWhileHeld(Atomic::CriticalSection& lock, Selector selector, uint32_t threadIndex, void* args)
    {
        Holder holder(lock);
        auto call = std::async(std::launch::async, [&] { return Call(selector, threadIndex, args); });
        // A call that has not returned after 100 ms counts as waiting for the lock, so a call that
        // is merely that slow would be reported as blocked too.
        const bool finished = call.wait_for(100ms) == std::future_status::ready;
        // Must come before the result is fetched: a call that waits for this lock can't finish
        // until the holder lets go, and get() would hang.
        holder.Release();
        EXPECT_EQ(call.get(), 0);
        return finished;
    }

    // Declared before the instance so that it is destroyed after it, as the instance sends its
    // host calls here.
    Host::HostSide host_;
    std::unique_ptr<Plugin> plugin_;
};

TEST_F(PluginDispatchTest, EachSelectorTakesTheLockOfItsRule)
{
    struct Case {
        const char* what;
        Selector selector;
        uint32_t threadIndex;
        bool processingLock;
        bool uiLock;
    };
    const Case cases[] = {
        {"25 with index 7 takes the processing lock", Selector::TransformQuery, 7, true, false},
        {"25 with index 1 takes the UI lock", Selector::TransformQuery, kUIThread, false, true},
        {"27 with index 0 takes the processing lock", Selector::TransformNotify, kProcessingThread, true, false},
        {"5 with index 0 takes the processing lock", Selector::Initialize, kProcessingThread, true, false},
        {"35 with index 1 takes the UI lock", Selector::ReservedQuery, kUIThread, false, true},
        {"22 takes the processing lock", Selector::ResetProcessing, kProcessingThread, true, false},
        {"32 takes the UI lock", Selector::StateChunk, kUIThread, false, true},
        {"17 re-prepares under both", Selector::SetSampleRateAndLayout, kUIThread, true, true},
        {"20 with index 1 waits for the block in progress", Selector::RecalculateLatency, kUIThread, true, true},
        {"18 with index 1 takes the UI lock", Selector::GetLatency, kUIThread, false, true},
        {"39 takes none", Selector::Acknowledge39, kProcessingThread, false, false},
        {"40 takes none", Selector::HostSignal, kUIThread, false, false},
    };
    ThreadController& threads = plugin_->GetThreadController();
    float rate = 44100.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> block(64, 0);
        // Each re-prepare needs a new rate to do anything.
        const auto newRate = [&] {
            if (c.selector == Selector::SetSampleRateAndLayout) {
                // Each row makes two calls, so the rate goes from 44100 to 44101 and then 44102.
                // The rate fills the first four bytes; the 2 goes into the low byte of the layout
                // that follows.
                rate += 1.0f;
                std::memcpy(block.data(), &rate, sizeof rate);
                block[4] = 2;
            }
            return block.data();
        };
        // The locks are held one at a time, and the answer is the reverse of the table's entry: a
        // call that takes the lock must not finish. A selector marked for both therefore has to
        // stall in either check.
        EXPECT_EQ(RunsWhileHeld(*threads.GetProcessingLock(), c.selector, c.threadIndex, newRate()), !c.processingLock);
        EXPECT_EQ(RunsWhileHeld(*threads.GetUILock(), c.selector, c.threadIndex, newRate()), !c.uiLock);
    }
}

// The elements' processing lock is the one the entry holds for the processing thread: a lock
// taken on either side keeps the other out, and no order between two locks exists to break.
TEST_F(PluginDispatchTest, TheElementsProcessingLockIsTheEntrysProcessingSection)
{
    EXPECT_EQ(&plugin_->GetProcessingLock(), plugin_->GetThreadController().GetProcessingLock().get());
}

TEST_F(PluginDispatchTest, DestroyingTakesNoLock)
{
    // Kept alive here, so that the holders can leave them after the instance is gone.
    const auto processingLock = plugin_->GetThreadController().GetProcessingLock();
    const auto uiLock = plugin_->GetThreadController().GetUILock();
    // With both locks held by other threads, a destroy that asked for either would still be
    // waiting when the five seconds are up.
    Holder processing(*processingLock);
    Holder ui(*uiLock);
    auto call = std::async(std::launch::async, [&] { return Call(Selector::Destroy, kUIThread, nullptr); });
    ASSERT_EQ(call.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(call.get(), 0);
    // Selector 7 deleted it.
    static_cast<void>(plugin_.release());
    processing.Release();
    ui.Release();
}

TEST_F(PluginDispatchTest, TheHostSignalIsEmittedOnTheCallingThread)
{
    Trackable tracker;
    std::vector<std::thread::id> threads;
    plugin_->HostSignal().Connect(tracker, [&] { threads.push_back(std::this_thread::get_id()); });
    // Thread index 5 is neither the processing nor the UI index, so the thread seen by the slot
    // comes from the call and not from the number.
    EXPECT_EQ(Call(Selector::HostSignal, 5, nullptr), 0);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
}

TEST_F(PluginDispatchTest, RateAndLayoutAreStored)
{
    struct Case {
        float rate;
        int32_t layout;
    };
    // The second row changes only the layout and the third only the rate, so each value is also
    // seen to be stored when the other stays the same.
    const Case cases[] = {{96000.0f, 2}, {96000.0f, 1}, {48000.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        uint8_t block[8];
        std::memcpy(block, &c.rate, 4);
        std::memcpy(block + 4, &c.layout, 4);
        EXPECT_EQ(Call(Selector::SetSampleRateAndLayout, kProcessingThread, block), 0);
        EXPECT_EQ(plugin_->GetSampleRate(), c.rate);
        EXPECT_EQ(plugin_->GetChannelConfig(), c.layout);
    }
}

TEST_F(PluginDispatchTest, StartAndStop)
{
    Trackable tracker;
    int stops = 0;
    plugin_->StopSignal().Connect(tracker, [&] { ++stops; });
    EXPECT_FALSE(plugin_->IsReady());
    EXPECT_EQ(Call(Selector::Initialize, kUIThread, nullptr), 0);
    EXPECT_TRUE(plugin_->IsReady());
    EXPECT_EQ(Call(Selector::Uninitialize, kProcessingThread, nullptr), 0);
    EXPECT_EQ(stops, 1);
}

TEST_F(PluginDispatchTest, TakingTheStateClearsTheStillDefaultFlag)
{
    struct Case {
        uint32_t operation;
        bool stillDefault;
    };
    // The rows share one instance, so operation 2 has to stand last: the others must find the flag
    // still up and leave it so.
    const Case cases[] = {{0, true}, {1, true}, {4, true}, {5, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        HostProtocol::StateBlock block{};
        block.operation = c.operation;
        Call(Selector::StateChunk, kUIThread, &block);
        EXPECT_EQ(plugin_->IsStillDefault(), c.stillDefault);
    }
    // The loop has already lowered the flag on the old instance, where the last check would hold
    // even if setting a chunk did nothing.
    SetUp();
    HostProtocol::StateBlock set{};
    set.operation = HostProtocol::kStateSetChunk;
    EXPECT_EQ(Call(Selector::StateChunk, kUIThread, &set), 0);
    EXPECT_FALSE(plugin_->IsStillDefault());
}

TEST_F(PluginDispatchTest, TheInstanceIsBuiltWithItsTransform)
{
    EXPECT_TRUE(plugin_->HasTransform());
    EXPECT_FALSE(plugin_->IsConstructing());
    EXPECT_EQ(plugin_->GetChannelCount(), 2u);
}

// The wrapper says how many entries its buffer takes; the rest wait for its next call.
TEST_F(PluginDispatchTest, TheAllocationLogNeverOverrunsTheHostBuffer)
{
    for (uint64_t entry : {11u, 22u, 33u})
        plugin_->GetDiagnostics().RecordAllocation(entry);

    struct Step {
        uint32_t capacity;
        bool buffer;
        int32_t counter;
        uint32_t count;
        std::vector<uint64_t> copied;
    };
    // The count tells how many entries were waiting before the copy, not how many were copied.
    // With 11, 22 and 33 recorded, room for two reports 3 and copies 11 and 22; the next call with
    // room reports 1 and copies 33.
    const Step steps[] = {
        {8, false, 3, 3, {}},       // without a buffer the record stays
        {2, true, 3, 3, {11, 22}},  // two fit, one stays
        {0, true, 1, 1, {}},        // no room: nothing is taken
        {8, true, 1, 1, {33}},      // the last one empties the record
        {8, true, 0, 0, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "capacity " << step.capacity << " count " << step.count);
        // One cell more than the largest capacity of 8, all filled with a pattern, so a write past
        // the allowed entries shows up.
        std::vector<uint64_t> buffer(9, 0xEEEEEEEEEEEEEEEEull);
        // These start values match no expected result, which proves that the call wrote each
        // output itself.
        int32_t counter = -1;
        int32_t entrySize = -1;
        uint32_t count = 99;
        HostProtocol::AllocationLogBlock block{};
        block.counter = &counter;
        block.entrySize = &entrySize;
        block.entryCount = &count;
        block.entries = step.buffer ? buffer.data() : nullptr;
        block.entryCapacity = step.capacity;
        block.creationAddress = 5;
        EXPECT_EQ(Call(Selector::AllocationLog, kProcessingThread, &block), 0);
        EXPECT_EQ(counter, step.counter);
        EXPECT_EQ(entrySize, 200);
        EXPECT_EQ(count, step.count);
        EXPECT_EQ(block.creationAddress, 0u);
        for (size_t i = 0; i < buffer.size(); ++i) {
            if (i < step.copied.size()) {
                EXPECT_EQ(buffer[i], step.copied[i]);
            } else {
                EXPECT_EQ(buffer[i], 0xEEEEEEEEEEEEEEEEull) << i;
            }
        }
    }
}

TEST_F(PluginDispatchTest, AnAllocationLogWithoutItsOutputsIsRefused)
{
    int32_t value = 0;
    uint32_t count = 0;
    HostProtocol::AllocationLogBlock block{};
    // Of the three outputs only the entry size is left unset, and that alone must be enough for
    // the refusal.
    block.counter = &value;
    block.entryCount = &count;
    EXPECT_EQ(Call(Selector::AllocationLog, kUIThread, &block), 5);
}

TEST_F(PluginDispatchTest, GuardedDispatchAnswersAnExceptionWithACode)
{
    HostProtocol::CreateBlock block{};
    void* instance = nullptr;
    block.instanceOut = &instance;
    block.sampleRate = 48000.0f;
    testing::internal::CaptureStderr();
    const int32_t result =
        PluginEntry::GuardedDispatch(HostProtocol::kMagic, Number(Selector::Create), kUIThread, nullptr, &block);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, HostProtocol::kOperationFailed);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    // Selector and block are the same as above, so the different answer is due to the magic number
    // alone.
    EXPECT_EQ(PluginEntry::GuardedDispatch(1083, Number(Selector::Create), kUIThread, nullptr, &block),
              HostProtocol::kWrongMagic);
}

TEST_F(PluginDispatchTest, AFailureIsLoggedAsOneLine)
{
    testing::internal::CaptureStderr();
    // The line feed and the tab each become one space, hence the two spaces in the result; the
    // trailing carriage return and line feed are dropped and a single line end is added.
    PluginEntry::LogFailure("Entry", "first\n\tsecond\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Entry: first  second\n");
}

TEST_F(PluginDispatchTest, HostFlagAndNoticeGoToTheHost)
{
    host_.Clear();
    // The first call must arrive with thread index 1 and the byte 1, the second with thread index
    // 0 and the byte 0.
    EXPECT_EQ(plugin_->SendHostFlag(true, true), 0);
    EXPECT_EQ(plugin_->SendHostFlag(false, false), 0);
    EXPECT_EQ(plugin_->SendHostNotice(), 0);
    const auto calls = host_.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].selector, HostProtocol::kHostFlag);
    EXPECT_EQ(calls[0].threadIndex, 1);
    EXPECT_EQ(calls[0].data, std::vector<uint8_t>{1});
    EXPECT_EQ(calls[1].threadIndex, 0);
    EXPECT_EQ(calls[1].data, std::vector<uint8_t>{0});
    EXPECT_EQ(calls[2].selector, HostProtocol::kHostNotice);
    EXPECT_TRUE(calls[2].data.empty());
}

}  // namespace
