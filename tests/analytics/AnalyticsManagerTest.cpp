#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analytics/AnalyticsManager.h"

namespace {

using Analytics::AnalyticsManager;
using Analytics::Event;

class RecordingDispatcher : public Analytics::AnalyticsDispatcher {
public:
    bool Send(const Event& event) override
    {
        sent.emplace_back(event.Action().CString());
        return true;
    }
    std::vector<std::string> sent;
};

struct ManagerFixture {
    std::shared_ptr<RecordingDispatcher> dispatcher = std::make_shared<RecordingDispatcher>();
    AnalyticsManager manager{dispatcher};
};

Event Named(const char* action)
{
    return Event("Test", action, true);
}

TEST(AnalyticsManagerTest, ADisabledManagerNeitherSendsNorQueues)
{
    ManagerFixture f;
    EXPECT_FALSE(f.manager.IsEnabled());
    f.manager.PostEvent(Named("now"), true);
    f.manager.PostEvent(Named("later"), false);
    f.manager.Flush();
    EXPECT_TRUE(f.dispatcher->sent.empty());
    EXPECT_TRUE(f.manager.Queue().empty());
}

TEST(AnalyticsManagerTest, QueuedEventsGoOutInOrderOnTheNextFlush)
{
    ManagerFixture f;
    f.manager.SetEnabled(true);
    f.manager.PostEvent(Named("first"), false);
    f.manager.PostEvent(Named("at once"), true);
    f.manager.PostEvent(Named("second"), false);
    EXPECT_EQ(f.dispatcher->sent, (std::vector<std::string>{"at once"}));
    f.manager.Flush();
    EXPECT_EQ(f.dispatcher->sent, (std::vector<std::string>{"at once", "first", "second"}));
    EXPECT_TRUE(f.manager.Queue().empty());
    f.manager.Flush();
    EXPECT_EQ(f.dispatcher->sent.size(), 3u);
}

TEST(AnalyticsManagerTest, AFlushWhileDisabledKeepsTheQueue)
{
    ManagerFixture f;
    f.manager.SetEnabled(true);
    f.manager.PostEvent(Named("kept"), false);
    f.manager.SetEnabled(false);
    f.manager.Flush();
    EXPECT_TRUE(f.dispatcher->sent.empty());
    ASSERT_EQ(f.manager.Queue().size(), 1u);
    f.manager.SetEnabled(true);
    f.manager.Flush();
    EXPECT_EQ(f.dispatcher->sent, (std::vector<std::string>{"kept"}));
}

TEST(AnalyticsManagerTest, WithoutADispatcherNothingIsSent)
{
    AnalyticsManager manager(nullptr);
    manager.SetEnabled(true);
    manager.PostEvent(Named("lost"), true);
    manager.PostEvent(Named("queued"), false);
    manager.Flush();
    EXPECT_TRUE(manager.Queue().empty());
}

struct ValidityCase {
    const char* name;
    Event event;
    bool valid;
};

TEST(AnalyticsEventTest, Validity)
{
    Event noHitType("C", "a", 1);
    noHitType.SetHitType(std::nullopt);
    const ValidityCase cases[] = {
        {"plain", Event("C", "a", 1u), true},
        {"no action", Event("C", "", 1), false},
        {"no hit type", noHitType, false},
        {"label beside a text value", Event("C", "a", String("text"), String("label")), false},
        {"label beside a number", Event("C", "a", 2.5f, String("label")), true},
        {"valid nested event", Event("C", "a", std::make_shared<Event>("N", "n", true)), true},
        {"invalid nested event", Event("C", "a", std::make_shared<Event>("N", "", true)), false},
        {"missing nested event", Event("C", "a", std::shared_ptr<Event>()), false},
    };
    for (const ValidityCase& c : cases)
        EXPECT_EQ(c.event.IsValid(), c.valid) << c.name;
}

TEST(AnalyticsEventTest, EveryEventIsStampedAndDimensionsAreReplaced)
{
    Event event("C", "a", true);
    ASSERT_EQ(event.CustomDimensions().count(Event::kTimeStampDimension), 1u);
    const std::string stamp = event.CustomDimensions().at(Event::kTimeStampDimension).CString();
    // "YYYY-MM-DDTHH:MM:SS" and a numeric zone offset.
    ASSERT_GE(stamp.size(), 24u) << stamp;
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[13], ':');
    event.SetCustomDimension(4, "first");
    event.SetCustomDimension(4, "second");
    EXPECT_EQ(std::string(event.CustomDimensions().at(4).CString()), "second");
    EXPECT_EQ(event.GetHitType(), Analytics::HitType::Event);
}

}  // namespace
