/*
 * Checks that the history adaptor turns the chosen index into a number of entries, and gives 100
 * without a parameter.
 */
#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "ui/options/HistoryWindow.h"

namespace {

TEST(HistoryAdaptorImpl, TheDepthFollowsTheGlobalChoice)
{
    Controller::EnumParamMemory depth(1, {String("50"), String("100"), String("500")});
    UI::HistoryAdaptorImpl adaptor(&depth);
    int changed = 0;
    Trackable tracker;
    adaptor.depthChanged.Connect(tracker, [&changed] { ++changed; });
    struct Case {
        unsigned int choice;
        uint32_t entries;
    };
    // The start index 1 comes last, so each of the three settings is a real change and the signal
    // count reaches 3.
    const Case cases[] = {{0, 50}, {2, 500}, {1, 100}};
    for (const Case& c : cases) {
        depth.SetValue(c.choice);
        EXPECT_EQ(adaptor.GetHistoryDepth(), c.entries);
    }
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(UI::HistoryAdaptorImpl(nullptr).GetHistoryDepth(), 100u);
}

}  // namespace
