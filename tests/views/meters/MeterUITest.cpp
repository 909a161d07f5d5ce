/*
 * Tests how a window with MeterUI<Reading> mixed in binds to result providers, receives their
 * deliveries and gives them up again. The fixture publishes fake providers under "meter" on the
 * canvas, so a path runs from the canvas through the map to a provider. Tests then deliver,
 * restart or destroy providers by hand, with no threads or timers. Bookkeeping is checked from
 * both ends: the provider's subscriber count and the meter's own list and subscription count.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/KeyValueCoding.h"
#include "dsp/meter/DataStreamResult.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/MeterTestSupport.h"
#include "ui/core/Window.h"
#include "views/meters/MeterUI.h"

namespace UI {
namespace {

using MeterUITest::FakeProvider;
using MeterUITest::Reading;
using Provider = FakeProvider<Reading>;

// A meter window that notes which hooks a delivery reached, in order.
class ReadingMeter : public Window, public MeterUI<Reading> {
public:
    // The initial provider is bound while the MeterUI base is being constructed. A virtual call
    // made at that time cannot reach the overrides below, so calls and changes hold nothing about
    // the first binding.
    ReadingMeter(Frame* frame, Window* parent, DSP::Meter::MeterResultProvider<Reading>* initial = nullptr)
        : Window(frame, parent, "Meter"), MeterUI<Reading>(this, initial, "Single Value")
    {
    }
    void OnMultipleResults(Batch& batch, MeterResultTag) override { calls.push_back("batch " + Size(batch)); }
    void OnNewResults(Batch& batch, MeterResultTag) override { calls.push_back("results " + Size(batch)); }
    void StoreResultsCustom(Batch& batch, MeterResultTag) override { calls.push_back("custom " + Size(batch)); }
    void OnResultDelegatesChanged(std::vector<DSP::Meter::MeterResultProvider<Reading>*> providers) override
    {
        changes.push_back(providers);
    }

    static std::string Size(const Batch& batch) { return std::to_string(batch.size()); }

    std::vector<std::string> calls;
    std::vector<std::vector<DSP::Meter::MeterResultProvider<Reading>*>> changes;
};

// The property name is the name given to the MeterUI constructor followed by " Result Delegate".
constexpr const char* kProperty = "Single Value Result Delegate";

struct MeterUIs : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Controller::DeepKeyValueCodingMap meters;
    Provider left{"Left"};
    Provider right{"Right"};
    FakeProvider<DSP::Meter::DataStreamResult> samples{"Samples"};

    MeterUIs()
    {
        // boost::any gives a value back only under the exact type it was stored with, so the casts
        // matter: Left goes in as a KVCObject pointer and Right as a provider pointer, and the
        // binding has to cope with both.
        meters.SetValueForKey("Meter.Left", boost::any(static_cast<Controller::KVCObject*>(&left)));
        // Published as a pointer of its own class, as elements publish their key values.
        meters.SetValueForKey("Meter.Right",
                              boost::any(static_cast<DSP::Meter::MeterResultProvider<Reading>*>(&right)));
        meters.SetValueForKey("Meter.Samples", boost::any(static_cast<Controller::KVCObject*>(&samples)));
        f.canvas.AddKeyValueCodingChild("meter", boost::any(static_cast<Controller::KeyValueCoding*>(&meters)));
    }
};

TEST_F(MeterUIs, ADeliveryReachesTheHooksInOrder)
{
    ReadingMeter meter(&f.frame, &root, &left);
    EXPECT_EQ(left.subscribers, 1);
    // The property reads back as the provider's own name, not as a key path.
    EXPECT_EQ(meter.GetStringProperty(kProperty), String("Left"));
    Reading a(1.0f), b(2.0f), third(3.0f);
    struct Case {
        std::vector<Reading*> batch;
        std::vector<std::string> calls;
    };
    // OnMultipleResults comes first and only for more than one result, OnNewResults follows for
    // one or more, and an empty batch reaches no hook.
    const Case cases[] = {
        {{&a}, {"results 1"}},
        {{&a, &b, &third}, {"batch 3", "results 3"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batch.size());
        meter.calls.clear();
        left.Deliver(c.batch);
        EXPECT_EQ(meter.calls, c.calls);
    }
    meter.SetStoreMode(MeterUI<Reading>::kStoreCustom);
    meter.calls.clear();
    left.Deliver({&a, &b});
    EXPECT_EQ(meter.calls, (std::vector<std::string>{"batch 2", "results 2", "custom 2"}));
}

TEST_F(MeterUIs, StoreModesKeepCopiesOfTheResults)
{
    ReadingMeter meter(&f.frame, &root, &left);
    std::vector<Reading> pool;
    for (int i = 0; i < 300; ++i)
        pool.emplace_back(static_cast<float>(i));

    meter.SetStoreMode(MeterUI<Reading>::kStoreLast);
    left.Deliver({&pool[4], &pool[5], &pool[6]});
    ASSERT_EQ(meter.GetStoredResults().size(), 1u);
    EXPECT_EQ(meter.GetStoredResults()[0].value, 6.0f);

    meter.SetStoreMode(MeterUI<Reading>::kStoreHistory);
    // The history holds 255 results. After 300 single deliveries the oldest are gone, so entry 0
    // is number 300 - 255 = 45 and entry 254 is number 299.
    for (Reading& reading : pool)
        left.Deliver({&reading});
    ASSERT_EQ(meter.GetStoredResults().size(), 255u);
    for (size_t i = 0; i < 255; ++i)
        ASSERT_EQ(meter.GetStoredResults()[i].value, static_cast<float>(45 + i)) << i;
    // Copies: the pool is reused after a delivery.
    pool.back().value = -1.0f;
    EXPECT_EQ(meter.GetStoredResults().back().value, 299.0f);
}

TEST_F(MeterUIs, KeyPathsBindProvidersOfTheirResultType)
{
    ReadingMeter meter(&f.frame, &root);
    EXPECT_EQ(meter.GetStringProperty(kProperty), String(""));
    EXPECT_TRUE(meter.GetResultDelegates().empty());

    meter.SetStringProperty(kProperty, "meter.Meter.Left");
    EXPECT_EQ(meter.GetResultDelegates(), (std::vector<DSP::Meter::MeterResultProvider<Reading>*>{&left}));
    EXPECT_EQ(left.subscribers, 1);
    ASSERT_EQ(meter.changes.size(), 1u);

    // Paths that find nothing bindable keep the old binding.
    for (const char* path : {"meter.Meter.Samples", "", "meter.Meter.Missing", "dsp.Meter.Left"}) {
        SCOPED_TRACE(path);
        meter.SetStringProperty(kProperty, path);
        EXPECT_EQ(meter.GetResultDelegates(), (std::vector<DSP::Meter::MeterResultProvider<Reading>*>{&left}));
        EXPECT_EQ(left.subscribers, 1);
        EXPECT_EQ(samples.subscribers, 0);
    }
    EXPECT_EQ(meter.changes.size(), 1u);

    // A held pointer replaces the name's provider.
    meter.SetStringProperty(kProperty, "meter.Meter.Right");
    EXPECT_EQ(meter.GetResultDelegates(), (std::vector<DSP::Meter::MeterResultProvider<Reading>*>{&right}));
    EXPECT_EQ(left.subscribers, 0);
    EXPECT_EQ(right.subscribers, 1);
    // The same path again re-subscribes: still one subscription.
    meter.SetStringProperty(kProperty, "meter.Meter.Right");
    EXPECT_EQ(right.subscribers, 1);
    EXPECT_EQ(meter.GetSubscriptionCount(), 1u);

    // Outside a frame a path changes nothing.
    Window::SetFrame(&meter, nullptr);
    // The path is looked up through the frame's canvas, so without a frame there is nothing to
    // search and the present binding stays.
    meter.SetStringProperty(kProperty, "meter.Meter.Left");
    EXPECT_EQ(right.subscribers, 1);
    EXPECT_EQ(left.subscribers, 0);
}

TEST_F(MeterUIs, TheTargetTestAcceptsOnlyProvidersOfTheType)
{
    using Mix = MeterUI<Reading>;
    EXPECT_TRUE(Mix::AcceptsKeyPathValue(boost::any(static_cast<Controller::KVCObject*>(&left))));
    EXPECT_TRUE(Mix::AcceptsKeyPathValue(boost::any(static_cast<DSP::Meter::MeterResultProvider<Reading>*>(&left))));
    // The value has the same static type as the first one, a KVCObject pointer, but leads to a
    // provider of DataStreamResult. What the pointer refers to decides, not the type it is held
    // as.
    EXPECT_FALSE(Mix::AcceptsKeyPathValue(boost::any(static_cast<Controller::KVCObject*>(&samples))));
    EXPECT_FALSE(Mix::AcceptsKeyPathValue(boost::any(String("meter.Meter.Left"))));
    EXPECT_FALSE(Mix::AcceptsKeyPathValue(boost::any()));
}

TEST_F(MeterUIs, AProviderThatGoesIsForgottenAndANewOneAppended)
{
    auto gone = std::make_unique<Provider>("Gone");
    ReadingMeter meter(&f.frame, &root, gone.get());
    EXPECT_EQ(gone->subscribers, 1);
    gone.reset();
    // The entry is set to null rather than erased, so the list keeps its length.
    EXPECT_EQ(meter.GetResultDelegates(), (std::vector<DSP::Meter::MeterResultProvider<Reading>*>{nullptr}));
    ASSERT_EQ(meter.GetResultDelegateNames().count("Single Value"), 1u);
    EXPECT_NE(meter.GetResultDelegateNames().at("Single Value"), nullptr);

    // The name still maps to the old provider, which is in the list no more: the new one is
    // appended beside the null entry.
    meter.SetStringProperty(kProperty, "meter.Meter.Left");
    EXPECT_EQ(meter.GetResultDelegates(), (std::vector<DSP::Meter::MeterResultProvider<Reading>*>{nullptr, &left}));
    EXPECT_EQ(left.subscribers, 1);
    EXPECT_EQ(meter.GetSubscriptionCount(), 1u);
    // Destroying the window unsubscribes the living provider only.
}

TEST_F(MeterUIs, ARestartMakesOneSubscriptionPerProviderAgain)
{
    ReadingMeter meter(&f.frame, &root, &left);
    // SetResultDelegate adds to the list here instead of replacing: left stays subscribed, right
    // makes two, and the null pointer adds no subscription.
    meter.SetResultDelegate(&right);
    meter.SetResultDelegate(nullptr);
    EXPECT_EQ(meter.GetSubscriptionCount(), 2u);
    const size_t changes = meter.changes.size();
    // A restart of one provider renews the subscriptions of both. The counts must end where they
    // began, and the change hook runs once, not once per provider.
    left.Restart();
    EXPECT_EQ(meter.GetSubscriptionCount(), 2u);
    EXPECT_EQ(left.subscribers, 1);
    EXPECT_EQ(right.subscribers, 1);
    EXPECT_EQ(meter.changes.size(), changes + 1);
    // Deliveries still arrive once each.
    Reading a(1.0f);
    meter.calls.clear();
    right.Deliver({&a});
    // A connection left over from before the restart would record "results 1" twice.
    EXPECT_EQ(meter.calls, (std::vector<std::string>{"results 1"}));
}

TEST_F(MeterUIs, DestroyingTheWindowUnsubscribesEveryLivingProvider)
{
    auto gone = std::make_unique<Provider>("Gone");
    {
        ReadingMeter meter(&f.frame, &root, &left);
        // left is already bound from the constructor and is named again here; it must still end up
        // with one subscriber.
        meter.SetResultDelegates({&left, &right, gone.get()}, {"A", "B", "C"});
        EXPECT_EQ(left.subscribers, 1);
        EXPECT_EQ(right.subscribers, 1);
        // This provider goes while the meter still lists it, so the meter's destructor has to pass
        // over it and release only left and right.
        gone.reset();
    }
    EXPECT_EQ(left.subscribers, 0);
    EXPECT_EQ(right.subscribers, 0);
    // Nothing reaches a destroyed meter.
    Reading a(1.0f);
    // These calls have no expectation of their own: a connection that outlived the meter would
    // call into a destroyed object here.
    left.Deliver({&a});
    left.Restart();
}

TEST_F(MeterUIs, OnlyWhileShownFollowsTheAncestorChain)
{
    Window panel(&f.frame, &root, "Panel");
    ReadingMeter meter(&f.frame, &panel, &left);
    meter.SetOnlyWhileShown(true);
    EXPECT_EQ(left.subscribers, 1);
    // Only the parent is hidden, not the meter itself, and that is enough to end the subscription.
    panel.Hide();
    EXPECT_EQ(left.subscribers, 0);
    EXPECT_EQ(meter.GetSubscriptionCount(), 0u);
    // A hidden meter still learns of a provider that goes.
    {
        Provider brief("Brief");
        // While hidden, a new provider is put on the list but not subscribed. Its destruction at
        // the end of the block must still null its entry.
        meter.SetResultDelegate(&brief);
        EXPECT_EQ(brief.subscribers, 0);
    }
    EXPECT_EQ(meter.GetResultDelegates(), (std::vector<DSP::Meter::MeterResultProvider<Reading>*>{&left, nullptr}));
    // Showing the panel subscribes again from the list, skipping the null entry, which leaves one
    // subscription.
    panel.Show();
    EXPECT_EQ(left.subscribers, 1);
    EXPECT_EQ(meter.GetSubscriptionCount(), 1u);
    // Without the option the visibility does not matter.
    meter.SetOnlyWhileShown(false);
    panel.Hide();
    EXPECT_EQ(left.subscribers, 1);
}

}  // namespace
}  // namespace UI
