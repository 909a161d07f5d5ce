#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "context/messaging/RemoteKVCMessages.h"
#include "context/messaging/RemoteParamSubscriptions.h"
#include "controller/Trackable.h"

namespace {

using namespace RemoteKVC;
using namespace RemoteKVC::RemoteParams_details;

// A publisher's value behind a connection: it answers reads with `value`, confirms writes while
// `accept` holds, and notes every call.
class FakeConnection final : public SubscriberDelegate::SubscriptionConnection {
public:
    explicit FakeConnection(std::optional<Bytes> initial) : value(std::move(initial)) {}

    std::optional<Bytes> Get() override
    {
        ++gets;
        return value;
    }
    bool Set(ByteView bytes) override
    {
        sets.emplace_back(bytes.begin(), bytes.end());
        if (accept)
            value = Bytes(bytes.begin(), bytes.end());
        return accept;
    }

    std::optional<Bytes> value;
    bool accept = true;
    int gets = 0;
    std::vector<Bytes> sets;
};

template <class T>
struct Changes {
    template <class P>
    explicit Changes(P& param)
    {
        param.GetSignal().Connect(tracker, [this](T& v) { seen.push_back(v); });
    }
    Trackable tracker;
    std::vector<T> seen;
};

TEST(RemoteConnectionStorage, WritesOnlyDifferentValuesAndCachesOnlyConfirmedOnes)
{
    auto connection = std::make_shared<FakeConnection>(EncodeFloatValue(0.5f));
    RemoteConnectionStorage<FloatParamInfo> storage(connection);
    EXPECT_EQ(connection->gets, 1);
    EXPECT_EQ(storage.Get(), 0.5f);
    Changes<float> changes(storage);

    storage.Set(0.5f);
    EXPECT_TRUE(connection->sets.empty()) << "the cached value is not sent";
    storage.Set(0.25f);
    ASSERT_EQ(connection->sets.size(), 1u);
    EXPECT_EQ(connection->sets[0], EncodeFloatValue(0.25f));
    EXPECT_EQ(storage.Get(), 0.25f);
    // The change is reported by the publisher's event, not here.
    EXPECT_TRUE(changes.seen.empty());

    connection->accept = false;
    storage.Set(0.75f);
    EXPECT_EQ(connection->sets.size(), 2u);
    EXPECT_EQ(storage.Get(), 0.25f);
    // A NaN always differs, also from a cached NaN.
    connection->accept = true;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    storage.Set(nan);
    storage.Set(nan);
    EXPECT_EQ(connection->sets.size(), 4u);
    EXPECT_TRUE(std::isnan(storage.Get()));
    EXPECT_TRUE(changes.seen.empty());

    // Without an answer the cache starts at the kind's zero.
    RemoteConnectionStorage<EnumParamInfo> unanswered(std::make_shared<FakeConnection>(std::nullopt));
    EXPECT_EQ(unanswered.Get(), 0u);
}

TEST(RemoteParameterSubscription, EventsAreReadByTheKindsRulesAndAlwaysReported)
{
    struct Case {
        const char* what;
        Bytes event;
        bool boolValue;
        float floatValue;
        unsigned int enumValue;
    };
    const Case cases[] = {
        {"no bytes", {}, false, 0.0f, 0u},
        {"three bytes", {0x02, 0x00, 0x80}, true, 0.0f, 0u},
        {"four bytes", {0x00, 0x00, 0x80, 0x3F}, false, 1.0f, 0x3F800000u},
        {"five bytes", {0x01, 0x00, 0x00, 0x00, 0xFF}, true, std::bit_cast<float>(1u), 1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoteParamSubscriber<BoolParamInfo> bools;
        RemoteParamSubscriber<FloatParamInfo> floats;
        RemoteParamSubscriber<EnumParamInfo> enums;
        const auto b = bools.CreateSubscription(std::make_shared<FakeConnection>(EncodeBoolValue(true)), {});
        const auto f = floats.CreateSubscription(std::make_shared<FakeConnection>(EncodeFloatValue(2.0f)),
                                                 WriteFloatParamInfo({String("Hz"), -1e9f, 1e9f, 0.0f}));
        // Names for every index an event may bring are not needed: the value is the index.
        const auto e = enums.CreateSubscription(std::make_shared<FakeConnection>(EncodeEnumValue(1)),
                                                WriteEnumParamInfo({{{0, "A"}, {1, "B"}}, 0}));
        auto* bp = boost::any_cast<Controller::BoolParam*>(b->GetKVCObject());
        auto* fp = boost::any_cast<Controller::FloatParam*>(f->GetKVCObject());
        auto* ep = boost::any_cast<Controller::EnumParam*>(e->GetKVCObject());
        b->OnEvent(c.event);
        f->OnEvent(c.event);
        e->OnEvent(c.event);
        EXPECT_EQ(bp->GetValue(), c.boolValue);
        EXPECT_EQ(fp->GetValue(), c.floatValue);
        EXPECT_EQ(ep->GetValue(), c.enumValue);
        EXPECT_EQ(Bytes(bools.Encode(boost::any(c.boolValue))), EncodeBoolValue(c.boolValue));
        EXPECT_EQ(boost::any_cast<float>(floats.Decode(c.event)), c.floatValue);
        EXPECT_EQ(boost::any_cast<unsigned int>(enums.Decode(c.event)), c.enumValue);
        // The inner storage reports every event, also one with the cached value.
        auto* storage = dynamic_cast<RemoteConnectionStorage<BoolParamInfo>*>(
            dynamic_cast<RemoteParameterSubscription<BoolParamInfo>&>(*b).GetInner()->GetStorage());
        ASSERT_NE(storage, nullptr);
        Changes<bool> sc(*storage);
        b->OnEvent(c.event);
        EXPECT_EQ(sc.seen, std::vector<bool>{c.boolValue});
    }
}

TEST(RemoteParamSubscriber, EncodesOnlyTheKindsOwnValueType)
{
    RemoteParamSubscriber<BoolParamInfo> bools;
    RemoteParamSubscriber<FloatParamInfo> floats;
    RemoteParamSubscriber<EnumParamInfo> enums;
    StringParamSubscriber strings;
    const String text("ab");
    struct Case {
        const char* what;
        SubscriberDelegate& delegate;
        boost::any value;
        Bytes expected;
    };
    const Case cases[] = {
        {"bool", bools, boost::any(true), {0x01}},
        {"int for bool", bools, boost::any(1), {}},
        {"float", floats, boost::any(1.0f), {0x00, 0x00, 0x80, 0x3F}},
        {"double for float", floats, boost::any(1.0), {}},
        {"unsigned for enum", enums, boost::any(2u), {0x02, 0x00, 0x00, 0x00}},
        {"int for enum", enums, boost::any(2), {}},
        {"nothing", enums, boost::any(), {}},
        {"pointer to a constant text", strings, boost::any(&text), {0xA2, 'a', 'b'}},
        {"text by value", strings, boost::any(text), {}},
        {"pointer to a text", strings, boost::any(const_cast<String*>(&text)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.delegate.Encode(c.value), c.expected);
    }
    EXPECT_EQ(boost::any_cast<String>(strings.Decode(Bytes{0xA1, 'z'})), "z");
    EXPECT_TRUE(boost::any_cast<String>(strings.Decode(Bytes{0x01})).IsNull());
    EXPECT_FALSE(boost::any_cast<String>(strings.Decode(Bytes{0xA0})).IsNull());
}

TEST(RemoteParameterSubscription, TheDescriptionShapesTheInnerParameter)
{
    RemoteParamSubscriber<FloatParamInfo> floats;
    RemoteParamSubscriber<EnumParamInfo> enums;
    RemoteParamSubscriber<BoolParamInfo> bools;

    // Unreadable metadata: the empty description.
    const auto f = floats.CreateSubscription(std::make_shared<FakeConnection>(std::nullopt), Bytes{0x01});
    auto* inner = dynamic_cast<RemoteParameterSubscription<FloatParamInfo>&>(*f).GetInner();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetRange().minimum, 0.0f);
    EXPECT_EQ(inner->GetRange().maximum, 0.0f);
    EXPECT_EQ(inner->GetDefault(), 0.0f);
    EXPECT_TRUE(inner->GetUnits().IsEmpty());

    const auto described = floats.CreateSubscription(std::make_shared<FakeConnection>(std::nullopt),
                                                     WriteFloatParamInfo({String("dB"), -24.0f, 6.0f, -3.0f}));
    inner = dynamic_cast<RemoteParameterSubscription<FloatParamInfo>&>(*described).GetInner();
    EXPECT_EQ(inner->GetRange().minimum, -24.0f);
    EXPECT_EQ(inner->GetRange().maximum, 6.0f);
    EXPECT_EQ(inner->GetDefault(), -3.0f);
    EXPECT_EQ(inner->GetUnits(), "dB");
    auto* fp = boost::any_cast<Controller::FloatParam*>(described->GetKVCObject());
    EXPECT_EQ(fp->GetUnits(), "dB");

    for (const Bytes& metadata : {WriteEnumParamInfo({{}, 0}), Bytes{0xC0}}) {
        const auto e = enums.CreateSubscription(std::make_shared<FakeConnection>(std::nullopt), metadata);
        auto* enumInner = dynamic_cast<RemoteParameterSubscription<EnumParamInfo>&>(*e).GetInner();
        EXPECT_TRUE(enumInner->GetRange().IsEmpty());
        EXPECT_EQ(enumInner->GetDefault(), 0u);
    }

    const auto b = bools.CreateSubscription(std::make_shared<FakeConnection>(std::nullopt), Bytes{0x02});
    EXPECT_TRUE(boost::any_cast<Controller::BoolParam*>(b->GetKVCObject())->GetDefault());
}

TEST(InternalEnumParam, RangesFromZeroAndNamesIndexesWithoutANameByNumber)
{
    struct Case {
        const char* what;
        std::map<uint32_t, String> names;
        unsigned int maximum;
        std::vector<std::pair<unsigned int, const char*>> valueNames;
    };
    const Case cases[] = {
        {"names for 0 and 1", {{0, "Off"}, {1, "On"}}, 1, {{0, "Off"}, {1, "On"}, {5, "5"}}},
        {"names for 2, 3 and 4", {{2, "Two"}, {3, "Three"}, {4, "Four"}}, 2, {{0, "0"}, {2, "Two"}, {4, "Four"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto param = MakeInternalEnumParam(std::make_unique<Controller::ParamMemoryStorage<unsigned int>>(0u),
                                           EnumParamInfo{c.names, 1});
        EXPECT_EQ(param->GetRange().minimum, 0u);
        EXPECT_EQ(param->GetRange().maximum, c.maximum);
        EXPECT_EQ(param->GetDefault(), 1u);
        for (const auto& [index, name] : c.valueNames)
            EXPECT_EQ(param->GetValueName(index), name) << index;
    }
}

TEST(RemoteParameterSubscription, ReconnectingShowsThePublishersValue)
{
    RemoteParamSubscriber<FloatParamInfo> floats;
    auto first = std::make_shared<FakeConnection>(EncodeFloatValue(0.5f));
    const auto subscription = floats.CreateSubscription(first, WriteFloatParamInfo({String(""), 0.0f, 1.0f, 0.0f}));
    auto* param = boost::any_cast<Controller::FloatParam*>(subscription->GetKVCObject());
    param->SetValue(0.25f);
    EXPECT_EQ(first->sets.size(), 1u);
    EXPECT_EQ(param->GetValue(), 0.25f);

    subscription->Disconnected();
    EXPECT_EQ(param->GetValue(), 0.25f);
    param->SetValue(0.125f);
    EXPECT_EQ(param->GetValue(), 0.125f);
    EXPECT_EQ(first->sets.size(), 1u) << "nothing is sent while disconnected";
    subscription->OnEvent(EncodeFloatValue(0.9f));
    EXPECT_EQ(param->GetValue(), 0.125f) << "an event without inner parameter is dropped";

    Changes<float> changes(*param);
    auto second = std::make_shared<FakeConnection>(EncodeFloatValue(0.75f));
    subscription->Connected(second, {});
    EXPECT_EQ(param->GetValue(), 0.75f);
    EXPECT_EQ(changes.seen, std::vector<float>{0.75f});
    EXPECT_TRUE(second->sets.empty());
    param->SetValue(1.0f);
    EXPECT_EQ(second->sets.size(), 1u);
    EXPECT_EQ(first->sets.size(), 1u);
}

TEST(RemoteStringParam, WritesGoOutWhileConnectedAndStayOnlyWhenConfirmed)
{
    StringParamSubscriber strings;
    auto connection = std::make_shared<FakeConnection>(EncodeStringValue(String("remote")));
    const auto subscription = strings.CreateSubscription(connection, Bytes{0xFF});
    auto* param = boost::any_cast<Controller::Param<String>*>(subscription->GetKVCObject());
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->GetValue(), "remote");
    EXPECT_TRUE(connection->sets.empty()) << "the fetched value is stored locally only";
    Changes<String> changes(*param);

    param->SetValue(String("mine"));
    ASSERT_EQ(connection->sets.size(), 1u);
    EXPECT_EQ(connection->sets[0], EncodeStringValue(String("mine")));
    EXPECT_EQ(param->GetValue(), "mine");
    // Sent again, unchanged.
    param->SetValue(String("mine"));
    EXPECT_EQ(connection->sets.size(), 2u);

    connection->accept = false;
    param->SetValue(String("refused"));
    EXPECT_EQ(param->GetValue(), "mine");
    EXPECT_EQ(changes.seen, std::vector<String>{String("mine")});

    // The publisher's own value: stored, not sent back, reported only when it differs.
    subscription->OnEvent(EncodeStringValue(String("mine")));
    EXPECT_EQ(changes.seen.size(), 1u);
    subscription->OnEvent(EncodeStringValue(String("theirs")));
    EXPECT_EQ(param->GetValue(), "theirs");
    EXPECT_EQ(changes.seen.size(), 2u);
    EXPECT_EQ(connection->sets.size(), 3u);

    subscription->Disconnected();
    param->SetValue(String("offline"));
    EXPECT_EQ(param->GetValue(), "offline");
    EXPECT_EQ(connection->sets.size(), 3u);

    auto again = std::make_shared<FakeConnection>(EncodeStringValue(String("back")));
    subscription->Connected(again, {});
    EXPECT_EQ(param->GetValue(), "back");
    EXPECT_TRUE(again->sets.empty());
    // A connection that brings no value leaves the local one.
    auto silent = std::make_shared<FakeConnection>(std::nullopt);
    subscription->Disconnected();
    subscription->Connected(silent, {});
    EXPECT_EQ(param->GetValue(), "back");
}

}  // namespace
