/*
 * Builds operation chains on a two-channel executor map and checks where and when their steps run,
 * and when their memory goes. Starting a chain queues its first step on that step's channel, and
 * draining the channel with ConsumeWork runs it and passes its result toward the next. In the
 * fixture tests one thread drains both channels in turn, so the order of drains is the order of
 * events. Steps report through the shared log, and their copies of the shared token tell whether
 * the chain still exists. The last test drains the channels from two real threads instead.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QxBase/OperationChain/Chain.h"
#include "QxBase/OperationChain/ChannelSelector.h"
#include "QxBase/OperationChain/ExecutorMap.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/WorkErrorRecorder.h"

namespace OperationChain {
namespace {

constexpr Channel kUi = kUIChannel;
constexpr Channel kAudio = kProcessingChannel;

class OperationChainTest : public ::testing::Test {
protected:
    // Tests replace or reset this pointer, so a selector or context must be made while the map it
    // should use is still here.
    std::shared_ptr<ExecutorMap> map_ = std::make_shared<ExecutorMap>(std::vector<Channel>{kUi, kAudio}, 1024);
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
    // Steps reach the log through the captured fixture and take no lock, which holds because one
    // thread drains both channels.
    std::vector<std::string> log_;

    ChannelSelector On(Channel channel) { return ChannelSelector{map_, channel}; }
    // Every work of a test chain captures the token (t = token_), so a test sees when the chain's
    // operations and steps, and with the last of them its context, are gone.
    bool ChainAlive() const { return token_.use_count() > 1; }

    // The DSP set's shape: step 1 on the processing channel hands a replaced object to step 2 on
    // the UI channel, which lets it go.
    void StartReplacementChain(std::shared_ptr<int> replaced)
    {
        // The lambda is mutable so that its body can move the captured object out. Without it the
        // move would quietly become a copy, and the operation would keep a second reference on the
        // processing side.
        auto chain = MakeChain(On(kAudio), [this, t = token_, replaced = std::move(replaced)]() mutable {
                         log_.push_back("step 1");
                         return std::make_pair(std::move(replaced), std::string("name"));
                     }).Then(On(kUi), [this, t = token_](std::pair<std::shared_ptr<int>, std::string> result) {
            log_.push_back("step 2 got " + result.second);
        });
        Start(ExecutionContext(map_), std::move(chain));
    }
    // Leaves the log empty, so each expectation sees just the entries added since the last call.
    std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }
};

TEST_F(OperationChainTest, TwoHopChainRunsEachStepAtItsChannelsDrain)
{
    auto replaced = std::make_shared<int>(1);
    StartReplacementChain(replaced);
    EXPECT_TRUE(TakeLog().empty()) << "nothing runs before channel 1 is drained";
    // Step 1 waits for the other channel, so draining this one first must not run it.
    map_->ConsumeWork(kUi);
    EXPECT_TRUE(TakeLog().empty());

    map_->ConsumeWork(kAudio);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"step 1"}));
    // The two owners are the test's own pointer and the result under way to step 2. Step 1 has
    // already given up its captured copy.
    EXPECT_EQ(replaced.use_count(), 2) << "the replaced object travels to the UI channel";
    // A second drain of the same channel must neither repeat step 1 nor run step 2 in the wrong
    // place.
    map_->ConsumeWork(kAudio);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(ChainAlive());

    map_->ConsumeWork(kUi);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"step 2 got name"}));
    EXPECT_EQ(replaced.use_count(), 1) << "released on the UI channel";
    EXPECT_FALSE(ChainAlive()) << "the chain's operations and arena are released after step 2";
}

TEST_F(OperationChainTest, StepsRunInlineWhenNoHopIsNeededOrPossible)
{
    // In both rows the whole chain must finish inside Start, as no channel is drained in this
    // test.
    struct Case {
        const char* name;
        Channel first, second;
        bool dropMap;
    };
    const Case cases[] = {
        {"same channel as the start", kUi, kUi, false},
        {"map gone before the start", kAudio, kUi, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh map, since a row with dropMap leaves the pointer null.
        map_ = std::make_shared<ExecutorMap>(std::vector<Channel>{kUi, kAudio}, 16);
        // Made before the map is dropped, so the context starts from a live map in both rows.
        ExecutionContext context(map_);
        auto chain = MakeChain(On(c.first),
                               [this, t = token_] {
                                   log_.push_back("one");
                                   return 2;
                               })
                         .Then(On(c.second),
                               [this, t = token_](int n) {
                                   // The 2 returned by the first step arrives here as n, which
                                   // gives the entry "two 2". The third step receives the same
                                   // number and ignores it.
                                   log_.push_back("two " + std::to_string(n));
                                   return n;
                               })
                         .Then(On(c.first), [this, t = token_](int) { log_.push_back("three"); });
        if (c.dropMap)
            map_.reset();
        Start(std::move(context), std::move(chain));
        EXPECT_EQ(TakeLog(), (std::vector<std::string>{"one", "two 2", "three"}));
        EXPECT_FALSE(ChainAlive());
    }
}

// With no second step there is no hop, so the chain must be gone after the processing drain alone,
// without a UI drain.
TEST_F(OperationChainTest, SingleStepChainEndsOnTheThreadThatRanIt)
{
    Start(ExecutionContext(map_), MakeChain(On(kAudio), [this, t = token_] { log_.push_back("only"); }));
    EXPECT_TRUE(ChainAlive());
    map_->ConsumeWork(kAudio);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"only"}));
    EXPECT_FALSE(ChainAlive());
}

TEST_F(OperationChainTest, ChainLargerThanItsArenaFailsWhileBuilt)
{
    {
        // Each step owns 300 bytes, so the 1024-byte block holds three at most.
        auto big = [t = token_, payload = std::array<char, 300>{}](int n) { return n + payload[0]; };
        // The lambda big holds a token of its own, so the enclosing scope must close before
        // ChainAlive can answer for the chain. One small step and two big ones still fit in the
        // block.
        auto chain = MakeChain(On(kUi), [t = token_] { return 0; }).Then(On(kUi), big).Then(On(kUi), big);
        // Four big payloads take at least 1200 bytes, more than the 1024 of the block, so one of
        // these two calls has to throw. The test leaves open which one.
        EXPECT_THROW((void)std::move(chain).Then(On(kUi), big).Then(On(kUi), big), std::bad_alloc);
    }
    EXPECT_FALSE(ChainAlive()) << "the partly built chain is released";

    // A chain dropped before it started releases its operations too.
    {
        auto unused = MakeChain(On(kAudio), [this, t = token_] { log_.push_back("never"); });
    }
    EXPECT_FALSE(ChainAlive());
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(OperationChainTest, ChildrenAndCyclesAreFoundThroughTheOperations)
{
    using detail_OperationChain::ChildList;
    // Neither step takes a value or returns one, so the last can later be linked back to the
    // first.
    auto chain = MakeChain(On(kAudio), [] {}).Then(On(kUi), [] {});
    ChildList firstChildren;
    chain.First()->GetChildren(firstChildren);
    // An assertion rather than an expectation, because the next lines index the first child.
    ASSERT_EQ(firstChildren.size(), 1u);
    ChildList lastChildren;
    firstChildren[0]->GetChildren(lastChildren);
    EXPECT_TRUE(lastChildren.empty());
    EXPECT_FALSE(detail_OperationChain::HasCycleThrough(chain.First().get()));

    // Links first to last and last back to first, so a walk from the first operation meets itself
    // again.
    chain.Tail()->SetChild(chain.First());
    EXPECT_TRUE(detail_OperationChain::HasCycleThrough(chain.First().get()));
    chain.Tail()->SetChild(nullptr);  // the cycle would keep both operations alive
}

// Operations that reach themselves run again each time their channel comes round, until the
// cycle is broken.
TEST_F(OperationChainTest, RepeatableOperationsRunUntilTheCycleIsBroken)
{
    auto chain = MakeChain(On(kAudio), [this, t = token_] {
                     log_.push_back("audio");
                 }).Then(On(kUi), [this, t = token_] { log_.push_back("ui"); });
    // Taken before the chain is moved into Start. The pointer stays usable while the cycle keeps
    // the operations alive.
    auto* last = chain.Tail();
    last->SetChild(chain.First());
    Start(ExecutionContext(map_), std::move(chain));
    // In each round the processing drain runs the first step and sends on the second, and the UI
    // drain runs the second and queues the first again.
    for (int round = 0; round < 2; ++round) {
        map_->ConsumeWork(kAudio);
        map_->ConsumeWork(kUi);
    }
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"audio", "ui", "audio", "ui"}));

    // The first operation is already waiting on the processing channel, so one more round runs.
    // The last step then finds no child, the final drain has nothing to do, and the chain is
    // released. The raw pointer must not be used after that.
    last->SetChild(nullptr);
    map_->ConsumeWork(kAudio);
    map_->ConsumeWork(kUi);
    map_->ConsumeWork(kAudio);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"audio", "ui"}));
    EXPECT_FALSE(ChainAlive());
}

// Fills the road from the processing channel to the UI channel, playing the processing thread.
std::size_t FillRoad(const std::shared_ptr<Executor>& road, std::vector<std::string>& log)
{
    // Filling stops at the first refusal, so callers need not know how much the road holds. The
    // fillers write to the log when they are drained, not here.
    std::size_t accepted = 0;
    while (road->Execute(WorkItem([&log] { log.push_back("filler"); })))
        ++accepted;
    return accepted;
}

TEST_F(OperationChainTest, StepFacingAFullRoadWaitsAndTriesAgain)
{
    Testing::WorkErrorRecorder recorder;
    auto replaced = std::make_shared<int>(1);
    StartReplacementChain(replaced);
    // The road has to be the very one the hop takes, from processing to UI and immediate, or
    // filling it would not hold step 2 up.
    const auto toUi = map_->GetExecutor(kAudio, kUi, ExecutorKind::IMMEDIATE);
    const std::size_t fillers = FillRoad(toUi, log_);

    map_->ConsumeWork(kAudio);  // step 1 runs; its hop to the UI finds the road full
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"step 1"}));
    map_->ConsumeWork(kUi);  // the fillers only
    // An entry count equal to the fillers shows that step 2 did not slip into this drain.
    EXPECT_EQ(TakeLog().size(), fillers);
    map_->ConsumeWork(kAudio);  // the waiting step takes its road again
    EXPECT_TRUE(TakeLog().empty());
    map_->ConsumeWork(kUi);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"step 2 got name"}));
    EXPECT_EQ(replaced.use_count(), 1);
    EXPECT_FALSE(ChainAlive());
    EXPECT_TRUE(recorder.Reports().empty());
    // Being refused by a full road and tried again later does not count as a drop.
    EXPECT_EQ(toUi->DroppedCount(), 0u);
}

TEST_F(OperationChainTest, StepWithNowhereToWaitIsCountedAndReported)
{
    Testing::WorkErrorRecorder recorder;
    StartReplacementChain(std::make_shared<int>(1));
    const auto toUi = map_->GetExecutor(kAudio, kUi, ExecutorKind::IMMEDIATE);
    // With both this road and the deferred queue full, step 2 can neither hop nor wait, and its
    // chain has to be given up.
    FillRoad(toUi, log_);
    // The processing channel's own deferred queue, the step's waiting room, is full as well.
    FillRoad(map_->GetExecutor(kAudio, kAudio, ExecutorKind::DEFERRED), log_);
    TakeLog();

    map_->ConsumeWork(kAudio);
    // Asserted, since the next line reads the first report.
    ASSERT_EQ(recorder.Reports().size(), 1u);
    EXPECT_NE(recorder.Reports()[0].find("dropped"), std::string::npos) << recorder.Reports()[0];
    EXPECT_EQ(toUi->DroppedCount(), 1u);
    EXPECT_FALSE(ChainAlive()) << "the dropped chain is released, not leaked";
    map_->ConsumeWork(kUi);
    // The log also holds fillers, so the test looks for the one entry that must be missing instead
    // of comparing the whole log.
    for (const auto& entry : TakeLog())
        EXPECT_NE(entry, "step 2 got name");
}

TEST_F(OperationChainTest, ThrowingStepEndsItsChainAndIsReported)
{
    Testing::WorkErrorRecorder recorder;
    // The return type is spelled out because a body that just throws would be deduced as void, and
    // the next step takes an int.
    auto chain = MakeChain(On(kAudio), [t = token_]() -> int {
                     throw std::runtime_error("step failed");
                 }).Then(On(kUi), [this, t = token_](int) { log_.push_back("never"); });
    Start(ExecutionContext(map_), std::move(chain));
    // Queued behind the throwing chain on the same channel, to show that one failure does not stop
    // the rest of the drain.
    StartReplacementChain(std::make_shared<int>(1));

    EXPECT_NO_THROW(map_->ConsumeWork(kAudio));
    map_->ConsumeWork(kUi);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"step 1", "step 2 got name"}));
    EXPECT_EQ(recorder.Reports(), (std::vector<std::string>{"step failed"}));
    EXPECT_FALSE(ChainAlive());
}

TEST_F(OperationChainTest, RunningAChainDoesNotAllocate)
{
    auto replaced = std::make_shared<int>(1);
    StartReplacementChain(replaced);  // building and starting allocate, on the UI thread
    // Room for both entries, so that growth of the log itself is not counted against the chain.
    log_.reserve(8);
    TestSupport::AllocationCounter counter;
    map_->ConsumeWork(kAudio);
    EXPECT_EQ(counter.Count(), 0u);
    // Restarts the count, so each step is measured alone.
    counter.Reset();
    map_->ConsumeWork(kUi);
    // Step 2's own work builds a log text; the machinery adds nothing to it.
    EXPECT_LE(counter.Count(), 1u);
    EXPECT_EQ(log_.size(), 2u);
}

// The UI thread starts chains and drains channel 0 while a processing thread drains channel 1.
TEST(OperationChainThreadsTest, StepsRunOnTheThreadsOfTheirChannels)
{
    auto map = std::make_shared<ExecutorMap>(std::vector<Channel>{kUi, kAudio}, 1024);
    constexpr int kChains = 300;
    std::atomic<bool> stop{false};
    // Counts steps on the wrong thread and also values that reach the wrong chain.
    std::atomic<int> wrongThread{0};
    // A plain variable, published by the atomic flag below: it is written before the flag is set
    // and read after the flag is seen.
    std::thread::id audioThread;
    std::atomic<bool> audioThreadKnown{false};
    const std::thread::id uiThread = std::this_thread::get_id();

    std::thread processing([&] {
        audioThread = std::this_thread::get_id();
        audioThreadKnown.store(true);
        while (!stop.load()) {
            map->ConsumeWork(kAudio);
            std::this_thread::yield();
        }
    });
    while (!audioThreadKnown.load())
        std::this_thread::yield();

    // Needs no atomic, since the second steps and both loops below run on the UI thread.
    int finished = 0;
    for (int i = 0; i < kChains; ++i) {
        // The index is captured by value because the step may run after the loop has moved on. The
        // other captures are references to locals that outlive the processing thread.
        auto chain = MakeChain(ChannelSelector{map, kAudio}, [&, i] {
                         if (std::this_thread::get_id() != audioThread)
                             wrongThread.fetch_add(1);
                         return std::make_shared<int>(i);
                     }).Then(ChannelSelector{map, kUi}, [&, i](std::shared_ptr<int> value) {
            if (std::this_thread::get_id() != uiThread || *value != i)
                wrongThread.fetch_add(1);
            ++finished;
        });
        Start(ExecutionContext(map), std::move(chain));
        map->ConsumeWork(kUi);
    }
    // Ends when all 300 second steps have run, so a lost chain would show up as a hang here.
    while (finished < kChains) {
        map->ConsumeWork(kUi);
        std::this_thread::yield();
    }
    // The processing thread must keep draining until the last chain is through, and be joined
    // before the locals it uses go away.
    stop.store(true);
    processing.join();
    EXPECT_EQ(finished, kChains);
    EXPECT_EQ(wrongThread.load(), 0);
}

}  // namespace
}  // namespace OperationChain
