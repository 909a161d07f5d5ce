#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/meter/DataStreamResult.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/RecordingOverlayPlatform.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/MeterTestSupport.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/Window.h"
#include "views/meters/SmoothDataStreamMeterUI.h"

namespace UI {
namespace SmoothDataStreamMeterUI {
namespace {

using DSP::Meter::DataStreamResult;

// A result of one stereo stream "S" whose samples count frames on from `first` (left) and the
// same negated (right), so that every frame tells where it came from.
std::unique_ptr<DataStreamResult> Block(uint32_t frames, float first)
{
    auto result = std::make_unique<DataStreamResult>();
    result->streamNames = {{0, String("S")}};
    auto& buffer = result->buffers.try_emplace(0, 2u, frames).first->second;
    for (uint32_t i = 0; i < frames; ++i) {
        buffer.GetChannelPointers()[0][i] = first + static_cast<float>(i);
        buffer.GetChannelPointers()[1][i] = -(first + static_cast<float>(i));
    }
    return result;
}

// The chunks that reach the overflow consumer: their sizes, and whether their frames came in
// order, oldest first, continuing where the previous chunk ended.
struct Consumed {
    std::vector<uint32_t> sizes;
    float next = 0.0f;
    bool inOrder = true;

    OverflowConsumer Consumer()
    {
        return [this](const StreamViews& views) {
            const DSP::MultichannelBufferView<float>& view = views.at("S");
            sizes.push_back(view.GetNumFrames());
            for (uint32_t i = 0; i < view.GetNumFrames(); ++i) {
                inOrder = inOrder && view.GetChannel(0)[i] == next && view.GetChannel(1)[i] == -next;
                next += 1.0f;
            }
        };
    }
};

struct DataStreamFifo : ::testing::Test {
    // Outlives the frame, which lets go of its layers on it.
    TestSupport::RecordingOverlayPlatform platform;
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Window meterWindow{&f.frame, &root, "Meter"};
    Signal<> reset;
    Trackable tracker;
    int resets = 0;
    Consumed consumed;
    std::unique_ptr<Impl> impl;
    float written = 0.0f;

    DataStreamFifo()
    {
        platform.SetFrameRate(60.0f);
        f.frame.GetOverlays().SetOverlayPlatform(&platform);
        reset.Connect(tracker, [this] { ++resets; });
        impl = std::make_unique<Impl>(&meterWindow, "Meter Data Stream", 44100.0f, std::vector<String>{"S"}, &reset,
                                      consumed.Consumer());
    }
    // Frames as the provider delivers them, numbered on from the last ones.
    void Deliver(uint32_t frames)
    {
        std::unique_ptr<DataStreamResult> result = Block(frames, written);
        written += static_cast<float>(frames);
        std::vector<DataStreamResult*> batch{result.get()};
        impl->HandleResults(batch);
    }
    // The frames that went neither to the consumer nor are pending.
    float Lost() const { return written - consumed.next - static_cast<float>(impl->GetFifo().Backlog()); }
};

TEST_F(DataStreamFifo, AnOverflowingWriteHandsChunksOutUntilTheTargetBacklogIsLeft)
{
    EXPECT_EQ(impl->GetFifo().GetCapacity(), 13230);
    EXPECT_TRUE(meterWindow.GetStringProperty("Meter Data Stream Result Delegate").has_value());
    Deliver(12000);
    EXPECT_EQ(impl->GetFifo().Backlog(), 12000);
    EXPECT_TRUE(consumed.sizes.empty());
    Deliver(2000);
    // Chunks of 735 frames (60 steps per second) until at most 2205 frames (50 ms) are pending.
    EXPECT_EQ(consumed.sizes, std::vector<uint32_t>(17, 735u));
    EXPECT_TRUE(consumed.inOrder);
    EXPECT_EQ(impl->GetFifo().Backlog(), 1505);
    EXPECT_EQ(Lost(), 0.0f);
    // What is pending is the newest, in order.
    const StreamViews& pending = impl->GetFifo().Read(5000);
    ASSERT_EQ(pending.at("S").GetNumFrames(), 1505u);
    EXPECT_EQ(pending.at("S").GetChannel(0)[0], 14000.0f - 1505.0f);
    EXPECT_EQ(pending.at("S").GetChannel(1)[1504], -13999.0f);
}

TEST_F(DataStreamFifo, HiddenEveryWriteLeavesAtMostOneChunk)
{
    root.Hide();
    for (uint32_t frames : {1024u, 100u, 5000u, 1024u, 20000u, 735u, 736u, 1u}) {
        SCOPED_TRACE(frames);
        Deliver(frames);
        EXPECT_LE(impl->GetFifo().Backlog(), 735);
        EXPECT_EQ(Lost(), 0.0f);
    }
    EXPECT_TRUE(consumed.inOrder);
    for (uint32_t size : consumed.sizes)
        EXPECT_EQ(size, 735u);
    // Shown again, the backlog may grow to the 50 ms target.
    root.Show();
    Deliver(2000);
    EXPECT_GT(impl->GetFifo().Backlog(), 735);
}

TEST_F(DataStreamFifo, ResultsThatCannotBeStoredChangeNothing)
{
    Deliver(300);
    // A first stream without frames.
    std::unique_ptr<DataStreamResult> empty = Block(0, 0.0f);
    // Streams of unequal length: nothing of either is stored.
    std::unique_ptr<DataStreamResult> unequal = Block(100, 0.0f);
    unequal->streamNames[1] = String("T");
    unequal->buffers.try_emplace(1, 2u, 90u);
    for (DataStreamResult* result : {empty.get(), unequal.get()}) {
        std::vector<DataStreamResult*> batch{result};
        impl->HandleResults(batch);
        EXPECT_EQ(impl->GetFifo().Backlog(), 300);
    }
    // Outside a frame nothing is stored either.
    Window::SetFrame(&meterWindow, nullptr);
    Deliver(100);
    EXPECT_EQ(impl->GetFifo().Backlog(), 300);
}

TEST_F(DataStreamFifo, AnotherDelegateEmptiesTheFifoAndResetsTheRate)
{
    MeterUITest::FakeProvider<DataStreamResult> provider("Stream");
    Deliver(3000);
    for (int i = 0; i < 100; ++i)
        impl->GetRateController().Update(10000);
    ASSERT_NE(impl->GetRateController().GetOutputRate(), 44100.0f);
    impl->SetResultDelegate(&provider, String("Meter Data Stream"));
    EXPECT_EQ(impl->GetFifo().Backlog(), 0);
    EXPECT_EQ(impl->GetRateController().GetOutputRate(), 44100.0f);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(provider.subscribers, 1);
    // What the provider delivers reaches the FIFO.
    std::unique_ptr<DataStreamResult> result = Block(512, 0.0f);
    provider.Deliver({result.get()});
    EXPECT_EQ(impl->GetFifo().Backlog(), 512);
}

// The rate settles at 0.8 x nominal when the backlog stays at or below a quarter of the target
// (2205 frames), at nominal from half to 1.2 x the target, and at 1.2 x nominal from 1.5 x on.
TEST_F(DataStreamFifo, TheRateSpeedsUpWithTheBacklog)
{
    struct Case {
        float fraction;
        float rate;
    };
    const Case cases[] = {{0.0f, 0.8f}, {0.25f, 0.8f}, {0.375f, 0.9f}, {0.5f, 1.0f}, {1.0f, 1.0f},
                          {1.2f, 1.0f}, {1.35f, 1.1f}, {1.5f, 1.2f},   {4.0f, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        Lumavane::FrameRateController& controller = impl->GetRateController();
        controller.Reset();
        const auto backlog = static_cast<uint32_t>(c.fraction * 2205.0f);
        for (int i = 0; i < 61; ++i)
            ASSERT_EQ(controller.Update(backlog), 44100.0f) << i;
        float rate = 0.0f;
        for (int i = 0; i < 6000; ++i)
            rate = controller.Update(backlog);
        EXPECT_NEAR(rate / 44100.0f, c.rate, 0.002f);
    }
}

// A capacity of at most one chunk (no nominal rate, or a slow animation) can neither hand a chunk
// out nor take a frame in once it is full: the write still ends, keeping the newest frames.
TEST_F(DataStreamFifo, AWriteEndsWhenTheCapacityIsAtMostOneChunk)
{
    struct Case {
        float nominal;
        float animation;
    };
    // 20 Hz at 60 steps a second: a chunk rounds to no frames while the capacity holds six.
    for (const Case c : {Case{0.0f, 60.0f}, Case{44100.0f, 3.0f}, Case{44100.0f, 1.0f}, Case{20.0f, 60.0f}}) {
        SCOPED_TRACE(c.animation);
        platform.SetFrameRate(c.animation);
        Impl slow(&meterWindow, "Meter Data Stream", c.nominal, std::vector<String>{"S"}, nullptr, OverflowConsumer());
        auto run = std::async(std::launch::async, [&] {
            float first = 0.0f;
            for (int k = 0; k < 20; ++k) {
                std::unique_ptr<DataStreamResult> result = Block(1024 * (k + 1), first);
                first += static_cast<float>(1024 * (k + 1));
                std::vector<DataStreamResult*> batch{result.get()};
                slow.HandleResults(batch);
            }
            return first;
        });
        if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the write did not end";
            std::_Exit(1);
        }
        const float last = run.get() - 1.0f;
        const StreamFifo& fifo = slow.GetFifo();
        EXPECT_LE(fifo.Backlog(), fifo.GetCapacity());
        if (fifo.Backlog() > 0) {
            EXPECT_EQ(fifo.GetStreams().at("S").GetChannelSpans()[0][static_cast<size_t>(fifo.Backlog() - 1)], last);
        }
    }
}

// The append keeps the newest frames within the capacity: the oldest unread frames go first, then
// the oldest incoming ones; the read position starts again at 0.
TEST(StreamFifoTest, AppendDropsTheOldestBeyondTheCapacity)
{
    StreamFifo fifo(10, {String("S")});
    std::unique_ptr<DataStreamResult> first = Block(8, 0.0f), second = Block(6, 100.0f), third = Block(30, 200.0f);
    EXPECT_EQ(fifo.Append(first->StreamViews(), 0, 8), 0);
    EXPECT_EQ(fifo.Read(3).at("S").GetNumFrames(), 3u);
    EXPECT_EQ(fifo.Backlog(), 5);
    EXPECT_EQ(fifo.Append(second->StreamViews(), 0, 6), 1);
    EXPECT_EQ(fifo.GetReadPosition(), 0);
    const std::vector<float> expected{4, 5, 6, 7, 100, 101, 102, 103, 104, 105};
    const StreamViews& all = fifo.Read(100);
    ASSERT_EQ(all.at("S").GetNumFrames(), 10u);
    EXPECT_EQ(std::vector<float>(all.at("S").GetChannel(0), all.at("S").GetChannel(0) + 10), expected);
    // More incoming than the capacity: only its newest frames stay; a range limits what is taken.
    EXPECT_EQ(fifo.Append(third->StreamViews(), 5, 20), 10);
    EXPECT_EQ(fifo.Backlog(), 10);
    EXPECT_EQ(fifo.Read(1).at("S").GetChannel(0)[0], 215.0f);
    // Another channel count starts the stream again with the new frames only.
    std::unique_ptr<DataStreamResult> mono = Block(4, 300.0f);
    mono->buffers.at(0) = DSP::MultichannelBuffer(1, 4);
    EXPECT_EQ(fifo.Append(mono->StreamViews(), 0, 4), 0);
    EXPECT_EQ(fifo.Backlog(), 4);
    EXPECT_EQ(fifo.GetStreams().at("S").GetNumChannels(), 1u);
    // A FIFO of no streams stores nothing.
    StreamFifo none(10, {});
    EXPECT_EQ(none.Append(first->StreamViews(), 0, 8), 0);
    EXPECT_EQ(none.Backlog(), 0);
}

TEST_F(DataStreamFifo, WritesAndReadsAllocateNothingOnceTheBuffersExist)
{
    std::unique_ptr<DataStreamResult> result = Block(1024, 0.0f);
    std::vector<DataStreamResult*> batch{result.get()};
    impl->HandleResults(batch);
    consumed.sizes.reserve(1000);
    TestSupport::AllocationCounter counter;
    for (int k = 0; k < 40; ++k) {
        impl->HandleResults(batch);
        impl->GetFifo().Read(735);
        impl->GetRateController().Update(static_cast<uint32_t>(impl->GetFifo().Backlog()));
    }
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
}  // namespace SmoothDataStreamMeterUI
}  // namespace UI
