/*
 * Checks how the history depth setting turns a choice number into an entry count, that it signals
 * each move of the global choice, and which depths it falls back to without an element or with a
 * choice outside its table.
 */
#include <gtest/gtest.h>

#include "tests/support/HistoryDepthElement.h"
#include "views/options/HistoryWindow.h"

namespace {

TEST(HistoryAdaptorImpl, TheDepthFollowsTheGlobalChoice)
{
    TestSupport::HistoryDepthElement global;
    UI::HistoryAdaptorImpl adaptor(&global.element);
    int changed = 0;
    Trackable tracker;
    adaptor.depthChanged.Connect(tracker, [&changed] { ++changed; });
    EXPECT_EQ(adaptor.GetHistoryDepthChoiceCount(), 4u);
    struct Case {
        unsigned int choice;
        uint32_t entries;
    };
    // "Unlimited" is depth 0: the history never trims.
    const Case cases[] = {{0, 50}, {3, 0}, {2, 500}, {1, 100}};
    // The order 0, 3, 2, 1 makes each step a real change, which the total of four signals below
    // relies on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        global.Choice().SetValue(c.choice);
        EXPECT_EQ(adaptor.GetHistoryDepthChoice(), c.choice);
        EXPECT_EQ(adaptor.GetHistoryDepthForChoice(c.choice), c.entries);
        EXPECT_EQ(adaptor.GetHistoryDepth(), c.entries);
    }
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(adaptor.GetHistoryDepthForChoice(4), 0u) << "a choice from elsewhere never trims";
    EXPECT_EQ(UI::HistoryAdaptorImpl(nullptr).GetHistoryDepth(), 100u);
}

}  // namespace
