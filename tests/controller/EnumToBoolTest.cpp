#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/EnumToBool.h"

namespace {

using namespace Controller;

using Log = std::vector<std::string>;

// A four-way choice (0 to 3, default 1) that logs its gesture hooks.
class Choice : public EnumParamMemory {
public:
    Choice() : EnumParamMemory(1u, value_range<unsigned int>{0, 3}) {}
    Log log;

protected:
    void OnBeginChange() override { log.push_back("begin"); }
    void OnEndChange() override { log.push_back("end"); }
};

struct Views {
    Choice source;
    EnumToBool one{&source, 1};
    EnumToBool two{&source, 2};
    std::vector<std::pair<int, bool>> emitted;  // (on value, emitted value)
    Trackable tracker;

    Views()
    {
        one.GetSignal().Connect(tracker, [this](bool& v) { emitted.push_back({1, v}); });
        two.GetSignal().Connect(tracker, [this](bool& v) { emitted.push_back({2, v}); });
    }
};

TEST(EnumToBoolTest, SelectingAViewSetsTheSourceInsideOneGesture)
{
    Views v;
    v.two.SetValue(true);
    EXPECT_EQ(v.source.GetValue(), 2u);
    EXPECT_TRUE(v.two.GetValue());
    EXPECT_FALSE(v.one.GetValue());
    EXPECT_EQ(v.emitted, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
    EXPECT_EQ(v.source.log, (Log{"begin", "end"}));
    EXPECT_FALSE(v.source.IsChanging());
}

TEST(EnumToBoolTest, EveryChangeOfTheSourceMakesEveryViewReport)
{
    Views v;
    v.source.SetValue(0);
    v.source.SetValue(3);
    // The view for 1 reports false twice over, even though it only changed once.
    EXPECT_EQ(v.emitted, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {1, false}, {2, false}}));
}

TEST(EnumToBoolTest, SettingFalseWithoutAnOffValueChangesNothing)
{
    Views v;
    v.one.SetValue(false);
    EXPECT_EQ(v.source.GetValue(), 1u);
    EXPECT_TRUE(v.one.GetValue());
    EXPECT_TRUE(v.emitted.empty());
    // Still a gesture on the source, one that changes nothing.
    EXPECT_EQ(v.source.log, (Log{"begin", "end"}));

    EnumToBool withOff(&v.source, 1, 3u);
    withOff.SetValue(false);
    EXPECT_EQ(v.source.GetValue(), 3u);
}

TEST(EnumToBoolTest, DefaultFollowsTheSourceDefault)
{
    Views v;
    EXPECT_TRUE(v.one.HasDefault());
    EXPECT_TRUE(v.one.GetDefault());
    EXPECT_FALSE(v.two.GetDefault());
    EXPECT_EQ(v.one.GetRange(), value_range<bool>(false, true));
}

TEST(EnumToBoolTest, OnValueOutsideTheSourceRangeSelectsTheNearestEnd)
{
    Views v;
    EnumToBool beyond(&v.source, 9);
    beyond.SetValue(true);
    EXPECT_EQ(v.source.GetValue(), 3u);
    EXPECT_FALSE(beyond.GetValue());
}

TEST(EnumToBoolTest, GestureOnTheViewIsAGestureOnTheSource)
{
    Views v;
    {
        auto drag = v.one.BeginChange();
        EXPECT_TRUE(v.source.IsChanging());
        v.one.SetValue(false);
        v.one.SetValue(true);
        EXPECT_EQ(v.source.log, (Log{"begin"}));
        // A second token on the view replaces the held gesture; the source stays inside one.
        auto again = v.one.BeginChange();
        EXPECT_TRUE(v.source.IsChanging());
        again.reset();
    }
    EXPECT_FALSE(v.source.IsChanging());
    EXPECT_EQ(v.source.log, (Log{"begin", "end", "begin", "end"}));

    // Destroying a view in the middle of a gesture ends the source's gesture.
    auto view = std::make_unique<EnumToBool>(&v.source, 0);
    auto drag = view->BeginChange();
    view.reset();
    EXPECT_FALSE(v.source.IsChanging());
}

}  // namespace
