/*
 * Drives the history window as a user would, by seeding entries, selecting or clicking rows,
 * pressing its buttons and calling Undo, and then reads the outcome from several sides. The
 * instance holds the restored number, the controller holds the entries and slots, and the list and
 * buttons show them, so a test can catch one of these falling out of step with the others. The
 * counters in the fixture record the window's and controller's signals. Every test but the ones
 * about clean construction seeds or rebuilds the list first, because that is what creates the
 * initial entry.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/CheckedValue.h"
#include "ui/controllers/HistoryStateController.h"
#include "tests/support/HistoryDepthElement.h"
#include "tests/support/HostedFrame.h"
#include "tests/support/NumberHistoryInstance.h"
#include "ui/styled/EditorTypes.h"
#include "ui/styled/ProductControlFactories.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ScrollView.h"
#include "views/options/HistoryWindow.h"
#include "ui/skin/CorvelProperListBox.h"
#include "ui/skin/CorvelProperScrollBar.h"
#include "ui/palette/PelluxPalette.h"

namespace {

using UI::HistoryWindow;

// The family's window over an instance whose state is one number, in a headless host window
// with the product's controls, built as a window of its own history (with its own controller).
class HistoryWindowTest : public ::testing::Test {
protected:
    HistoryWindowTest()
    {
        UI::RegisterEditorTypes();
        // The product's creators have to be on the canvas before the window is built, since the
        // window's controls are made through them; the last test relies on getting the product's
        // list box and scroll bar.
        UI::InstallProductCreatorsIntoCanvas(&hosted.canvas);
        hosted.canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
        hosted.canvas.InstallDefaultFonts();
        window = new HistoryWindow(hosted.frame, &instance, &adaptor);
        UI::Window::SetParent(window, nullptr, hosted.frame);
        window->SetBounds(0, 0, 370, 460);
        Controller::HistoryStateController& controller = window->GetController();
        // The counters run from construction on, so Seed already moves historyChanges; a test that
        // wants an exact count resets it or compares with an earlier reading.
        controller.HistoryChanged.Connect(tracker, [this] { ++historyChanges; });
        window->restored.Connect(tracker, [this] { ++restores; });
        window->cleared.Connect(tracker, [this] { ++clears; });
    }
    // The destructor body runs before the members go, so the window is deleted while its frame,
    // instance and adaptor still exist. A test that deletes the window itself must set the pointer
    // to null, which makes this delete a no-op.
    ~HistoryWindowTest() override { delete window; }

    // The initial state 0, then one entry per value.
    void Seed(std::initializer_list<int32_t> values)
    {
        // Rebuilding records the instance's present value as entry 0. Each later value is set
        // before its push, because the push records what the instance holds at that moment.
        // Seed({1, 2, 3}) therefore gives rows 0 to 3, with row 2 holding the value 2.
        window->RebuildList();
        for (int32_t value : values) {
            instance.value = value;
            window->PushState(String("Value %1").Arg(value));
        }
    }
    UI::ListBox& list() const { return *window->GetHistoryList(); }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (uint32_t i = 0; i < list().GetItemCount(); ++i)
            rows.push_back(list().GetItemText(i).Bytes());
        return rows;
    }
    std::vector<uint8_t> RowAlphas() const
    {
        std::vector<uint8_t> alphas;
        for (uint32_t i = 0; i < list().GetItemCount(); ++i)
            alphas.push_back(list().GetItem(i)->GetEffectiveAlpha());
        return alphas;
    }
    // The false flag marks the value as not set, so the 0 beside it does not mean row 0 is
    // selected.
    void Deselect() { list().selectionIndex = checked_value<unsigned int>(0, false); }
    // Reads the controller's slot rather than the button, so that tests can check the two against
    // each other.
    bool SlotSet(uint32_t slot) const { return window->GetController().GetSnapshots()[slot].has_value(); }

    TestSupport::HostedFrame hosted;
    TestSupport::NumberInstance instance;
    TestSupport::HistoryDepthElement global;
    // Takes the address of an element inside global, so it must stay declared after it: members
    // are built in declaration order and destroyed in reverse.
    UI::HistoryAdaptorImpl adaptor{&global.element};
    HistoryWindow* window = nullptr;
    Trackable tracker;
    int historyChanges = 0;
    int restores = 0;
    int clears = 0;
};

TEST_F(HistoryWindowTest, ClearLeavesTheInitialStateAloneAndEverySlotEmpty)
{
    Seed({1, 2, 3});
    list().SelectItem(2, false);
    window->StoreSnapshot(0);
    window->StoreSnapshot(3);
    // Seeding has already raised the signals, so the counts start afresh and the figures below
    // belong to the single press of Clear.
    historyChanges = 0;
    clears = 0;
    const int told = instance.changes;
    // Changed without a push, so 7 is in no entry yet and can only reach the new initial state if
    // the press records the instance anew.
    instance.value = 7;
    window->GetClearButton()->Click();

    EXPECT_EQ(Rows(), std::vector<std::string>{"<Initial State>"});
    EXPECT_EQ(list().GetSelection(), 0u);
    // One press raises the controller's HistoryChanged twice, but the window's cleared signal and
    // the instance's notice only once.
    EXPECT_EQ(historyChanges, 2);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(instance.changes - told, 1);
    for (uint32_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(SlotSet(slot));
        EXPECT_FALSE(window->GetRecallButton(slot)->IsEnabled());
        EXPECT_EQ(window->GetRecallButton(slot)->GetOwnAlpha(), HistoryWindow::kEmptySlotAlpha);
    }
    // The new initial state is the state at the press.
    instance.value = 0;
    // The value was set to 0 just above, so the 7 read back must come from entry 0 and cannot be
    // left over from before the press.
    ASSERT_TRUE(window->GetController().RestoreState(0));
    EXPECT_EQ(instance.value, 7);
}

TEST_F(HistoryWindowTest, StoringWithoutASelectionEmptiesTheSlot)
{
    Seed({1, 2});
    list().SelectItem(1, false);
    window->StoreSnapshot(1);
    ASSERT_TRUE(SlotSet(1));
    EXPECT_TRUE(window->GetRecallButton(1)->IsEnabled());
    EXPECT_EQ(window->GetRecallButton(1)->GetOwnAlpha(), 255);

    Deselect();
    // The first round empties a filled slot, the second stores into one that is already empty;
    // both must end in the same state for slot and button.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        window->StoreSnapshot(1);
        EXPECT_FALSE(SlotSet(1));
        EXPECT_FALSE(window->GetRecallButton(1)->IsEnabled());
        EXPECT_EQ(window->GetRecallButton(1)->GetOwnAlpha(), HistoryWindow::kEmptySlotAlpha);
    }
    // Slots run from 0 to 3, so 9 is out of range: storing and recalling there are ignored and no
    // restored signal follows.
    window->StoreSnapshot(9);
    window->RecallSnapshot(9);
    EXPECT_EQ(restores, 0);
}

TEST_F(HistoryWindowTest, AChangeAfterUndoDropsTheRedoEntriesAndTheirSlot)
{
    Seed({1, 2});
    list().SelectItem(2, false);
    window->StoreSnapshot(1);
    window->Undo();
    ASSERT_EQ(list().GetSelection(), 1u);
    EXPECT_EQ(instance.value, 1);
    instance.value = 5;
    window->PushState(String("Value 5"));
    // Undo moved from entry 2 to entry 1, so the push cuts off "Value 2" and "Value 5" takes over
    // index 2. The slot had stored entry 2 and must be emptied even though that index is in use
    // again, or a recall would bring back 5 in place of 2.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"<Initial State>", "Value 1", "Value 5"}));
    EXPECT_FALSE(SlotSet(1));
    EXPECT_FALSE(window->GetRecallButton(1)->IsEnabled());
}

TEST_F(HistoryWindowTest, RecallingASnapshotSelectsItsEntryAndDimsTheRest)
{
    Seed({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25});
    list().SelectItem(1, false);
    window->StoreSnapshot(2);
    list().SelectItem(25, true);
    // Taken after the seeding so that the later comparison covers the recall alone. Unlike a
    // recall, Undo does tell the instance, as the undo test shows.
    const int told = instance.changes;
    std::vector<unsigned int> requested;
    window->restoring.Connect(tracker, [&requested](unsigned int index) { requested.push_back(index); });

    window->GetRecallButton(2)->Click();
    EXPECT_EQ(instance.value, 1);
    // The restoring signal carries the index of the entry asked for, here 1, the row selected when
    // slot 2 was stored.
    EXPECT_EQ(requested, std::vector<unsigned int>{1});
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(list().GetSelection(), 1u);
    EXPECT_EQ(instance.changes, told) << "a recall is no activity of the user's history";
    // Row 1 starts one cell height down, so an offset no greater than that leaves its top edge in
    // view.
    EXPECT_LE(list().GetScrollView()->GetScrollOffset().y, list().GetCellHeight())
        << "scrolled back to the recalled row";
    const std::vector<uint8_t> alphas = RowAlphas();
    EXPECT_EQ(alphas[0], 255);
    EXPECT_EQ(alphas[1], 255);
    // Rows up to and including the selected one keep full alpha; those after it, which lie ahead
    // in the history, are dimmed to 125.
    for (uint32_t row = 2; row < alphas.size(); ++row)
        EXPECT_EQ(alphas[row], 125) << row;

    // A refused block: no restored, the selection stays.
    list().SelectItem(4, false);
    instance.refuse = true;
    window->RecallSnapshot(2);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(list().GetSelection(), 4u);
}

TEST_F(HistoryWindowTest, UndoStepsBackAndTellsTheInstance)
{
    Seed({1, 2, 3});
    // SelectItem only moves the selection and restores nothing. Undo steps from that selection, so
    // at row 0 it has nowhere to go and neither signals nor tells the instance.
    list().SelectItem(0, false);
    const int told = instance.changes;
    window->Undo();
    EXPECT_EQ(restores, 0);
    EXPECT_EQ(instance.changes, told);

    list().SelectItem(3, false);
    window->Undo();
    EXPECT_EQ(instance.value, 2);
    EXPECT_EQ(list().GetSelection(), 2u);
    EXPECT_EQ(window->GetController().GetCurrentEntry(), 2u);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(instance.changes, told + 1);

    // Refused, Undo still reports a recall and keeps the row the user stepped to.
    instance.refuse = true;
    window->Undo();
    EXPECT_EQ(restores, 2);
    EXPECT_EQ(list().GetSelection(), 1u);
    // After a refusal the list and the controller disagree on purpose: the selection has gone from
    // 2 to 1, while the current entry remains 2, the last one truly restored.
    EXPECT_EQ(window->GetController().GetCurrentEntry(), 2u);
}

TEST_F(HistoryWindowTest, AClickedRowRestoresWhileTheListIsRefilled)
{
    Seed({1, 2, 3, 4});
    // ClickItem, unlike SelectItem, goes the user's way and restores the entry.
    list().ClickItem(2);
    EXPECT_EQ(instance.value, 2);
    // The initial state and four values make five rows, so a refill during the click must neither
    // lose nor double a row.
    EXPECT_EQ(list().GetItemCount(), 5u);
    EXPECT_EQ(list().GetSelection(), 2u);
    EXPECT_EQ(RowAlphas(), (std::vector<uint8_t>{255, 255, 255, 125, 125}));
    EXPECT_EQ(restores, 1);

    // A refused block still reports the recall; the row stays where the user put it.
    instance.refuse = true;
    list().ClickItem(4);
    EXPECT_EQ(restores, 2);
    EXPECT_EQ(instance.value, 2);
    EXPECT_EQ(list().GetSelection(), 4u);
}

TEST_F(HistoryWindowTest, ARefillWithoutACurrentEntrySelectsNothing)
{
    Seed({1, 2});
    // With no current entry the refill still lists all three rows, but must not fall back to
    // selecting row 0.
    window->GetController().SetCurrentEntry(std::nullopt);
    window->FillHistoryList();
    EXPECT_EQ(list().GetItemCount(), 3u);
    EXPECT_EQ(list().GetSelection(), std::nullopt);
}

TEST_F(HistoryWindowTest, TheControlsAreNamedSizedAndPlacedFromTheWindowsSize)
{
    struct Case {
        UI::Window* control;
        const char* name;
        const char* caption;
        UI::Rect bounds;
    };
    // Rect takes left, right, top, bottom. Slot buttons stand 27 apart from a left edge of 5, so
    // slot 2 starts at 5 + 2 * 27 = 59 and slot 3 at 86. The list's right edge, 364, follows from
    // the window's width of 370.
    const Case cases[] = {
        {&list(), "History ListBox", nullptr, UI::Rect(5, 364, 5, 412)},
        {window->GetClearButton(), "Clear Button", "Clear", UI::Rect(268, 313, 437, 454)},
        {window->GetRecallButton(0), "Snapshot 0 Button", "A", UI::Rect(5, 26, 418, 437)},
        {window->GetRecallButton(3), "Snapshot 3 Button", "D", UI::Rect(86, 107, 418, 437)},
        {window->GetStoreButton(0), "Set 0 Button", "Set", UI::Rect(5, 26, 443, 454)},
        {window->GetStoreButton(2), "Set 2 Button", "Set", UI::Rect(59, 80, 443, 454)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->GetName().Bytes(), c.name);
        EXPECT_EQ(c.control->GetBounds(), c.bounds);
        // The list has no caption, and the null also keeps it away from the cast below, which is
        // valid for push buttons only.
        if (c.caption != nullptr) {
            EXPECT_EQ(static_cast<UI::PushButton*>(c.control)->GetCaptionText().Bytes(), c.caption);
            EXPECT_TRUE(c.control->HasToolTip());
        }
    }
    EXPECT_EQ(window->GetName().Bytes(), HistoryWindow::kWindowName);
    EXPECT_EQ(window->GetDesignerMode(), 2u);
    EXPECT_TRUE(list().dimAfterSelection);

    std::vector<UI::Window*> focus;
    window->CollectFocusWindows(focus);
    std::vector<UI::Window*> expected{&list()};
    // Focus goes from the list through each slot's recall and store button in turn, then to Clear:
    // ten windows in a fixed order.
    for (uint32_t slot = 0; slot < 4; ++slot) {
        expected.push_back(window->GetRecallButton(slot));
        expected.push_back(window->GetStoreButton(slot));
    }
    expected.push_back(window->GetClearButton());
    EXPECT_EQ(focus, expected);
}

TEST_F(HistoryWindowTest, TheWindowsOwnHistoryRestoresThroughItsDelegateAndGoesWithIt)
{
    EXPECT_EQ(window->GetController().GetHistoryDelegate(), &instance);
    EXPECT_EQ(window->GetHistoryDepthChoice(), 1u);
    EXPECT_EQ(window->GetHistoryDepth(), 100u);
    EXPECT_EQ(&window->GetStateStore(), &window->GetController().GetStateStore());
    Seed({4});
    int willRecord = 0;
    // Connected after seeding, so the count of one belongs to the single push that follows.
    window->WillRecordState.Connect(tracker, [&willRecord] { ++willRecord; });
    instance.value = 9;
    window->PushState(String("Value 9"));
    EXPECT_EQ(willRecord, 1);
    list().ClickItem(1);
    EXPECT_EQ(instance.value, 4);

    // A weak pointer does not keep the controller alive, so its expiry shows that the window held
    // the last shared owner.
    std::weak_ptr<Controller::HistoryStateController> history = window->GetSharedController();
    delete window;
    window = nullptr;
    EXPECT_TRUE(history.expired());
}

TEST_F(HistoryWindowTest, UnlimitedKeepsEveryEntry)
{
    global.Choice().SetValue(3);
    // The depth is handed to the controller explicitly after the choice changes; choice 3 gives 0,
    // meaning no limit.
    window->GetController().SetHistoryDepth(window->GetHistoryDepth());
    window->RebuildList();
    for (int32_t value = 1; value <= 600; ++value) {
        instance.value = value;
        window->PushState(String("Change"));
    }
    // 600 pushes and the initial state make 601 entries, beyond 500, the largest limited depth, so
    // any trimming would show. The last index is 600.
    EXPECT_EQ(window->GetController().GetEntries().size(), 601u);
    EXPECT_EQ(list().GetItemCount(), 601u);
    EXPECT_EQ(list().GetSelection(), 600u);
}

TEST_F(HistoryWindowTest, TheAdaptorsListKeepsAFixedGreyBarAndTheColoursComeFromThePalette)
{
    auto* history = dynamic_cast<UI::CorvelProperListBox*>(&list());
    ASSERT_NE(history, nullptr);
    auto* bar = dynamic_cast<UI::CorvelProperScrollBar*>(history->GetScrollView()->GetVerticalScrollBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetFillColor(), 0xFFCCCCCCu);
    EXPECT_EQ(bar->GetTrackColor(), 0xFF595959u);
    EXPECT_EQ(bar->GetOutlineColor(), 0xFFCCCCCCu);

    EXPECT_EQ(adaptor.GetForegroundColor(&hosted.canvas), 0xFF566068u);
    EXPECT_NE(adaptor.GetBackgroundColor(&hosted.canvas), 0u);
    // A canvas with a plain palette lacks these colours, and the adaptor then answers 0, as it
    // does for a null canvas.
    UI::Canvas bare{"UI/Layouts"};
    bare.SetPalette(std::make_shared<UI::Palette>());
    EXPECT_EQ(adaptor.GetForegroundColor(&bare), 0u);
    EXPECT_EQ(adaptor.GetBackgroundColor(&bare), 0u);
    EXPECT_EQ(adaptor.GetForegroundColor(nullptr), 0u);
}

}  // namespace
