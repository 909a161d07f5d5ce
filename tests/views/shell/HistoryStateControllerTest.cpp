/*
 * Checks a history of captured states: what a push keeps or drops, how marked slots follow their
 * entries, when a restore succeeds, and which signals go out. Both fixtures feed the history from
 * a NumberInstance: a test sets the instance's number, PushState captures it as an entry's bytes,
 * and RestoreState writes it back. The first fixture attaches the instance to a default-built
 * history, the second passes it in with the default settings. In each, the instance has to outlive
 * the history that points to it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "controller/ParamTypes.h"
#include "ui/controllers/HistoryStateController.h"
#include "tests/support/NumberHistoryInstance.h"
#include "views/options/HistoryWindow.h"

namespace {

using Controller::HistoryStateController;

// Reads each entry's bytes back as a number, in list order. An entry whose size is not that of an
// int32_t gives -1, so a wrong capture shows up as a mismatch instead of being read past its end.
std::vector<int32_t> Values(const HistoryStateController& history)
{
    std::vector<int32_t> values;
    for (const auto& entry : history.GetEntries()) {
        int32_t value = -1;
        if (entry.bytes.size() == sizeof(value))
            std::memcpy(&value, entry.bytes.data(), sizeof(value));
        values.push_back(value);
    }
    return values;
}

class HistoryStateControllerTest : public ::testing::Test {
protected:
    HistoryStateControllerTest() { history.SetHistoryDelegate(&instance); }
    void Push(int32_t value, std::optional<uint32_t> selection)
    {
        // The number goes in first, because PushState captures whatever the instance holds at that
        // moment.
        instance.value = value;
        history.PushState(String("Change"), selection);
    }

    // Declared before the history, so it is destroyed after it; the history keeps a pointer to it.
    TestSupport::NumberInstance instance;
    HistoryStateController history;
};

TEST_F(HistoryStateControllerTest, APushAfterAnEarlierEntryDropsTheRedoTailAndTheSlotsInIt)
{
    for (int32_t value = 0; value < 5; ++value)
        Push(value, history.GetCurrentEntry());
    history.SetSnapshot(0, 1u);
    history.SetSnapshot(1, 3u);
    // Entry 1 is selected, so entries 2 to 4 go and 9 becomes entry 2. Slot 0 marks the selected
    // entry itself and stays; slot 1 marked entry 3 and is cleared.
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
    // A fourth entry at depth 3 pushes out entry 0. The rest move down one place: slot 0 loses its
    // entry, slot 2 goes from 2 to 1.
    Push(3, history.GetCurrentEntry());
    EXPECT_EQ(Values(history), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(history.GetSnapshots()[0], std::nullopt);
    EXPECT_EQ(history.GetSnapshots()[2], 1u);
    history.SetHistoryDepth(1);
    EXPECT_EQ(Values(history), (std::vector<int32_t>{1, 2, 3})) << "a new depth applies at the next push";
}

TEST_F(HistoryStateControllerTest, RestoringGivesTheBytesBackOrReportsWhyNot)
{
    Push(10, std::nullopt);
    Push(20, history.GetCurrentEntry());
    int changes = 0;
    Trackable tracker;
    // Connected after the two pushes, so the count below covers restores alone: one succeeds, and
    // the two that fail must add nothing.
    history.changed.Connect(tracker, [&changes] { ++changes; });

    EXPECT_TRUE(history.RestoreState(0));
    EXPECT_EQ(instance.value, 10);
    EXPECT_EQ(history.GetCurrentEntry(), 0u);
    EXPECT_FALSE(history.RestoreState(2)) << "beyond the entries";
    instance.refuse = true;
    EXPECT_FALSE(history.RestoreState(1));
    EXPECT_EQ(instance.value, 10);
    EXPECT_EQ(history.GetCurrentEntry(), 0u);
    EXPECT_EQ(changes, 1);

    HistoryStateController bare;
    bare.PushState(String("No instance"), std::nullopt);
    EXPECT_FALSE(bare.RestoreState(0)) << "nothing to restore into";
}

// A history as the instance context makes it (four slots, depth 50), filled with numbered
// entries: entry i holds the number i, the first is the initial state.
class HistoryRules : public ::testing::Test {
protected:
    HistoryRules() : history(&instance, HistoryStateController::DefaultSettings()) {}
    void Fill(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            // The number is the entry count before the push, so a second Fill carries on where the
            // first stopped: Fill(50), then Fill(1) pushes 50. Once the depth drops entries the
            // count stands still and the numbers start to repeat.
            instance.value = static_cast<int32_t>(history.GetEntries().size());
            history.PushState(history.GetEntries().empty() ? String(HistoryStateController::kInitialStateName)
                                                           : String("Change %1").Arg(instance.value),
                              history.GetCurrentEntry());
        }
    }
    std::vector<int32_t> Range(int32_t first, int32_t last)
    {
        std::vector<int32_t> values;
        for (int32_t v = first; v <= last; ++v)
            values.push_back(v);
        return values;
    }

    TestSupport::NumberInstance instance;
    HistoryStateController history;
};

TEST_F(HistoryRules, TheDefaultsAreFourLetteredSlotsAndDepthFifty)
{
    EXPECT_EQ(history.GetSnapshotCount(), 4u);
    EXPECT_EQ(history.GetSnapshotNames(), (std::vector<String>{String("A"), String("B"), String("C"), String("D")}));
    EXPECT_EQ(history.GetHistoryDepth(), 50u);
    EXPECT_FALSE(history.NotifiesOnDestroy());
    EXPECT_EQ(history.GetCurrentEntry(), std::nullopt);
    EXPECT_EQ(history.GetSnapshots(), std::vector<std::optional<uint32_t>>(4));
    EXPECT_FALSE(history.RestoreState(0)) << "an empty list";
}

TEST_F(HistoryRules, TheFiftyFirstEntryDropsTheInitialStateAndMovesTheSlotsDown)
{
    Fill(50);
    history.SetSnapshot(0, 0u);
    history.SetSnapshot(1, 10u);
    history.SetSnapshot(2, 49u);
    Fill(1);
    ASSERT_EQ(history.GetEntries().size(), 50u);
    EXPECT_EQ(history.GetEntries().front().name, String("Change 1"));
    EXPECT_EQ(Values(history), Range(1, 50));
    // The drop shifts the marks by one: 0 falls off, 10 becomes 9 and 49 becomes 48, while the
    // fourth slot, which was not set, stays empty.
    EXPECT_EQ(history.GetSnapshots(), (std::vector<std::optional<uint32_t>>{std::nullopt, 9u, 48u, std::nullopt}));
    EXPECT_EQ(history.GetStateStore().snapshots[0].stateIndex, 0u) << "a cleared slot points nowhere";
    EXPECT_EQ(history.GetCurrentEntry(), 49u);
}

TEST_F(HistoryRules, DepthZeroAndOneNeverDrop)
{
    for (const uint32_t depth : {0u, 1u}) {
        SCOPED_TRACE(depth);
        history.Clear();
        history.SetHistoryDepth(depth);
        // Sixty is more than the default depth of fifty, so a depth that was ignored would show as
        // a trimmed list.
        Fill(60);
        EXPECT_EQ(history.GetEntries().size(), 60u);
    }
}

// Restoring entry 3 of 10 and pushing with it selected: entries 4 to 9 and their slots go.
TEST_F(HistoryRules, APushAfterAnUndoDropsTheRedoEntriesAndTheirSlots)
{
    Fill(10);
    const uint32_t marked[] = {0, 3, 4, 9};
    for (uint32_t slot = 0; slot < 4; ++slot)
        history.SetSnapshot(slot, marked[slot]);
    ASSERT_TRUE(history.RestoreState(3));
    EXPECT_EQ(instance.lastVersion, 1u) << "applied under the delegate's version";
    EXPECT_EQ(instance.value, 3);
    EXPECT_EQ(history.GetEntries().size(), 10u) << "restoring keeps the redo entries";
    instance.value = 42;
    history.PushState(String("Width"), 3u);
    EXPECT_EQ(Values(history), (std::vector<int32_t>{0, 1, 2, 3, 42}));
    EXPECT_EQ(history.GetSnapshots(), (std::vector<std::optional<uint32_t>>{0u, 3u, std::nullopt, std::nullopt}));
    EXPECT_EQ(history.GetCurrentEntry(), 4u);
}

TEST_F(HistoryRules, APushWithoutASelectionKeepsTheRedoEntries)
{
    Fill(10);
    ASSERT_TRUE(history.RestoreState(3));
    instance.value = 42;
    // No selection means append at the end: the new entry is number 10 although entry 3 was
    // current, and nothing is cut.
    history.PushState(String("Width"), std::nullopt);
    EXPECT_EQ(history.GetEntries().size(), 11u);
    EXPECT_EQ(Values(history).back(), 42);
    EXPECT_EQ(history.GetCurrentEntry(), 10u);
}

TEST_F(HistoryRules, OnlyTheFirstChangeTellsTheInstance)
{
    // Told counts after one, two, three and four entries: the initial state is silent, the second
    // push reports the change, later ones stay quiet.
    const int expected[] = {0, 1, 1, 1};
    for (const int told : expected) {
        Fill(1);
        EXPECT_EQ(instance.changes, told) << history.GetEntries().size() << " entries";
    }
}

// The trim comes before WillPushState, the capture after it; every push and every successful
// restore emits HistoryChanged once, a refused block nothing.
TEST_F(HistoryRules, TheSignalsComeInTheirPlaces)
{
    history.SetHistoryDepth(3);
    Fill(3);
    std::vector<std::pair<size_t, int>> atWill;
    int changes = 0;
    Trackable tracker;
    history.WillPushState.Connect(tracker,
                                  [&] { atWill.emplace_back(history.GetEntries().size(), instance.captures); });
    history.HistoryChanged.Connect(tracker, [&] { ++changes; });
    const int captured = instance.captures;
    Fill(1);
    // The list was full at 3, so the listener sees 2 entries, one already dropped to make room,
    // and a capture count that has not moved yet.
    EXPECT_EQ(atWill, (std::vector<std::pair<size_t, int>>{{2u, captured}}));
    EXPECT_EQ(instance.captures, captured + 1);
    EXPECT_EQ(changes, 1);
    instance.refuse = true;
    EXPECT_FALSE(history.RestoreState(0));
    EXPECT_EQ(history.GetCurrentEntry(), 2u);
    EXPECT_EQ(changes, 1);
}

TEST(HistoryTeardown, OnlyAHistoryThatSaysSoEmitsWhileItGoes)
{
    for (const bool notify : {true, false}) {
        SCOPED_TRACE(notify);
        TestSupport::NumberInstance instance;
        HistoryStateController::Settings settings = HistoryStateController::DefaultSettings();
        settings.notifyOnDestroy = notify;
        auto history = std::make_unique<HistoryStateController>(&instance, settings);
        history->PushState(String("<Initial State>"), std::nullopt);
        int changes = 0;
        // Starts as something other than nullopt, so finding nullopt afterwards proves that the
        // listener ran and saw the current entry already cleared.
        std::optional<uint32_t> currentThen = 7u;
        Trackable tracker;
        // A plain pointer for the listener: unique_ptr::reset empties history before it deletes
        // the object, so history.get() is already null when the signal comes.
        HistoryStateController* const going = history.get();
        history->HistoryChanged.Connect(tracker, [&] {
            ++changes;
            currentThen = going->GetCurrentEntry();
        });
        history.reset();
        EXPECT_EQ(changes, notify ? 1 : 0);
        if (notify) {
            EXPECT_EQ(currentThen, std::nullopt) << "the windows let go of the current entry";
        }
    }
}

}  // namespace
