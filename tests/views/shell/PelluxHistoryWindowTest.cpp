/*
 * Drives a history window through its lists, buttons, signals and commands, and checks both what
 * is shown and what its delegate gets back. Build creates the window on the editor's frame and
 * moves it into the tool host's frame. Push then changes the delegate's number and stores it as an
 * entry, so a later restore can be read from instance.value. The history list and the indicator
 * list hold one row per entry, and their selections are expected to move together. Tests that open
 * the native tool window pump messages before they look at it, since part of the work arrives
 * through the queue.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/SerializedParamsHolder.h"
#include "controller/StyleSheet.h"
#include "ui/controllers/HistoryStateController.h"
#include "platform/win/Window.h"
#include "tests/support/HistoryDepthElement.h"
#include "tests/support/NumberHistoryInstance.h"
#include "tests/views/shell/ShellControlsTestSupport.h"
#include "tests/views/shell/ShellHostFixture.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/styled/EditorTypes.h"
#include "ui/styled/ProductControlFactories.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"
#include "ui/skin/CorvelProperScrollBar.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/proper/CorvelDivider.h"
#include "views/shell/PelluxHistoryWindow.h"
#include "ui/styled/PelluxListBox.h"

namespace {

using UI::PelluxHistoryWindow;

// A fixed seed makes the run of dirty marks repeatable: the numbers listed in
// EveryStoredEntryWritesTheNextDirtyMark hold for this value alone, so the two change together.
constexpr uint32_t kSeed = 12345;

// The editor's main window with its "Global" element and the history tool host window, whose
// frame the history window moves into once built, as the component main window does it.
class PelluxHistoryWindowTest : public ShellTest::FlexHost {
protected:
    // The parameter is registered under the name the window looks up, and it points at dirtyFlag_,
    // so the tests read the written mark straight from the fixture. The tool host exists before
    // any window does, because Build needs its frame.
    PelluxHistoryWindowTest() : FlexHost(720.0f, 370.0f)
    {
        ShellTest::PrepareCanvas(*canvas_);
        global_.AddFloatParam(String(PelluxHistoryWindow::kDirtyFlagParam), &dirtyFlag_);
        toolHost_.reset(UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(
            canvas_.get(), String("HistoryTool HostWindow"), nullptr, &store_));
    }
    // The order matters: the window sits in a frame of the tool host, so it is deleted while that
    // host still lives. The last pump handles messages the closing left in the queue, so that the
    // next test does not receive them.
    ~PelluxHistoryWindowTest() override
    {
        delete window;
        toolHost_.reset();
        Win::PumpMessages();
    }

    // Call this once per test, since window is overwritten without deleting an earlier one.
    // Without a delegate of its own a test gets the fixture's instance; a delegate passed in
    // replaces it for the whole window.
    PelluxHistoryWindow& Build(bool markHostDirty = true, Util::HistoryDelegate* delegate = nullptr)
    {
        controller = std::make_shared<Controller::HistoryStateController>();
        window = new PelluxHistoryWindow(&frame(), delegate != nullptr ? delegate : &instance, &adaptor_, controller,
                                         {markHostDirty, &global_, kSeed});
        // From here on the window is found in the tool host's frame and no longer in the editor's,
        // which is why the painting and key tests address tool() and not host().
        UI::Window::SetParent(window, nullptr, toolHost_->GetFrame());
        return *window;
    }
    // The value has to be set before the push, because the entry records what the delegate holds
    // at that moment. Push(11, "One") followed by Push(22, "Two") gives a row "One" that restores
    // 11.
    void Push(int32_t value, const char* name)
    {
        instance.value = value;
        window->PushState(String(name));
    }
    // Copies the texts in row order, so that one comparison checks the number of rows, their order
    // and their wording.
    std::vector<std::string> Rows(UI::ListBox* list) const
    {
        std::vector<std::string> rows;
        for (uint32_t i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(list->GetItemText(i).Bytes());
        return rows;
    }
    std::vector<std::string> Letters() const { return Rows(window->GetIndicatorList()); }
    // Moves the selection without restoring the entry. RecallingASlotRestoresItsEntry relies on
    // this: its count of restoring signals would be too high if selecting a row raised one.
    void SelectRow(uint32_t row) { window->GetHistoryList()->SelectItem(row, false); }
    // The cast is unchecked and holds because the factory used in the constructor creates the
    // Windows host; it gives access to the native handle and the presented pixels.
    UI::Native::HostWindowWindows& tool() const { return static_cast<UI::Native::HostWindowWindows&>(*toolHost_); }

    TestSupport::NumberInstance instance;
    std::shared_ptr<Controller::HistoryStateController> controller;
    // Owned by the fixture although it is a raw pointer. A test that deletes the window early has
    // to set this to null, or the destructor would delete it a second time.
    PelluxHistoryWindow* window = nullptr;
    // Starts at 0, so a test can tell an untouched flag from a written one, and its range of 0 to
    // 1 is the one the marks are scaled to.
    Controller::FloatParamMemory dirtyFlag_{0.0f, value_range<float>(0.0f, 1.0f)};

    TestSupport::HistoryDepthElement depth_;
    // Takes the address of depth_.element, so depth_ must stay declared above it: members are
    // built from top to bottom and destroyed in reverse.
    UI::PelluxHistoryAdaptor adaptor_{&depth_.element};
    Controller::SerializedParamsHolder global_{"Global"};
    // Holds the tool host's settings, among them its geometry. What one opening saves here can
    // decide where a later one appears.
    Util::ConfigFile store_{String("SOFTWARE/QxTest/History")};

protected:
    std::unique_ptr<UI::Native::HostWindow> toolHost_;
};

TEST_F(PelluxHistoryWindowTest, ANewInstanceStartsWithItsInitialStateSelected)
{
    PelluxHistoryWindow& history = Build();
    EXPECT_EQ(Rows(history.GetHistoryList()), (std::vector<std::string>{"<Initial State>"}));
    EXPECT_EQ(history.GetHistoryList()->GetSelection(), 0u);
    EXPECT_EQ(history.GetIndicatorList()->GetSelection(), 0u);
    EXPECT_EQ(Letters(), (std::vector<std::string>{""}));
    // None of the four slots has an entry yet, so each recall button is disabled and also faded;
    // the two are set separately and therefore checked separately.
    for (uint32_t slot = 0; slot < 4; ++slot) {
        EXPECT_FALSE(history.GetRecallButton(slot)->IsEnabled());
        EXPECT_EQ(history.GetRecallButton(slot)->GetOwnAlpha(), PelluxHistoryWindow::kEmptySlotAlpha);
    }
    EXPECT_EQ(history.GetWidth(), 370);
    EXPECT_EQ(history.GetHeight(), 460);
    EXPECT_FALSE(history.GetDisableOverlay()->IsVisible());
}

// With the mark turned off, the window neither stores an initial entry nor touches the flag when a
// later entry is pushed, so the flag keeps the 0 it was built with.
TEST_F(PelluxHistoryWindowTest, WithoutTheDirtyMarkNoInitialStateIsStored)
{
    PelluxHistoryWindow& history = Build(false);
    EXPECT_EQ(history.GetHistoryList()->GetItemCount(), 0u);
    Push(1, "Width");
    EXPECT_EQ(dirtyFlag_.GetValue(), 0.0f);
}

TEST_F(PelluxHistoryWindowTest, EveryStoredEntryWritesTheNextDirtyMark)
{
    Build();
    // The raw numbers expected from kSeed, in the order of the pushes. Each is also pushed as the
    // entry's value, which has no influence on the mark.
    const uint32_t highBits[] = {7584, 19164, 25795, 22125};
    for (uint32_t bits : highBits) {
        Push(static_cast<int32_t>(bits), "Width");
        // Dividing by 32767 brings a number from 0 to 32767 into the parameter's range: 7584
        // becomes about 0.2315.
        EXPECT_FLOAT_EQ(dirtyFlag_.GetValue(), static_cast<float>(bits) * (1.0f / 32767.0f));
        EXPECT_GE(dirtyFlag_.GetValue(), 0.0f);
        EXPECT_LE(dirtyFlag_.GetValue(), 1.0f);
    }
    // Four pushes give four calls, and the first change adds one more, which makes 5.
    EXPECT_EQ(instance.changes, 5) << "the window tells of each entry, the history once more of the first change";
}

TEST_F(PelluxHistoryWindowTest, AStoreSlotWritesItsLetterOnItsRowOnly)
{
    PelluxHistoryWindow& history = Build();
    for (int32_t value = 1; value <= 5; ++value)
        Push(value, "Change");
    // The initial state is row 0 and the five pushes are rows 1 to 5. The test stops here if that
    // fails, because the rows selected below would mean other entries.
    ASSERT_EQ(history.GetHistoryList()->GetItemCount(), 6u);

    SelectRow(3);
    history.GetStoreButton(1)->Click();
    EXPECT_EQ(Letters(), (std::vector<std::string>{"", "", "", "B", "", ""}));
    EXPECT_TRUE(history.GetRecallButton(1)->IsEnabled());
    EXPECT_EQ(history.GetRecallButton(1)->GetOwnAlpha(), 255);

    SelectRow(5);
    // Storing slot 1 again moves it: the letter B leaves row 3 and appears on row 5, since a slot
    // refers to one entry at a time.
    history.GetStoreButton(1)->Click();
    EXPECT_EQ(Letters(), (std::vector<std::string>{"", "", "", "", "", "B"}));
    SelectRow(0);
    history.GetStoreButton(0)->Click();
    EXPECT_EQ(Letters(), (std::vector<std::string>{"A", "", "", "", "", "B"}));

    // A refill keeps the letters.
    SelectRow(5);
    // The push adds a seventh row, which has no letter, while A and B must stay with the entries
    // they were stored for.
    Push(7, "Change");
    EXPECT_EQ(Letters(), (std::vector<std::string>{"A", "", "", "", "", "B", ""}));
}

TEST_F(PelluxHistoryWindowTest, RecallingASlotRestoresItsEntry)
{
    PelluxHistoryWindow& history = Build();
    Push(11, "One");
    Push(22, "Two");
    // Row 0 is the initial state, so row 1 is "One" with the value 11. Another entry is pushed
    // after storing, so that the recall has to move both the selection and the value.
    SelectRow(1);
    history.StoreSnapshot(2);
    Push(33, "Three");
    std::vector<unsigned int> restoring;
    int restored = 0;
    // Declared after the vector and the counter that the handlers capture by reference, so it is
    // destroyed before them.
    Trackable tracker;
    history.restoring.Connect(tracker, [&restoring](unsigned int index) { restoring.push_back(index); });
    history.restored.Connect(tracker, [&restored] { ++restored; });

    history.GetRecallButton(2)->Click();
    EXPECT_EQ(instance.value, 11);
    EXPECT_EQ(history.GetHistoryList()->GetSelection(), 1u);
    EXPECT_EQ(history.GetIndicatorList()->GetSelection(), 1u);
    EXPECT_EQ(restoring, (std::vector<unsigned int>{1}));
    EXPECT_EQ(restored, 1);

    // The delegate now turns down the state it is offered. The recall still announces itself
    // through restoring, but restored must stay silent and the value must not change.
    instance.refuse = true;
    SelectRow(3);
    history.RecallSnapshot(2);
    EXPECT_EQ(restored, 1) << "a refused entry is not restored";
    EXPECT_EQ(instance.value, 11);
    // Slot 0 was never filled and slot 9 is beyond the four that exist. The count of 2 comes from
    // the recall that worked and the one that was refused.
    history.RecallSnapshot(0);
    history.RecallSnapshot(9);
    EXPECT_EQ(restoring.size(), 2u) << "empty and unknown slots restore nothing";
}

TEST_F(PelluxHistoryWindowTest, UndoAndRedoStepThroughTheEntriesAndStopAtTheEnds)
{
    PelluxHistoryWindow& history = Build();
    instance.value = 0;
    Push(1, "One");
    Push(2, "Two");
    UI::ListBox* list = history.GetHistoryList();
    struct Step {
        const char* command;
        uint32_t row;
        int32_t value;
    };
    // Starts on the newest entry. The first Redo and the last one find nothing further, as does
    // the third Undo, so row and value repeat there; the commands still report success, because
    // reaching an end is not an error.
    const Step steps[] = {
        {"Edit.Redo", 2, 2}, {"Edit.Undo", 1, 1}, {"Edit.Undo", 0, 0}, {"Edit.Undo", 0, 0},
        {"Edit.Redo", 1, 1}, {"Edit.Redo", 2, 2}, {"Edit.Redo", 2, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        EXPECT_TRUE(canvas_->GetCommandManager().InvokeCommand(String(step.command)));
        EXPECT_EQ(list->GetSelection(), step.row);
        EXPECT_EQ(instance.value, step.value);
    }
}

TEST_F(PelluxHistoryWindowTest, AClickedHistoryRowRestoresAndAClickedIndicatorRowOnlySelects)
{
    PelluxHistoryWindow& history = Build();
    instance.value = 0;
    Push(1, "One");
    Push(2, "Two");
    // A click differs from SelectRow: it restores the entry, here the value 1, and takes the
    // indicator's selection along.
    history.GetHistoryList()->ClickItem(1);
    EXPECT_EQ(instance.value, 1);
    EXPECT_EQ(history.GetIndicatorList()->GetSelection(), 1u);

    // Both selections move to row 0, yet the value remains 1 where a restore would have brought
    // back 0.
    history.GetIndicatorList()->ClickItem(0);
    EXPECT_EQ(history.GetHistoryList()->GetSelection(), 0u);
    EXPECT_EQ(instance.value, 1) << "the indicator restores nothing";
}

TEST_F(PelluxHistoryWindowTest, ClearLeavesTheInitialStateAndEmptySlots)
{
    PelluxHistoryWindow& history = Build();
    Push(1, "One");
    Push(2, "Two");
    SelectRow(1);
    // Fills two slots that are not neighbours, both with the same entry, so that Clear has to
    // empty slots wherever they are and not just the first.
    history.StoreSnapshot(0);
    history.StoreSnapshot(3);
    int cleared = 0;
    Trackable tracker;
    history.cleared.Connect(tracker, [&cleared] { ++cleared; });
    history.GetClearButton()->Click();
    EXPECT_EQ(Rows(history.GetHistoryList()), (std::vector<std::string>{"<Initial State>"}));
    EXPECT_EQ(Letters(), (std::vector<std::string>{""}));
    // The current entry has to return to 0 along with the rows, or it would point past the single
    // one left.
    EXPECT_EQ(controller->GetCurrentEntry(), 0u);
    for (uint32_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(history.GetRecallButton(slot)->IsEnabled());
        // The window and the controller each keep track of the slots, so the button's look and the
        // stored snapshot are both checked.
        EXPECT_EQ(history.GetRecallButton(slot)->GetOwnAlpha(), 96);
        EXPECT_EQ(controller->GetSnapshots()[slot], std::nullopt);
    }
    // More than one signal is accepted; what matters is that listeners hear of the clearing at
    // all.
    EXPECT_GE(cleared, 1);
}

TEST_F(PelluxHistoryWindowTest, TheLayoutStepPlacesTheButtonsFromTheWindowsSize)
{
    PelluxHistoryWindow& history = Build();
    struct Case {
        UI::Window* window;
        int32_t x, y, width, height;
    };
    // Computed for 370 x 460. Close starts 80 from the right edge (370 - 80 = 290) and Clear 160
    // from it. Recall buttons follow each other every 45 from x 10, store buttons every 45 from x
    // 12. The rows of buttons begin 40 and 20 above the bottom, and the lists are 81 shorter than
    // the window.
    const Case cases[] = {
        {history.GetCloseButton(), 290, 420, 70, 30},   {history.GetClearButton(), 210, 420, 70, 30},
        {history.GetRecallButton(0), 10, 420, 35, 20},  {history.GetRecallButton(1), 55, 420, 35, 20},
        {history.GetRecallButton(2), 100, 420, 35, 20}, {history.GetRecallButton(3), 145, 420, 35, 20},
        {history.GetStoreButton(0), 12, 440, 30, 20},   {history.GetStoreButton(1), 57, 440, 30, 20},
        {history.GetStoreButton(2), 102, 440, 30, 20},  {history.GetStoreButton(3), 147, 440, 30, 20},
        {history.GetIndicatorList(), 8, 14, 20, 379},   {history.GetHistoryList(), 28, 13, 330, 379},
        {history.GetDivider(), 27, 12, 1, 379},         {history.GetBackground(), 0, 0, 370, 460},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->GetName().Bytes());
        EXPECT_EQ(c.window->GetBounds().x1, c.x);
        EXPECT_EQ(c.window->GetBounds().y1, c.y);
        EXPECT_EQ(c.window->GetWidth(), c.width);
        EXPECT_EQ(c.window->GetHeight(), c.height);
    }
    // A second size shows that the places are derived and not fixed: 500 - 80 = 420, 600 - 40 =
    // 560, 600 - 81 = 519 and 600 - 20 = 580.
    history.Resize(500, 600);
    EXPECT_EQ(history.GetCloseButton()->GetBounds().x1, 420);
    EXPECT_EQ(history.GetCloseButton()->GetBounds().y1, 560);
    EXPECT_EQ(history.GetHistoryList()->GetHeight(), 519);
    EXPECT_EQ(history.GetStoreButton(3)->GetBounds().y1, 580);
}

// The window's layout gives the history list's bar its place and colours over what the style
// sheet gives every product bar; the palette pass of a built editor keeps them.
TEST_F(PelluxHistoryWindowTest, TheListsBarTakesItsLayoutsPlaceAndColours)
{
    // Types and creators are installed before Build, so that the lists get product scroll bars
    // when the window creates them; barOf would find none of that type otherwise.
    UI::RegisterEditorTypes();
    UI::InstallProductCreatorsIntoCanvas(canvas_.get());
    Util::StyleSheet& sheet = *canvas_->GetStyleSheet();
    // Pure red and green occur nowhere in the window's own layout, so each colour read below tells
    // which source it came from.
    sheet.SetClassProperty("CorvelProperScrollBar", UI::CorvelProperScrollBar::kHandleColor, "Color", "FF0000");
    sheet.SetClassProperty("CorvelProperScrollBar", UI::CorvelProperScrollBar::kTrackColor, "Color", "00FF00");
    PelluxHistoryWindow& history = Build();
    // Thirty pushes and the initial state make 31 rows. At 20 pixels a row that is 620, more than
    // the list's height of 379, so the bar is needed and becomes visible.
    for (int32_t value = 1; value <= 30; ++value)
        Push(value, "Change");
    // This pass could put the sheet's colours back over those of the layout, so it has to run
    // before the colours are compared.
    UI::Window::UpdatePaletteColors(&history);

    const auto barOf = [](UI::ListBox* list) {
        return dynamic_cast<UI::CorvelProperScrollBar*>(list->GetScrollView()->GetVerticalScrollBar());
    };
    UI::CorvelProperScrollBar* bar = barOf(history.GetHistoryList());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVisible());
    // The arguments are left, right, top and bottom, with both ends included: columns 314 to 329
    // are the last 16 of a list 330 wide, and rows 0 to 378 are its full height of 379.
    EXPECT_EQ(bar->GetBounds(), UI::Rect(314, 329, 0, 378));
    EXPECT_EQ(bar->GetFillColor(), 0xFFEBEBEBu);
    EXPECT_EQ(bar->GetTrackColor(), 0xFF313A42u);
    UI::CorvelProperScrollBar* unlaid = barOf(history.GetIndicatorList());
    ASSERT_NE(unlaid, nullptr);
    EXPECT_EQ(unlaid->GetFillColor(), 0xFFFF0000u) << "a bar no layout names keeps the sheet's colours";
    EXPECT_EQ(unlaid->GetTrackColor(), 0xFF00FF00u);
}

TEST_F(PelluxHistoryWindowTest, TheOverlayCoversTheWindowWhileItIsDisabled)
{
    PelluxHistoryWindow& history = Build();
    history.SetEnabled(false);
    EXPECT_TRUE(history.GetDisableOverlay()->IsVisible());
    // The last child is drawn over its siblings, so the overlay has to be at the end to cover them
    // all.
    EXPECT_EQ(history.GetChildren().back(), history.GetDisableOverlay());
    history.SetEnabled(true);
    EXPECT_FALSE(history.GetDisableOverlay()->IsVisible());
}

TEST_F(PelluxHistoryWindowTest, TheDepthFollowsTheGlobalChoice)
{
    Build();
    EXPECT_EQ(controller->GetHistoryDepth(), 100u);
    // Sixty pushes and the initial state give 61 rows, below the depth of 100, so nothing is
    // dropped yet.
    for (int32_t value = 0; value < 60; ++value)
        Push(value, "Change");
    EXPECT_EQ(window->GetHistoryList()->GetItemCount(), 61u);
    depth_.Choice().SetValue(0);
    EXPECT_EQ(controller->GetHistoryDepth(), 50u);
    // With the depth now at 50, this push leaves 50 rows. The oldest go and the newest, row 49, is
    // selected.
    Push(99, "Change");
    EXPECT_EQ(window->GetHistoryList()->GetItemCount(), 50u);
    EXPECT_EQ(window->GetHistoryList()->GetSelection(), 49u);
    depth_.Choice().SetValue(2);
    EXPECT_EQ(controller->GetHistoryDepth(), 500u);
}

TEST_F(PelluxHistoryWindowTest, TheCommandsLeaveWithTheWindow)
{
    Build();
    for (const char* name : {"Edit.Undo", "Edit.Redo", "File.History"})
        EXPECT_NE(canvas_->GetCommandManager().FindCommand(String(name)), nullptr) << name;
    delete window;
    // Keeps the fixture's destructor from deleting the window again.
    window = nullptr;
    for (const char* name : {"Edit.Undo", "Edit.Redo", "File.History"})
        EXPECT_EQ(canvas_->GetCommandManager().FindCommand(String(name)), nullptr) << name;
}

TEST_F(PelluxHistoryWindowTest, TheToolWindowOpensBesideTheEditorWithTheKeyboardAndClosesOnTheSecondRequest)
{
    // A known place on the screen, so that the tool window's position can be compared with the
    // editor's edges.
    host_->SetBounds(200, 150, 720, 370);
    // No place of its own yet (an earlier opening's would win).
    store_.SetString(tool().SettingName("Geometry"), String(""));
    PelluxHistoryWindow& history = Build();
    int opening = 0, closing = 0;
    Trackable tracker;
    history.toolWindowOpening.Connect(tracker, [&opening] { ++opening; });
    history.toolWindowClosing.Connect(tracker, [&closing] { ++closing; });

    EXPECT_TRUE(canvas_->GetCommandManager().InvokeCommand(String("File.History")));
    Win::PumpMessages();
    ASSERT_TRUE(history.IsToolWindowOpen());
    EXPECT_EQ(opening, 1);
    EXPECT_EQ(tool().GetTitle(), String("Pellux 9 History"));
    EXPECT_EQ(tool().GetClientRect().Width(), 370);
    EXPECT_EQ(tool().GetClientRect().Height(), 460);
    // These are the outer rectangles with borders and title bar, in screen coordinates, unlike the
    // client size checked above. The gap to the editor must be from 1 to 19 pixels.
    Win::RECT editor{}, opened{};
    Win::GetWindowRect(host().GetNativeHandle(), &editor);
    Win::GetWindowRect(tool().GetNativeHandle(), &opened);
    EXPECT_GT(opened.left, editor.right) << "right of the editor, clear of it";
    EXPECT_LT(opened.left, editor.right + 20) << "and near it";
    EXPECT_EQ(opened.top, editor.top);
    EXPECT_EQ(Win::GetFocus(), tool().GetNativeHandle()) << "the keys typed next are its own";
    EXPECT_TRUE(tool().GetOptions().toolWindow);
    EXPECT_FALSE(tool().GetOptions().minimizeBox);
    EXPECT_FALSE(tool().GetOptions().maximizeBox);

    // The window is open, so the toggle closes it.
    history.ToggleToolWindow();
    Win::PumpMessages();
    EXPECT_FALSE(history.IsToolWindowOpen());
    EXPECT_EQ(closing, 1);
}

// The plug-in, as the history's delegate, names the window after the product.
class NamedInstance : public TestSupport::NumberInstance, public ShellTest::FakePlugin {
public:
    NamedInstance() { definition_.displayName = "Pellux Imager 2"; }
    const UI::EditorProductDefinition& GetEditorProductDefinition() const override { return definition_; }

private:
    UI::EditorProductDefinition definition_;
};

TEST_F(PelluxHistoryWindowTest, ThePlugInsDisplayNameTitlesTheToolWindow)
{
    NamedInstance plugin;
    // With the plain number instance as delegate the title is "Pellux 9 History"; here the
    // definition returned by the delegate supplies the first part of it.
    PelluxHistoryWindow& history = Build(true, &plugin);
    history.ShowToolWindow();
    Win::PumpMessages();
    EXPECT_EQ(tool().GetTitle(), String("Pellux Imager 2 History"));
    history.CloseToolWindow();
    Win::PumpMessages();
}

// A key the tool window leaves alone reaches the editor's window: queued in the one host that
// needs it, at once in every other.
TEST_F(PelluxHistoryWindowTest, UnhandledKeysReachTheEditorPostedOnlyInThatHost)
{
    struct Case {
        const char* executable;
        bool posted;
    };
    // The match ignores case and needs no exact name: an ending such as ".exe" or "64" does not
    // prevent it.
    const Case cases[] = {{"REAPER.exe", true}, {"reaper64", true}, {"Live 11", false}, {"", false}};
    PelluxHistoryWindow& history = Build();
    int heard = 0;
    host_->SetMessageHandler(
        [&heard](Win::HWND, uint32_t, Win::WPARAM, Win::LPARAM) -> Win::LRESULT {
            ++heard;
            return 0;
        },
        {Win::WM_KEYDOWN});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        history.SetHostExecutableName(String(c.executable));
        history.ShowToolWindow();
        Win::PumpMessages();
        // Reset after the pump, so that messages caused by opening the window are not counted.
        heard = 0;
        // SendMessageW returns once the tool window has handled the key. A key passed on at once
        // has been heard by then, while a posted one is still waiting in the editor's queue.
        Win::SendMessageW(tool().GetNativeHandle(), Win::WM_KEYDOWN, 0x76, 0);
        EXPECT_EQ(heard, c.posted ? 0 : 1);
        Win::PumpMessages();
        // After the pump the posted key has arrived too, and a key passed on directly has not come
        // a second time.
        EXPECT_EQ(heard, 1);
        history.CloseToolWindow();
        Win::PumpMessages();
    }
}

TEST_F(PelluxHistoryWindowTest, TheHistoryWindowPaintsItsListsAndButtons)
{
    PelluxHistoryWindow& history = Build();
    Push(1, "Width 30 %");
    Push(2, "Stereoize On");
    SelectRow(1);
    history.StoreSnapshot(0);
    history.ShowToolWindow();
    Win::PumpMessages();
    // Asks for a fresh picture and lets the queue deliver it, so that the pixels read below show
    // the current state.
    tool().RequestUpdate();
    Win::PumpMessages();
    struct Probe {
        const char* what;
        int32_t x, y;
        uint32_t color;
    };
    // The button points lie a few pixels inside their corners. A row's middle is the list's top at
    // 13, plus 20 for each row before it, plus 10: row 1, the selected one, gives 43 and row 2
    // gives 63.
    const Probe probes[] = {
        {"close button", 294, 424, 0xFF5A5F66u},
        {"clear button", 214, 424, 0xFF5A5F66u},
        {"recall A, set", 12, 422, 0xFF3A6EA5u},
        {"selected row", 200, 13 + 20 + 10, 0xFF566068u},
        {"unselected row", 200, 13 + 2 * 20 + 10, 0xFF2E3440u},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        EXPECT_EQ(TestSupport::PresentedPixel(tool(), probe.x, probe.y), probe.color)
            << std::hex << TestSupport::PresentedPixel(tool(), probe.x, probe.y);
    }
    const std::filesystem::path png = TestSupport::PictureFolder() / "history-window.png";
    ASSERT_EQ(tool().WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";

    // The empty slots' recall buttons B to D show at alpha 96: the background under them is not
    // what is seen (slot A, stored, at 255, is bluer still).
    const uint32_t ground = TestSupport::PresentedPixel(tool(), 120, 380);
    for (uint32_t slot = 1; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        const UI::Rect r = history.GetRecallButton(slot)->GetBounds();
        EXPECT_EQ(history.GetRecallButton(slot)->GetEffectiveAlpha(), 96);
        int drawn = 0;
        // x2 and y2 are the last pixels inside the rectangle, hence the <= in both loops, which
        // visit 35 x 20 = 700 pixels.
        for (int32_t y = r.y1; y <= r.y2; ++y)
            for (int32_t x = r.x1; x <= r.x2; ++x)
                drawn += TestSupport::PresentedPixel(tool(), x, y) != ground ? 1 : 0;
        EXPECT_GT(drawn, 300) << "of 35 x 20";
    }
    // Every control of the layout lies whole inside the 370 x 460 window.
    for (UI::Window* child : history.GetChildren()) {
        SCOPED_TRACE(child->GetName().Bytes());
        const UI::Rect r = child->GetBounds();
        EXPECT_GE(r.x1, 0);
        EXPECT_GE(r.y1, 0);
        // The right edge is included in the bounds, so it must stay below the width: Close ends at
        // 290 + 70 - 1 = 359.
        EXPECT_LT(r.x2, 370);
        EXPECT_LT(r.y2, 460);
    }
    for (uint32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(history.GetStoreButton(slot)->GetBounds().y1, 440) << "as the window's layout puts them";
}

}  // namespace
