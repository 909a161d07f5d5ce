#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/Network/Http.h"
#include "analytics/GoogleAnalyticsDispatcher.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using Analytics::Event;
using Analytics::GoogleAnalyticsDispatcher;
using TestSupport::LoopbackHttpServer;

Analytics::GoogleAnalyticsSettings ExampleSettings()
{
    return {"T", "123", "123", "A", "1.5.0.7"};
}

// What every hit of the example settings starts with.
const std::string kCommon = "v=1&tid=T&cid=123&uid=123&an=A&av=1%2E5%2E0%2E7&aip=1&cd1=123";

// An event whose stamp is the fixed "S".
Event Stamped(const char* category, const char* action, Analytics::EventValue value,
              std::optional<String> label = std::nullopt)
{
    Event event(category, action, std::move(value), std::move(label));
    event.SetCustomDimension(Event::kTimeStampDimension, "S");
    return event;
}

Event ScreenView(Analytics::EventValue value)
{
    Event event = Stamped("Screen", "view", std::move(value));
    event.SetHitType(Analytics::HitType::ScreenView);
    return event;
}

class CollectionService : public ::testing::Test {
protected:
    CollectionService() { dispatcher_.Configure(ExampleSettings()); }

    // Polls the request until it is over; false after a few seconds.
    static bool WaitUntilOver(Network::Http& request)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!request.Poll()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    LoopbackHttpServer server_{[](const std::string&) { return LoopbackHttpServer::Reply("200 OK", ""); }};
    GoogleAnalyticsDispatcher dispatcher_{String(server_.Url("").c_str())};
};

TEST_F(CollectionService, TheServerReceivesTheExampleHitByteForByte)
{
    Event event("Use Frequency", "X (Days)", int32_t{3});
    event.SetCustomDimension(Event::kTimeStampDimension, "2026-12-19T14:42:00+0000");
    ASSERT_TRUE(dispatcher_.Send(event));
    ASSERT_TRUE(server_.WaitForRequests(1));
    const std::string request = server_.Requests()[0];
    EXPECT_EQ(request.rfind("POST /collect HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << request;
    EXPECT_EQ(LoopbackHttpServer::BodyOf(request),
              "v=1&tid=T&cid=123&uid=123&an=A&av=1%2E5%2E0%2E7&aip=1&cd1=123&cd10=2026%2D12%2D19T14%3A42%3A00%2B0000"
              "&t=event&ec=Use%20Frequency&ea=X%20%28Days%29&ev=3");
}

TEST(GoogleAnalyticsHit, TheFieldsFollowTheValueTheHitTypeAndTheDimensions)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    Event dimensions = Stamped("C", "a", true);
    for (const uint32_t index : {0u, 1u, 2u, 20u, 21u})
        dimensions.SetCustomDimension(index, String("d") + String::Number(index));
    Event noHitType = Stamped("C", "a", 1);
    noHitType.SetHitType(std::nullopt);
    Event otherHitType = Stamped("C", "a", 1);
    otherHitType.SetHitType(static_cast<Analytics::HitType>(7));
    const auto deepest = std::make_shared<Event>(Stamped("L", "l", 7));
    const auto deeper = std::make_shared<Event>(Stamped("M", "m", deepest, String("ml")));
    const auto nested = std::make_shared<Event>(Stamped("N", "n", deeper));

    struct Case {
        const char* name;
        Event event;
        // What follows the common fields; none for a refused event.
        std::optional<std::string> rest;
    };
    const Case cases[] = {
        {"dimensions 0, 1 and 21 never go out", dimensions, "&cd2=d2&cd10=S&cd20=d20&t=event&ec=C&ea=a&ev=1"},
        {"signed", Stamped("C", "a", int32_t{-42}), "&cd10=S&t=event&ec=C&ea=a&ev=-42"},
        {"unsigned", Stamped("C", "a", uint32_t{4000000000u}), "&cd10=S&t=event&ec=C&ea=a&ev=4000000000"},
        {"false", Stamped("C", "a", false), "&cd10=S&t=event&ec=C&ea=a&ev=0"},
        {"2.5 rounds away from zero", Stamped("C", "a", 2.5f), "&cd10=S&t=event&ec=C&ea=a&ev=3"},
        {"-2.5 too", Stamped("C", "a", -2.5f), "&cd10=S&t=event&ec=C&ea=a&ev=-3"},
        {"2.49 down", Stamped("C", "a", 2.49f), "&cd10=S&t=event&ec=C&ea=a&ev=2"},
        {"the largest float below 2^31", Stamped("C", "a", 2147483520.0f), "&cd10=S&t=event&ec=C&ea=a&ev=2147483520"},
        {"-2^31", Stamped("C", "a", -2147483648.0f), "&cd10=S&t=event&ec=C&ea=a&ev=-2147483648"},
        {"2^31 has no 32-bit integer", Stamped("C", "a", 2147483648.0f), std::nullopt},
        {"NaN", Stamped("C", "a", nan), std::nullopt},
        {"infinite", Stamped("C", "a", infinity), std::nullopt},
        {"minus infinite", Stamped("C", "a", -infinity), std::nullopt},
        {"a text value is the label", Stamped("C", "a", String("Win10|64")), "&cd10=S&t=event&ec=C&ea=a&el=Win10%7C64"},
        {"a label beside a number", Stamped("C", "a", 5, String("lab el")),
         "&cd10=S&t=event&ec=C&ea=a&el=lab%20el&ev=5"},
        {"a label beside a text", Stamped("C", "a", String("text"), String("label")), std::nullopt},
        {"no action", Stamped("C", "", 1), std::nullopt},
        {"no hit type", noHitType, std::nullopt},
        {"another hit type", otherHitType, std::nullopt},
        {"nested two deep, the third left out", Stamped("C", "a", nested),
         "&cd10=S&t=event&ec=C&ea=a&ec=N&ea=n&ec=M&ea=m&el=ml"},
        {"a screen name", ScreenView(String("Main View")), "&cd10=S&t=screenview&cd=Main%20View"},
        {"a screen view of a number", ScreenView(1), "&cd10=S&t=screenview"},
        {"a screen name cannot add fields", ScreenView(String("a&b=c")), "&cd10=S&t=screenview&cd=a%26b%3Dc"},
        {"UTF-8 bytes one escape each",
         Stamped("Gr\xC3\xB6\xC3\x9F"
                 "e",
                 "a", 1),
         "&cd10=S&t=event&ec=Gr%C3%B6%C3%9Fe&ea=a&ev=1"},
    };
    GoogleAnalyticsDispatcher dispatcher("http://127.0.0.1:9");
    dispatcher.Configure(ExampleSettings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<String> body = dispatcher.BuildBody(c.event);
        ASSERT_EQ(body.has_value(), c.rest.has_value()) << (body ? body->Bytes() : "refused");
        if (body) {
            EXPECT_EQ(body->Bytes(), kCommon + *c.rest);
        }
    }
}

TEST_F(CollectionService, RefusedHitsMakeNoRequest)
{
    GoogleAnalyticsDispatcher noVersion(String(server_.Url("").c_str()));
    Analytics::GoogleAnalyticsSettings settings = ExampleSettings();
    settings.applicationVersion = "";
    noVersion.Configure(settings);
    GoogleAnalyticsDispatcher unconfigured(String(server_.Url("").c_str()));
    GoogleAnalyticsDispatcher nowhere((String()));
    nowhere.Configure(ExampleSettings());

    EXPECT_FALSE(dispatcher_.Send(Stamped("C", "", 1)));
    EXPECT_FALSE(dispatcher_.Send(Stamped("C", "a", std::numeric_limits<float>::quiet_NaN())));
    EXPECT_FALSE(dispatcher_.Send(Stamped("C", "a", String("text"), String("label"))));
    EXPECT_FALSE(noVersion.Send(Stamped("C", "a", 1)));
    EXPECT_FALSE(unconfigured.Send(Stamped("C", "a", 1)));
    EXPECT_FALSE(nowhere.Send(Stamped("C", "a", 1)));
    for (const GoogleAnalyticsDispatcher* refusing : {&dispatcher_, &noVersion, &unconfigured, &nowhere})
        EXPECT_TRUE(refusing->RequestPool().empty());

    // The next accepted hit is the first the server sees.
    ASSERT_TRUE(dispatcher_.Send(Stamped("C", "sent", 1)));
    ASSERT_TRUE(server_.WaitForRequests(1));
    EXPECT_EQ(LoopbackHttpServer::BodyOf(server_.Requests()[0]), kCommon + "&cd10=S&t=event&ec=C&ea=sent&ev=1");
    EXPECT_EQ(server_.Requests().size(), 1u);
}

// Send never waits for the service: it returns while the server holds the reply, and a second hit
// meanwhile takes a second request object; the first is reused once it is over.
TEST_F(CollectionService, BusyRequestsAreNotWaitedForAndIdleOnesAreReused)
{
    server_.HoldReplies();
    ASSERT_TRUE(dispatcher_.Send(Stamped("C", "first", 1)));
    ASSERT_TRUE(server_.WaitForRequests(1));
    ASSERT_EQ(dispatcher_.RequestPool().size(), 1u);
    const std::shared_ptr<Network::Http> first = dispatcher_.RequestPool()[0];
    EXPECT_FALSE(first->Poll()) << "its reply is held";
    ASSERT_TRUE(dispatcher_.Send(Stamped("C", "second", 1)));
    ASSERT_EQ(dispatcher_.RequestPool().size(), 2u);
    const std::shared_ptr<Network::Http> second = dispatcher_.RequestPool()[1];

    server_.ReleaseReplies();
    ASSERT_TRUE(server_.WaitForRequests(2));
    ASSERT_TRUE(WaitUntilOver(*first));
    ASSERT_TRUE(WaitUntilOver(*second));
    EXPECT_TRUE(first->GetError().IsEmpty()) << first->GetError().Bytes();

    server_.HoldReplies();
    ASSERT_TRUE(dispatcher_.Send(Stamped("C", "third", 1)));
    ASSERT_TRUE(server_.WaitForRequests(3));
    EXPECT_EQ(dispatcher_.RequestPool().size(), 2u);
    EXPECT_FALSE(first->Poll()) << "the first carries the third hit";
    EXPECT_TRUE(second->Poll());
    server_.ReleaseReplies();
    ASSERT_TRUE(WaitUntilOver(*first));
}

}  // namespace
