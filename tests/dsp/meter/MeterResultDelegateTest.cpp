#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "controller/KeyValueCoding.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::Meter::MeterResultDelegate;
using DSP::Meter::MeterResultProvider;
using DSP::Meter::MeterSubscriberSentry;
using ScopedLock = Atomic::CriticalSection::ScopedLock;

// A result whose size the set-up function may change; it counts its set-ups and remembers
// whether the processing side had it in hand while one ran.
struct ProbeResult : DSP::Meter::ResultBase {
    uint32_t GetSize() const override { return size; }

    uint32_t size = 48;
    int value = -1;
    int setups = 0;
    // Processing side: taken and not yet handed over.
    bool inHands = false;
};

using Stream = MeterResultDelegate<ProbeResult>;

// A meter with one stream. Every block takes a result and numbers it. A holding meter keeps the
// result it took across blocks and hands it over at the next block, as the raw audio stream does.
class ProbeMeter : public DSP::ElementDispatcher {
public:
    ProbeMeter(DSP::ElementHost* host, bool holding = false, Stream::SetupFunction setup = {})
        : ElementDispatcher(host, "Probe", 48000.0f, 2), stream(this, "Probe Stream", WithChecks(std::move(setup))),
          holding_(holding)
    {
        FinishParamRegistration();
        stream.SetTakeBackHook([this] {
            if (held_ != nullptr)
                std::exchange(held_, nullptr)->inHands = false;
        });
    }

    bool IsActive(int) override { return active; }

    // [processing-thread] One block of 64 frames.
    void RunBlock()
    {
        std::array<float, 64> left{}, right{};
        float* channels[] = {left.data(), right.data()};
        Process(64, channels);
    }

    Stream stream;
    bool active = true;
    std::atomic<int> duplicates{0};
    std::atomic<int> setupsWhileInHands{0};
    int blocks = 0;

protected:
    void ProcessInPlace(unsigned frames, float* const*) override
    {
        ++blocks;
        if (holding_ && held_ != nullptr)
            HandOver(std::exchange(held_, nullptr), frames);
        ProbeResult* const result = stream.AcquireResult();
        if (result == nullptr)
            return;
        if (result->inHands)
            duplicates.fetch_add(1);
        result->inHands = true;
        result->value = blocks;
        if (holding_)
            held_ = result;
        else
            HandOver(result, frames);
    }

private:
    void HandOver(ProbeResult* result, unsigned frames)
    {
        result->inHands = false;
        stream.SubmitResult(result, {frames, true});
    }
    Stream::SetupFunction WithChecks(Stream::SetupFunction setup)
    {
        return [this, setup](ProbeResult* result) {
            if (result->inHands)
                setupsWhileInHands.fetch_add(1);
            ++result->setups;
            result->value = 0;
            if (setup)
                setup(result);
        };
    }

    const bool holding_;
    ProbeResult* held_ = nullptr;
};

// A subscriber as a meter window is one: connected to the results, holding a sentry.
struct Subscriber {
    Trackable tracker;
    std::vector<int> values;
    std::shared_ptr<MeterSubscriberSentry> sentry;

    void Bind(MeterResultProvider<ProbeResult>& provider)
    {
        provider.GetResultsSignal().Connect(tracker, [this](boost::any*, const std::vector<ProbeResult*>& batch) {
            for (const ProbeResult* result : batch)
                values.push_back(result->value);
        });
        sentry = std::make_shared<MeterSubscriberSentry>(&provider);
    }
};

// A busy host: every command waits for a block, as while the host plays.
struct DeliveryTest : ::testing::Test {
    DeliveryTest() { host.busy = true; }

    void Flush()
    {
        ScopedLock lock(host.GetProcessingLock());
        meter.FlushCommands();
    }
    // Subscribed, the pool taken back, set up and flowing.
    void StartFlowing(Subscriber& subscriber)
    {
        subscriber.Bind(meter.stream);
        Flush();
        meter.DrainCommands();
        Flush();
        meter.DrainCommands();
        ASSERT_TRUE(meter.stream.GetManager().IsFlowing());
    }

    DSPTest::TestHost host;
    ProbeMeter meter{&host};
};

TEST(MeterResultDelegate, PoolSizeFollowsTheSetUpResultsSize)
{
    struct Case {
        uint32_t size;
        uint32_t pool;
    };
    // 48-byte levels, a 2 x 1024 data stream (counted in samples), a 2 x 256 audio block, and a
    // result too large for any pool.
    const Case cases[] = {{48, 4096}, {2048, 250}, {2168, 236}, {128, 4000}, {512001, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        DSPTest::TestHost host;
        ProbeMeter meter(&host, false, [&c](ProbeResult* result) { result->size = c.size; });
        EXPECT_EQ(meter.stream.ResultPoolSize(), c.pool);
        Subscriber subscriber;
        subscriber.Bind(meter.stream);
        EXPECT_EQ(meter.stream.GetManager().GetPoolCount(), c.pool);
    }
}

TEST(MeterResultDelegate, IsPublishedInItsElementUnderItsName)
{
    DSPTest::TestHost host;
    ProbeMeter meter(&host);
    // A second stream under the same name replaces the first.
    Stream second(&meter, "Probe Stream");
    const DSP::Element::KeyValues values = meter.GetKeyValues();
    ASSERT_EQ(values.count("Probe Stream"), 1u);
    EXPECT_EQ(boost::any_cast<MeterResultProvider<ProbeResult>*>(values.at("Probe Stream")), &second);
    EXPECT_EQ(meter.GetKeyValueObjects().at("Probe Stream"), &second);

    // Found by key path through a container that publishes the element's objects, as the DSP set
    // does; a path to another result type finds nothing.
    Controller::KeyValueCodingMap elementKeys;
    elementKeys.SetValueForKey("Probe Stream", boost::any(meter.GetKeyValueObjects().at("Probe Stream")));
    Controller::KeyValueCodingMap root;
    root.SetValueForKey("Probe", boost::any(static_cast<Controller::KeyValueCoding*>(&elementKeys)));
    using Provider = MeterResultProvider<ProbeResult>;
    EXPECT_EQ(Controller::KeyValueCoding::FindByKeyPath<Provider>(root, "Probe.Probe Stream"), &second);
    EXPECT_EQ(Controller::KeyValueCoding::FindByKeyPath<MeterResultProvider<DSP::Meter::ResultBase>>(
                  root, "Probe.Probe Stream"),
              nullptr);
    EXPECT_EQ(second.GetSampleRate(), 48000.0f);
    EXPECT_EQ(second.GetChannelConfig(), 2);
    EXPECT_EQ(second.GetResultInterval(), 1u);
}

TEST_F(DeliveryTest, ResultsReachSubscribersInSubmissionOrderOncePerTrip)
{
    Subscriber subscriber;
    StartFlowing(subscriber);
    const int first = meter.blocks + 1;
    // Between two drains the filled list collects every block; each trip carries all of it.
    for (int drain = 0; drain < 4; ++drain) {
        for (int block = 0; block <= drain; ++block)
            meter.RunBlock();
        meter.DrainCommands();
    }
    meter.RunBlock();
    meter.DrainCommands();
    std::vector<int> expected;
    for (int value = first; value < meter.blocks; ++value)
        expected.push_back(value);
    EXPECT_EQ(subscriber.values, expected);
}

TEST_F(DeliveryTest, WithoutSubscribersNothingIsHandedOutOrCounted)
{
    meter.stream.SetResultInterval(3);
    for (int block = 0; block < 10; ++block)
        meter.RunBlock();
    EXPECT_FALSE(meter.stream.GetManager().HasPool()) << "no pool before the first subscriber";
    Subscriber subscriber;
    StartFlowing(subscriber);
    // Calls before the subscription did not count: the third call from here is the first that
    // can give a result.
    EXPECT_EQ(meter.stream.AcquireResult(), nullptr);
    EXPECT_EQ(meter.stream.AcquireResult(), nullptr);
    EXPECT_NE(meter.stream.AcquireResult(), nullptr);
}

TEST_F(DeliveryTest, AResultIntervalHandsOutOnlyEveryNthPassingCall)
{
    meter.stream.SetResultInterval(50);
    Subscriber subscriber;
    subscriber.Bind(meter.stream);
    // Subscribed but not flowing yet: these calls do not count.
    for (int call = 0; call < 30; ++call)
        EXPECT_EQ(meter.stream.AcquireResult(), nullptr);
    Flush();
    meter.DrainCommands();
    Flush();
    std::vector<int> handedOut;
    for (int call = 1; call <= 200; ++call) {
        if (ProbeResult* result = meter.stream.AcquireResult()) {
            handedOut.push_back(call);
            meter.stream.SubmitResult(result);
        }
    }
    EXPECT_EQ(handedOut, (std::vector<int>{50, 100, 150, 200}));
}

TEST_F(DeliveryTest, AnExhaustedPoolDropsMeasurementsUntilTheNextTrip)
{
    DSPTest::TestHost smallHost;
    smallHost.busy = true;
    ProbeMeter small(&smallHost, false, [](ProbeResult* result) { result->size = 256000; });
    Subscriber subscriber;
    subscriber.Bind(small.stream);
    auto flush = [&] {
        ScopedLock lock(smallHost.GetProcessingLock());
        small.FlushCommands();
    };
    flush();
    small.DrainCommands();
    flush();
    ASSERT_EQ(small.stream.GetManager().GetPoolCount(), 2u);
    for (int call = 0; call < 2; ++call)
        small.stream.SubmitResult(small.stream.AcquireResult());
    EXPECT_EQ(small.stream.AcquireResult(), nullptr) << "dropped, not waited for";
    small.DrainCommands();
    flush();  // takes both filled results; none is free yet
    EXPECT_EQ(small.stream.AcquireResult(), nullptr);
    small.DrainCommands();
    flush();  // the delivered ones come back
    EXPECT_EQ(small.stream.GetManager().GetFreeResults().size(), 2u);
}

TEST_F(DeliveryTest, StopAndRestartReuseThePoolAndNeverDeliverWhatTheStoppedShuttleCarried)
{
    Subscriber subscriber;
    StartFlowing(subscriber);
    const ProbeResult* const pool = meter.stream.GetManager().GetPool();
    const uint32_t count = meter.stream.GetManager().GetPoolCount();
    meter.RunBlock();
    meter.RunBlock();
    meter.DrainCommands();
    Flush();  // the shuttle now carries both results
    ASSERT_EQ(meter.stream.GetShuttle()->GetCarriedResults().size(), 2u);

    subscriber.sentry.reset();
    EXPECT_EQ(meter.stream.GetShuttle(), nullptr);
    meter.DrainCommands();
    Flush();
    meter.DrainCommands();
    EXPECT_TRUE(subscriber.values.empty());
    EXPECT_FALSE(meter.stream.GetManager().IsFlowing());
    EXPECT_EQ(meter.stream.GetManager().GetFreeResults().size(), count) << "the whole pool is free again";
    EXPECT_TRUE(meter.stream.GetManager().GetFilledResults().empty());
    EXPECT_TRUE(host.GetTrackedCommands().empty()) << "the stopped shuttle and the set-up command are gone";

    Subscriber again;
    StartFlowing(again);
    EXPECT_EQ(meter.stream.GetManager().GetPool(), pool);
    EXPECT_EQ(pool[0].setups, 2) << "set up at each start, not at the stop";
    meter.RunBlock();
    meter.DrainCommands();
    meter.RunBlock();
    meter.DrainCommands();
    EXPECT_EQ(again.values, (std::vector<int>{meter.blocks - 1})) << "nothing from before the stop";
}

TEST_F(DeliveryTest, ASecondSubscriptionOnlyCounts)
{
    Subscriber first;
    StartFlowing(first);
    Subscriber second;
    second.Bind(meter.stream);
    EXPECT_EQ(meter.stream.GetSubscriberCount(), 2);
    first.sentry.reset();
    meter.RunBlock();
    meter.DrainCommands();
    meter.RunBlock();
    meter.DrainCommands();
    EXPECT_EQ(second.values.size(), 1u) << "still running for the second subscriber";
    second.sentry.reset();
    EXPECT_EQ(meter.stream.GetSubscriberCount(), 0);
    EXPECT_EQ(meter.stream.GetShuttle(), nullptr);
}

// A restart while the processing side still holds a result from the previous run: the result is
// taken back before any set-up function runs, and never handed out twice.
TEST_F(DeliveryTest, ARestartNeverSetsUpOrHandsOutAResultTheMeterStillHolds)
{
    ProbeMeter holding(&host, true);
    auto flush = [&] {
        ScopedLock lock(host.GetProcessingLock());
        holding.FlushCommands();
    };
    Subscriber subscriber;
    subscriber.Bind(holding.stream);
    flush();
    holding.DrainCommands();
    flush();
    holding.RunBlock();  // holds one result
    for (int restart = 0; restart < 3; ++restart) {
        subscriber.sentry.reset();
        subscriber.sentry = std::make_shared<MeterSubscriberSentry>(&holding.stream);
        for (int block = 0; block < 4; ++block) {
            holding.RunBlock();
            holding.DrainCommands();
        }
    }
    for (int block = 0; block < 4; ++block) {
        holding.RunBlock();
        holding.DrainCommands();
    }
    EXPECT_EQ(holding.setupsWhileInHands.load(), 0);
    EXPECT_EQ(holding.duplicates.load(), 0);
    EXPECT_FALSE(subscriber.values.empty());
}

TEST_F(DeliveryTest, TimeStampsFollowTheHostUnlessTheMeterSetThem)
{
    Subscriber subscriber;
    StartFlowing(subscriber);
    struct Case {
        const char* name;
        std::optional<double> transport;
        unsigned processedBefore;
        DSP::Meter::ResultTiming timing;
        std::optional<uint64_t> presetTime;
        uint64_t expected;
    };
    const Case cases[] = {
        {"transport position", 1000.0, 0, {}, std::nullopt, 1000},
        {"transport position and frame offset", 1000.0, 0, {17, true}, std::nullopt, 1017},
        {"an unused frame offset", 1000.0, 0, {17, false}, std::nullopt, 1000},
        {"position 0: the sample count", 0.0, 300, {5, true}, std::nullopt, 305},
        {"no transport: the sample count", std::nullopt, 300, {}, std::nullopt, 300},
        {"set by the meter", 1000.0, 0, {17, true}, 42, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.ResetSampleCounter();
        DSP::HostTransport transport;
        transport.samplePosition = c.transport;
        host.BeginProcessingCall(transport, false, false);
        host.AddProcessedFrames(c.processedBefore);
        if (c.transport)
            host.BeginProcessingCall(transport, false, false);  // the position of this call
        ProbeResult* const result = meter.stream.AcquireResult();
        ASSERT_NE(result, nullptr);
        if (c.presetTime) {
            result->time = *c.presetTime;
            result->timeSet = true;
        }
        meter.stream.SubmitResult(result, c.timing);
        host.EndProcessingCall();
        EXPECT_EQ(result->time, c.expected);
        EXPECT_TRUE(result->timeSet);
        EXPECT_FALSE(result->channelSet) << "the stream has no channel tag";
    }
}

TEST_F(DeliveryTest, AStreamChannelTagMarksOnlyResultsWithoutAChannel)
{
    meter.stream.SetChannelTag(3);
    Subscriber subscriber;
    StartFlowing(subscriber);
    ProbeResult* const untagged = meter.stream.AcquireResult();
    meter.stream.SubmitResult(untagged);
    ProbeResult* const tagged = meter.stream.AcquireResult();
    tagged->channel = 1;
    tagged->channelSet = true;
    meter.stream.SubmitResult(tagged);
    EXPECT_EQ(untagged->channel, 3u);
    EXPECT_TRUE(untagged->channelSet);
    EXPECT_EQ(tagged->channel, 1u);
}

TEST_F(DeliveryTest, AnInactiveElementShowsNothingAndItsResultsComeBack)
{
    Subscriber subscriber;
    StartFlowing(subscriber);
    const size_t count = meter.stream.GetManager().GetPoolCount();
    meter.active = false;
    for (int block = 0; block < 3; ++block) {
        meter.RunBlock();
        meter.DrainCommands();
    }
    EXPECT_TRUE(subscriber.values.empty());
    Flush();
    EXPECT_EQ(meter.stream.GetManager().GetFreeResults().size() + meter.stream.GetShuttle()->GetCarriedResults().size(),
              count);
}

// Subscriber code runs on the UI thread, and never while it holds the element host's lock: a
// block that starts meanwhile must not wait for it. Both ways a trip can end on the UI thread:
// after a block ran the locked step, and wholly in the drain of an idle host.
TEST_F(DeliveryTest, SubscribersRunOutsideTheProcessingLock)
{
    for (const bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "busy host" : "idle host");
        host.busy = true;
        Subscriber subscriber;
        StartFlowing(subscriber);
        int emissions = 0;
        int lockHeld = 0;
        meter.stream.GetBaseResultsSignal().Connect(subscriber.tracker,
                                                    [&](const std::vector<DSP::Meter::ResultBase*>&) {
                                                        ++emissions;
                                                        bool entered = false;
                                                        std::thread other([&] {
                                                            entered = host.GetProcessingLock().TryEnter();
                                                            if (entered)
                                                                host.GetProcessingLock().Leave();
                                                        });
                                                        other.join();
                                                        if (!entered)
                                                            ++lockHeld;
                                                    });
        host.busy = busy;
        for (int block = 0; block < 3; ++block) {
            meter.RunBlock();
            meter.DrainCommands();
        }
        EXPECT_GT(emissions, 0);
        EXPECT_EQ(lockHeld, 0);
        subscriber.sentry.reset();
        host.busy = true;
        Flush();
        meter.DrainCommands();
    }
}

TEST(MeterSubscriberSentry, OutlivesItsDelegateAndANullOneDoesNothing)
{
    DSPTest::TestHost host;
    auto sentry = std::make_shared<MeterSubscriberSentry>(nullptr);
    EXPECT_EQ(sentry->GetDelegate(), nullptr);
    sentry.reset();
    {
        ProbeMeter meter(&host);
        sentry = std::make_shared<MeterSubscriberSentry>(&meter.stream);
        EXPECT_EQ(meter.stream.GetSubscriberCount(), 1);
        EXPECT_NE(meter.stream.GetShuttle(), nullptr);
    }
    EXPECT_EQ(sentry->GetDelegate(), nullptr);
    sentry.reset();  // must not reach the delegate that went
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

// A processing thread runs blocks while the UI thread drains and subscribes and unsubscribes,
// against a host that is now busy, now idle: no result is handed out twice or set up while held,
// nothing arrives while unsubscribed, the pool is whole after the stop, and the processing side
// allocates nothing.
TEST(MeterResultDelegateThreads, DeliveryHoldsUpWithARealProcessingThread)
{
    DSPTest::TestHost host;
    host.busy = true;
    ProbeMeter meter(&host, true);
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    size_t processingAllocations = 1;
    std::thread processing([&] {
        std::array<float, 64> left{}, right{};
        float* channels[] = {left.data(), right.data()};
        started = true;
        TestSupport::AllocationCounter counter;
        while (!stop)
            meter.Process(64, channels);
        processingAllocations = counter.Count();
    });
    while (!started)
        std::this_thread::yield();

    Trackable tracker;
    bool subscribed = false;
    int deliveredWhileUnsubscribed = 0;
    int outOfOrder = 0;
    int lastValue = 0;
    size_t delivered = 0;
    meter.stream.GetResultsSignal().Connect(tracker, [&](boost::any*, const std::vector<ProbeResult*>& batch) {
        if (!subscribed)
            ++deliveredWhileUnsubscribed;
        for (const ProbeResult* result : batch) {
            if (result->value <= lastValue)
                ++outOfOrder;
            lastValue = result->value;
        }
        delivered += batch.size();
    });
    std::shared_ptr<MeterSubscriberSentry> sentry;
    for (int round = 0; round < 400; ++round) {
        if (round % 20 == 0)
            host.busy = !host.busy;
        if (round % 7 == 0) {
            subscribed = !subscribed;
            sentry = subscribed ? std::make_shared<MeterSubscriberSentry>(&meter.stream) : nullptr;
        }
        meter.DrainCommands();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    subscribed = false;
    sentry.reset();
    stop = true;
    processing.join();
    host.busy = true;
    for (int round = 0; round < 3; ++round) {
        {
            ScopedLock lock(host.GetProcessingLock());
            meter.FlushCommands();
        }
        meter.DrainCommands();
    }

    EXPECT_EQ(processingAllocations, 0u);
    EXPECT_GT(delivered, 0u);
    EXPECT_EQ(deliveredWhileUnsubscribed, 0);
    EXPECT_EQ(outOfOrder, 0) << "a result delivered twice comes back with an old number";
    EXPECT_EQ(meter.duplicates.load(), 0);
    EXPECT_EQ(meter.setupsWhileInHands.load(), 0);
    const DSP::Meter::MeterResultManager<ProbeResult>& manager = meter.stream.GetManager();
    EXPECT_EQ(manager.GetFreeResults().size(), manager.GetPoolCount());
    EXPECT_EQ(std::set<ProbeResult*>(manager.GetFreeResults().begin(), manager.GetFreeResults().end()).size(),
              manager.GetPoolCount());
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

}  // namespace
