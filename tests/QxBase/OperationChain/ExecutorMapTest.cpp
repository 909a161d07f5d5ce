/*
 * Exercises an ExecutorMap of two channels, from posting a WorkItem through GetExecutor to running
 * it in ConsumeWork. Work for the poster's own channel runs at once or waits in a deferred
 * executor, while work for the other channel waits in a queue until that channel drains. HasWork
 * tells beforehand whether a drain would run anything. The fixture's tests play both channels on a
 * single thread, many reading the order of runs from a shared log; the last test uses a real
 * producer and consumer thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/OperationChain/ExecutorMap.h"
#include "QxBase/OperationChain/ImmediateExecutor.h"
#include "QxBase/OperationChain/LockFreeQueueExecutor.h"
#include "QxBase/OperationChain/NonRecurrentExecutor.h"
#include "QxBase/OperationChain/WorkErrorHandler.h"
#include "QxBase/Util/Exception.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/WorkErrorRecorder.h"

namespace OperationChain {
namespace {

constexpr Channel kUi = kUIChannel;
constexpr Channel kAudio = kProcessingChannel;
// A lower bound on what a queue accepts, not an exact limit: the queue may take more before it
// refuses.
constexpr std::size_t kCapacity = 1024;

// A map like the one a DSP set owns, and a log of which work ran.
class ExecutorMapTest : public ::testing::Test {
protected:
    std::shared_ptr<ExecutorMap> map_ = std::make_shared<ExecutorMap>(std::vector<Channel>{kUi, kAudio}, kCapacity);
    std::vector<std::string> log_;

    WorkItem Logging(std::string text)
    {
        // The work writes to the log through this, so it may run only while the fixture lives.
        return WorkItem([this, text = std::move(text)] { log_.push_back(text); });
    }
    void Post(Channel from, Channel to, ExecutorKind kind, std::string text)
    {
        // The executor is used unchecked, so both channels must belong to the map. A refusal marks
        // the test as failed but leaves only this helper; the calling test goes on.
        ASSERT_TRUE(map_->GetExecutor(from, to, kind)->Execute(Logging(std::move(text))));
    }
    // Deferred work on the channel's own executor that logs "first" and, while it runs, posts
    // work that logs "re-posted".
    void PostReposting(Channel channel)
    {
        auto deferred = map_->GetExecutor(channel, channel, ExecutorKind::DEFERRED);
        // The capture lets the work post again, but it also makes the waiting item keep its own
        // executor alive, so a test that uses this has to drain the channel afterwards.
        ASSERT_TRUE(deferred->Execute(WorkItem([this, deferred] {
            log_.push_back("first");
            EXPECT_TRUE(deferred->Execute(Logging("re-posted")));
        })));
    }
    // Empties the log as it reads it, so each check sees just what ran since the previous one.
    std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }
};

TEST_F(ExecutorMapTest, FindsEveryRoadOfItsChannels)
{
    enum class Type { None, Immediate, Deferred, Queue };
    struct Case {
        Channel from, to;
        ExecutorKind kind;
        Type expected;
    };
    // Channels 0 and 1 are those of the map. IMMEDIATE means "at once" only within one channel;
    // between two channels it still gives the queue. An unknown channel or a kind outside the
    // enum, such as 2, gives no executor.
    const Case cases[] = {
        {0, 0, ExecutorKind::IMMEDIATE, Type::Immediate}, {0, 0, ExecutorKind::DEFERRED, Type::Deferred},
        {1, 1, ExecutorKind::IMMEDIATE, Type::Immediate}, {1, 1, ExecutorKind::DEFERRED, Type::Deferred},
        {0, 1, ExecutorKind::IMMEDIATE, Type::Queue},     {0, 1, ExecutorKind::DEFERRED, Type::Queue},
        {1, 0, ExecutorKind::IMMEDIATE, Type::Queue},     {0, 0, static_cast<ExecutorKind>(2), Type::None},
        {2, 2, ExecutorKind::IMMEDIATE, Type::None},      {0, 2, ExecutorKind::IMMEDIATE, Type::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to << " kind " << static_cast<int>(c.kind));
        const std::shared_ptr<Executor> executor = map_->GetExecutor(c.from, c.to, c.kind);
        Type type = Type::None;
        // dynamic_cast of a null pointer gives null, so a missing executor passes through all
        // three checks and stays None.
        if (dynamic_cast<ImmediateExecutor*>(executor.get()))
            type = Type::Immediate;
        if (dynamic_cast<NonRecurrentExecutor*>(executor.get()))
            type = Type::Deferred;
        if (dynamic_cast<LockFreeQueueExecutor*>(executor.get()))
            type = Type::Queue;
        EXPECT_EQ(type, c.expected);
        if (executor) {
            // The way back from an executor to its pair has to agree with the lookup that produced
            // it.
            const std::optional<ChannelPair> pair = map_->FindChannels(executor);
            ASSERT_TRUE(pair.has_value());
            EXPECT_EQ(*pair, (ChannelPair{c.from, c.to}));
        }
    }
    // A road between two channels is one executor whatever the kind.
    EXPECT_EQ(map_->GetExecutor(0, 1, ExecutorKind::IMMEDIATE), map_->GetExecutor(0, 1, ExecutorKind::DEFERRED));
    // Sharing one immediate executor between the channels would leave FindChannels unable to tell
    // 0->0 from 1->1.
    EXPECT_NE(map_->GetExecutor(0, 0, ExecutorKind::IMMEDIATE), map_->GetExecutor(1, 1, ExecutorKind::IMMEDIATE));

    // The process-wide executor is not part of this map, and an empty weak_ptr names no executor,
    // so neither has a pair.
    EXPECT_FALSE(map_->FindChannels(ImmediateExecutor::ProcessWide()).has_value());
    EXPECT_FALSE(map_->FindChannels(std::weak_ptr<Executor>()).has_value());
    // Immediate work never waits, so there is nothing to consume for it; a pair with an unknown
    // channel has no consumer either.
    EXPECT_EQ(map_->GetWorkConsumer({0, 0}, ExecutorKind::IMMEDIATE), nullptr);
    EXPECT_EQ(map_->GetWorkConsumer({3, 0}, ExecutorKind::DEFERRED), nullptr);
}

TEST_F(ExecutorMapTest, ExecutorKindIsReflected)
{
    EXPECT_EQ(EnumReflection<ExecutorKind>::NameOf(ExecutorKind::IMMEDIATE), "IMMEDIATE");
    EXPECT_EQ(EnumReflection<ExecutorKind>::NameOf(ExecutorKind::DEFERRED), "DEFERRED");
    // Lookup by name ignores case, whereas NameOf gives the declared spelling.
    EXPECT_EQ(EnumReflection<ExecutorKind>::FromName("deferred"), ExecutorKind::DEFERRED);
    EXPECT_EQ(static_cast<uint32_t>(ExecutorKind::IMMEDIATE), 0u);
    EXPECT_EQ(static_cast<uint32_t>(ExecutorKind::DEFERRED), 1u);
    // The name storage is every declaration text followed by ',': the names alone.
    std::string list;
    for (const char* raw : EnumReflection<ExecutorKind>::RawTexts())
        list += std::string(raw) + ",";
    EXPECT_EQ(list, "IMMEDIATE,DEFERRED,");
}

TEST_F(ExecutorMapTest, DrainsOwnDeferredWorkFirstThenCrossWorkInPostingOrder)
{
    // Posted as "audio 1", "ui deferred", "audio 2", but a drain of kUi logs "ui deferred", "audio
    // 1", "audio 2". "to audio" stays where it is until kAudio drains.
    Post(kAudio, kUi, ExecutorKind::IMMEDIATE, "audio 1");
    Post(kUi, kUi, ExecutorKind::DEFERRED, "ui deferred");
    Post(kAudio, kUi, ExecutorKind::IMMEDIATE, "audio 2");
    Post(kUi, kAudio, ExecutorKind::IMMEDIATE, "to audio");

    map_->ConsumeWork(kUi);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"ui deferred", "audio 1", "audio 2"}));
    map_->ConsumeWork(7);  // not a channel of the map
    EXPECT_TRUE(TakeLog().empty());
    map_->ConsumeWork(kAudio);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"to audio"}));
}

TEST_F(ExecutorMapTest, DeferredWorkPostedDuringADrainWaitsForTheNextOne)
{
    PostReposting(kUi);
    // If the drain also took what its own work posts, work that keeps posting itself would hold
    // the drain for ever.
    map_->ConsumeWork(kUi);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"first"}));
    map_->ConsumeWork(kUi);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"re-posted"}));
    map_->ConsumeWork(kUi);
    EXPECT_TRUE(TakeLog().empty());
}

// A drain is skipped where HasWork says so: it must answer true for every queue that ends at the
// channel while anything waits there, and false once a drain has run it all.
TEST_F(ExecutorMapTest, TellsWhetherADrainWouldRunAnything)
{
    struct Case {
        const char* what;
        Channel from, to;
        ExecutorKind kind;
    };
    const Case cases[] = {
        {"cross queue to audio", kUi, kAudio, ExecutorKind::IMMEDIATE},
        {"audio's own deferred work", kAudio, kAudio, ExecutorKind::DEFERRED},
        {"cross queue to ui", kAudio, kUi, ExecutorKind::IMMEDIATE},
        {"ui's own deferred work", kUi, kUi, ExecutorKind::DEFERRED},
    };
    EXPECT_FALSE(map_->HasWork(kUi));
    EXPECT_FALSE(map_->HasWork(kAudio));
    EXPECT_FALSE(map_->HasWork(7));  // not a channel of the map
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The channel the work is not meant for; its drain must neither run the items nor make
        // HasWork forget them.
        const Channel other = c.to == kUi ? kAudio : kUi;
        Post(c.from, c.to, c.kind, "one");
        // With two items waiting, a drain that stopped after the first would show both in the log
        // and in HasWork.
        Post(c.from, c.to, c.kind, "two");
        EXPECT_TRUE(map_->HasWork(c.to));
        EXPECT_FALSE(map_->HasWork(other));
        map_->ConsumeWork(other);
        EXPECT_TRUE(map_->HasWork(c.to));
        map_->ConsumeWork(c.to);
        EXPECT_EQ(TakeLog(), (std::vector<std::string>{"one", "two"}));
        EXPECT_FALSE(map_->HasWork(c.to));
    }
    // Deferred work posted by a drain waits for the next one, and is counted for it; an empty
    // drain in between (one that HasWork would have spared) changes nothing of that.
    PostReposting(kAudio);
    map_->ConsumeWork(kAudio);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"first"}));
    // The item was added while the drain was running, so the drain may take off only what it ran;
    // resetting the count to zero at its end would hide this item.
    EXPECT_TRUE(map_->HasWork(kAudio));
    map_->ConsumeWork(kAudio);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"re-posted"}));
    EXPECT_FALSE(map_->HasWork(kAudio));
    // The post follows zero, one and then two empty drains, so an answer that depended on how many
    // drains had gone before would show.
    for (int skipped = 0; skipped < 3; ++skipped) {
        SCOPED_TRACE(skipped);
        for (int i = 0; i < skipped; ++i)
            map_->ConsumeWork(kAudio);
        Post(kAudio, kAudio, ExecutorKind::DEFERRED, "later");
        EXPECT_TRUE(map_->HasWork(kAudio));
        map_->ConsumeWork(kAudio);
        EXPECT_EQ(TakeLog(), (std::vector<std::string>{"later"}));
        EXPECT_FALSE(map_->HasWork(kAudio));
    }
    // A refused post is not counted.
    auto queue = map_->GetExecutor(kUi, kAudio, ExecutorKind::IMMEDIATE);
    int accepted = 0;
    // Fills the queue until it refuses; the item of a refused call is a temporary and goes away
    // unrun.
    while (queue->Execute(WorkItem([] {})))
        ++accepted;
    ASSERT_GT(accepted, 0);
    // If refusals were counted, HasWork would stay true after the drain below, since no work
    // exists that could bring the count down again.
    EXPECT_FALSE(queue->Execute(WorkItem([] {})));
    map_->ConsumeWork(kAudio);
    EXPECT_FALSE(map_->HasWork(kAudio));
}

TEST_F(ExecutorMapTest, ImmediateWorkRunsAtOnce)
{
    Post(kUi, kUi, ExecutorKind::IMMEDIATE, "now");
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"now"}));
    WorkItem item = Logging("process-wide");
    EXPECT_TRUE(ImmediateExecutor::ProcessWide()->Execute(std::move(item)));
    // An accepted item is moved from and left empty, which is how a caller can tell it from a
    // refused one.
    EXPECT_TRUE(item.IsEmpty());
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"process-wide"}));
}

TEST_F(ExecutorMapTest, FullQueueRefusesAndHandsTheItemBack)
{
    auto road = map_->GetExecutor(kUi, kAudio, ExecutorKind::IMMEDIATE);
    std::size_t accepted = 0;
    for (;;) {
        WorkItem item = Logging(std::to_string(accepted));
        // std::move only offers the item: a full queue must answer false before taking anything
        // out of it.
        if (!road->Execute(std::move(item))) {
            EXPECT_FALSE(item.IsEmpty()) << "a refused item must stay with the caller";
            item();  // still the caller's to run or keep
            break;
        }
        ++accepted;
        // Ends the test should the queue never refuse; without it the loop would not stop.
        ASSERT_LT(accepted, 100000u) << "the queue never filled";
    }
    EXPECT_GE(accepted, kCapacity);
    // Nothing in the queue has run yet, so the log holds only the refused item. If 1024 items were
    // accepted, they are "0" to "1023" and the log reads "1024".
    ASSERT_EQ(TakeLog(), (std::vector<std::string>{std::to_string(accepted)}));

    map_->ConsumeWork(kAudio);
    const std::vector<std::string> ran = TakeLog();
    ASSERT_EQ(ran.size(), accepted);
    for (std::size_t i = 0; i < ran.size(); ++i)
        ASSERT_EQ(ran[i], std::to_string(i));
    EXPECT_TRUE(road->Execute(Logging("after drain")));
    EXPECT_EQ(road->DroppedCount(), 0u) << "refusals the caller kept are not drops";
}

TEST_F(ExecutorMapTest, ThrowingWorkIsReportedAndTheDrainGoesOn)
{
    Testing::WorkErrorRecorder recorder;
    // The count is not tied to this map and may include errors from earlier tests, so only the
    // difference is checked.
    const uint64_t errorsBefore = WorkErrorCount();
    auto post = [&](Channel from, ExecutorKind kind, auto&& work) {
        ASSERT_TRUE(map_->GetExecutor(from, kAudio, kind)->Execute(WorkItem(std::move(work))));
    };
    post(kUi, ExecutorKind::IMMEDIATE, [] { throw std::runtime_error("standard failure"); });
    post(kUi, ExecutorKind::IMMEDIATE, [this] { log_.push_back("after standard"); });
    post(kUi, ExecutorKind::IMMEDIATE, [] { throw Exception::Base("own failure"); });
    post(kUi, ExecutorKind::IMMEDIATE, [this] { log_.push_back("after own"); });
    // An int is neither a standard exception nor one of the program's own, so it takes the path
    // for unknown exceptions, where no message can be read.
    post(kAudio, ExecutorKind::DEFERRED, [] { throw 42; });
    post(kAudio, ExecutorKind::DEFERRED, [this] { log_.push_back("after unknown"); });

    EXPECT_NO_THROW(map_->ConsumeWork(kAudio));
    // Here the queue from kUi runs before kAudio's own deferred work, while a drain of kUi runs
    // its own deferred work first. Both fit a drain that visits the posting channels in map order,
    // so own work does not come first on every channel.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"after standard", "after own", "after unknown"}));
    ASSERT_EQ(recorder.Reports().size(), 3u);
    EXPECT_EQ(recorder.Reports()[0], "standard failure");
    EXPECT_NE(recorder.Reports()[1].find("own failure"), std::string::npos) << recorder.Reports()[1];
    EXPECT_NE(recorder.Reports()[2].find("unknown exception"), std::string::npos) << recorder.Reports()[2];
    EXPECT_EQ(WorkErrorCount() - errorsBefore, 3u);
}

TEST_F(ExecutorMapTest, PostingAndDrainingDoNotAllocate)
{
    auto toAudio = map_->GetExecutor(kUi, kAudio, ExecutorKind::IMMEDIATE);
    auto toUi = map_->GetExecutor(kAudio, kUi, ExecutorKind::IMMEDIATE);
    auto deferredAudio = map_->GetExecutor(kAudio, kAudio, ExecutorKind::DEFERRED);
    auto shared = std::make_shared<int>(0);
    int ran = 0;
    // Counting starts once the executors and the shared int exist, so only posting, running and
    // destroying items is measured.
    TestSupport::AllocationCounter counter;
    // 1000 items stay below kCapacity, so none is refused. The captured shared_ptr makes the items
    // more than plain bytes to move and destroy.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(toAudio->Execute(WorkItem([shared, &ran] { ran += 1 + *shared; })));
    }
    EXPECT_TRUE(deferredAudio->Execute(WorkItem([&ran, toUi] {
        ++ran;
        EXPECT_TRUE(toUi->Execute(WorkItem([&ran] { ++ran; })));
    })));
    // The order matters: the deferred work posts to the UI while kAudio drains, so kUi has to
    // drain second. That gives 1000 + 1 + 1 = 1002 runs.
    map_->ConsumeWork(kAudio);
    map_->ConsumeWork(kUi);
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(ran, 1002);
}

TEST_F(ExecutorMapTest, DestroyingTheMapDestroysQueuedWorkUnrun)
{
    auto captured = std::make_shared<int>(0);
    int ran = 0;
    ASSERT_TRUE(
        map_->GetExecutor(kUi, kAudio, ExecutorKind::IMMEDIATE)->Execute(WorkItem([captured, &ran] { ++ran; })));
    ASSERT_TRUE(
        map_->GetExecutor(kAudio, kAudio, ExecutorKind::DEFERRED)->Execute(WorkItem([captured, &ran] { ++ran; })));
    // One owner is the local pointer and the other two are the captures of the waiting items.
    // Falling back to 1 after the reset proves that both items were destroyed.
    EXPECT_EQ(captured.use_count(), 3);
    // The fixture holds the last reference to the map, as the executors fetched above were
    // temporaries, so this destroys the map at once.
    map_.reset();
    EXPECT_EQ(captured.use_count(), 1);
    EXPECT_EQ(ran, 0);
}

// The UI thread posts while the processing thread drains: every item arrives once, in order.
TEST(ExecutorMapThreadsTest, ProducerPostsWhileConsumerDrains)
{
    // The processing thread drains only where HasWork says there is something: a count that
    // stayed behind would leave items unrun for good (the consumer below would never finish).
    for (const bool onlyWithWork : {false, true}) {
        SCOPED_TRACE(onlyWithWork ? "drains where HasWork" : "drains every time");
        // 64 places against 20000 items make a full queue likely, so the producer's retry is put
        // to use as well.
        auto map = std::make_shared<ExecutorMap>(std::vector<Channel>{kUi, kAudio}, 64);
        constexpr int kItems = 20000;
        // Needs no lock: the items run inside ConsumeWork, so only the consumer thread touches it
        // until both threads are joined.
        std::vector<int> received;
        received.reserve(kItems);
        std::atomic<bool> producerDone{false};
        std::atomic<int> refusals{0};

        std::thread consumer([&] {
            // Goes on until the producer is done and every item has arrived; a lost item shows up
            // as a test that hangs.
            while (!producerDone.load() || static_cast<int>(received.size()) < kItems) {
                if (!onlyWithWork || map->HasWork(kAudio))
                    map->ConsumeWork(kAudio);
                std::this_thread::yield();
            }
        });
        std::thread producer([&] {
            auto road = map->GetExecutor(kUi, kAudio, ExecutorKind::IMMEDIATE);
            for (int i = 0; i < kItems; ++i) {
                // Made outside the retry loop because a refused Execute leaves the item intact, so
                // the same one can be offered again.
                WorkItem item([i, &received] { received.push_back(i); });
                while (!road->Execute(std::move(item))) {
                    refusals.fetch_add(1);  // a small queue fills: keep the item and try again
                    std::this_thread::yield();
                }
            }
            producerDone.store(true);
        });
        producer.join();
        consumer.join();

        ASSERT_EQ(static_cast<int>(received.size()), kItems);
        for (int i = 0; i < kItems; ++i)
            ASSERT_EQ(received[i], i);
        // Both threads have ended, so a count left above zero here would be a lasting error and
        // not a passing state.
        EXPECT_FALSE(map->HasWork(kAudio));
    }
}

}  // namespace
}  // namespace OperationChain
