/*
 * Checks how a history controller records, trims and restores states, and how an adaptor turns a
 * global choice into a history depth. Most tests push numbers through one small instance, whose
 * four bytes are the whole state. The entries are then read back as numbers, so a dropped or
 * shifted entry shows at once in the list.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "controller/ParamTypes.h"
#include "options/HistoryStateController.h"
#include "options/HistoryWindow.h"
#include "tests/ui/shell/HistoryTestSupport.h"

namespace {

using Controller::HistoryStateController;

// An entry that is not four bytes long reads as -1, a number no test pushes, so a malformed entry
// cannot pass for a real one.
std::vector<int32_t> Values(const HistoryStateController& history)
{
    std::vector<int32_t> values;
    for (const auto& entry : history.GetEntries()) {
        int32_t value = -1;
        if (entry.state.size() == sizeof(value))
            std::memcpy(&value, entry.state.data(), sizeof(value));
        values.push_back(value);
    }
    return values;
}

// The history holds a pointer to the instance. Members go in reverse order, so the instance,
// declared first, outlives it.
class HistoryStateControllerTest : public ::testing::Test {
protected:
    HistoryStateControllerTest() { history.SetHistoryDelegate(&instance); }
    // The number must be in the instance before the push, since the entry is made of the bytes the
    // instance has then. The selection is the entry the new one follows.
    void Push(int32_t value, std::optional<uint32_t> selection)
    {
        instance.value = value;
        history.PushState(String("Change"), selection);
    }

    ShellTest::NumberInstance instance;
    HistoryStateController history;
};

TEST_F(HistoryStateControllerTest, APushAfterAnEarlierEntryDropsTheRedoTailAndTheSlotsInIt)
{
    for (int32_t value = 0; value < 5; ++value)
        Push(value, history.GetCurrentEntry());
    history.SetSnapshot(0, 1u);
    // Entry 3 lies in the tail 2 to 4 that the push after entry 1 drops, while slot 0's entry 1
    // stays.
    history.SetSnapshot(1, 3u);
    Push(9, 1u);
    EXPECT_EQ(Values(history), (std::vector<int32_t>{0, 1, 9}));
    EXPECT_EQ(history.GetCurrentEntry(), 2u);
    EXPECT_EQ(history.GetSnapshots()[0], 1u);
    EXPECT_EQ(history.GetSnapshots()[1], std::nullopt) << "its entry went with the tail";
}

TEST_F(HistoryStateControllerTest, TheDepthKeepsTheNewestEntriesAndMovesTheSlotsAlong)
{
    history.SetHistoryDepth(3);
    for (int32_t value = 0; value < 3; ++value)
        Push(value, history.GetCurrentEntry());
    history.SetSnapshot(0, 0u);
    history.SetSnapshot(2, 2u);
    // A fourth entry exceeds the depth of 3, so entry 0 falls off and the rest move down by one:
    // slot 2 goes from 2 to 1, and slot 0 is emptied.
    Push(3, history.GetCurrentEntry());
    EXPECT_EQ(Values(history), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(history.GetSnapshots()[0], std::nullopt);
    EXPECT_EQ(history.GetSnapshots()[2], 1u);
    // A smaller depth trims at once, without waiting for a push.
    history.SetHistoryDepth(1);
    EXPECT_EQ(Values(history), (std::vector<int32_t>{3}));
    EXPECT_EQ(history.GetCurrentEntry(), 0u);
    history.SetHistoryDepth(0);
    EXPECT_EQ(history.GetHistoryDepth(), 1u) << "one entry is always kept";
}

TEST_F(HistoryStateControllerTest, RestoringGivesTheBytesBackOrReportsWhyNot)
{
    Push(10, std::nullopt);
    Push(20, history.GetCurrentEntry());
    int changes = 0;
    Trackable tracker;
    // Connected after the pushes, so that the count holds the restores alone: the one that
    // succeeds signals, the two that fail do not.
    history.changed.Connect(tracker, [&changes] { ++changes; });

    EXPECT_TRUE(history.RestoreState(0));
    EXPECT_EQ(instance.value, 10);
    EXPECT_EQ(history.GetCurrentEntry(), 0u);
    EXPECT_FALSE(history.RestoreState(2)) << "beyond the entries";
    // The refusal comes before any byte is copied, so both the number and the current entry must
    // stay as the first restore left them.
    instance.refuse = true;
    EXPECT_FALSE(history.RestoreState(1));
    EXPECT_EQ(instance.value, 10);
    EXPECT_EQ(history.GetCurrentEntry(), 0u);
    EXPECT_EQ(changes, 1);

    HistoryStateController bare;
    bare.PushState(String("No instance"), std::nullopt);
    EXPECT_FALSE(bare.RestoreState(0)) << "nothing to restore into";
}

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
    // Consecutive choices differ, so each setting is a real change.
    const Case cases[] = {{0, 50}, {2, 500}, {1, 100}};
    for (const Case& c : cases) {
        depth.SetValue(c.choice);
        EXPECT_EQ(adaptor.GetHistoryDepth(), c.entries);
    }
    EXPECT_EQ(changed, 3);
    // With no parameter to follow, the depth is 100.
    EXPECT_EQ(UI::HistoryAdaptorImpl(nullptr).GetHistoryDepth(), 100u);
}

}  // namespace
