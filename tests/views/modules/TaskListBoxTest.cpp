/*
 * Checks a list box that makes one item per task text from a layout file and derives the items'
 * states from the index of the current task: those before it are done, the one at it is working,
 * those after it are in the future. The fixture loads layouts through a scratch folder, so a test
 * can write an incomplete one and switch to it by key. Tests change the texts, the index or a
 * property, then read states, colours, icons and positions back from the items. Item pointers are
 * kept across changes to tell an update in place from a rebuild with new windows.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ScratchFolder.h"
#include "tests/views/modules/ModuleViewsTestSupport.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/FilmStripAnimationLoop.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "views/modules/TaskListBox.h"

namespace UI {
namespace {

// Three different values, none of them 0, so a text's colour tells which state it was painted for.
constexpr uint32_t kDone = 0xFFEBEBEBu;
constexpr uint32_t kFuture = 0xFF566068u;
constexpr uint32_t kWorking = 0xFF40A0F0u;

// Layouts read from a scratch folder first, then from the archive, as the resource override
// folder gives them: the archive's item layout, and test layouts that lack a child.
class ScratchLayouts : public LayoutFileAccess {
public:
    explicit ScratchLayouts(const TestSupport::ScratchFolder& folder) : folder_(folder) {}
    // The folder passed in is ignored and the scratch folder takes its place; the relative path is
    // handed on unchanged.
    bool Load(const FilePath&, const String& relativePath, Frame* frame, Quendle::DesignInterface* design) override
    {
        return LayoutFileAccess::Load(FilePath(String(folder_.Path().string())), relativePath, frame, design);
    }

private:
    // Held by reference, so the folder has to outlive this object.
    const TestSupport::ScratchFolder& folder_;
};

// The box as the guided-setup screen's layout makes it: 370 x 200 with its colours, items of 24
// pixels from the archive's item layout.
struct TaskList : ::testing::Test, ModuleViewsTest::Scene {
    // Declared before the layouts object that refers to it, and therefore destroyed after it.
    TestSupport::ScratchFolder folder;
    ScratchLayouts layouts{folder};
    Window panel{&frame, nullptr, "Panel"};
    TaskListBox* box = nullptr;

    TaskList()
    {
        // Layout access and widget types are set up before the box gets its layout key, because
        // items need both: the first finds the layout, the second turns its Type names into
        // windows.
        canvas.SetLayoutFiles(&layouts);
        RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
        panel.SetBounds(0, 0, 600, 300);
        box = new TaskListBox(&frame, &panel, "Task List Box");
        box->SetBounds(20, 20, 370, 200);
        box->SetUIntProperty(TaskListBox::kColorDone, kDone);
        box->SetUIntProperty(TaskListBox::kColorFuture, kFuture);
        box->SetUIntProperty(TaskListBox::kColorWorking, kWorking);
        box->SetUIntProperty(TaskListBox::kItemHeight, 24u);
        box->SetStringProperty(TaskListBox::kItemLayoutKey, "Layout_TaskListItem");
    }
    ~TaskList() override
    {
        // The box goes while the panel, its parent, and the layouts object still exist. The canvas
        // belongs to the base class and outlives the layouts object, so its pointer is cleared
        // here before that object is destroyed.
        delete box;
        canvas.SetLayoutFiles(nullptr);
    }

    // Writes a layout where the canvas looks for it: the key "Layout_TaskItemNoDone" becomes
    // UI/Layouts/Layout_TaskItemNoDone.layout in the scratch folder. The children are inserted as
    // raw XML, so the caller has to pass well-formed elements.
    void WriteLayout(const std::string& key, const std::string& children)
    {
        const std::filesystem::path file = folder.File("UI/Layouts/" + key + ".layout");
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a layout load can read it.
        std::ofstream(file, std::ios::binary) << "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
                                              << children << "</QxCanvasLayout-1>\n";
    }

    // Reads the states through GetState, which throws if an item holds a number that names no
    // state.
    std::vector<TaskItemState> States() const
    {
        std::vector<TaskItemState> states;
        for (TaskListItem* item : box->GetItems())
            states.push_back(item->GetState());
        return states;
    }
    static uint32_t TextColor(const TaskListItem& item)
    {
        // A missing colour reads as 0, which matches none of the three state colours and so fails
        // the comparison.
        return item.GetTextWindow()->GetUIntProperty("Color").value_or(0u);
    }
    // The icon that shows: "future", "working", "done", or "" for none or more than one.
    static std::string ShownIcon(const TaskListItem& item)
    {
        std::string shown;
        int count = 0;
        for (const TaskItemState state : EnumReflection<TaskItemState>::Values()) {
            // Null when the item's layout has no icon for this state; such a state simply does not
            // count as shown.
            const Window* icon = item.GetIcon(state);
            if (icon != nullptr && icon->IsVisible()) {
                shown = EnumReflection<TaskItemState>::NameOf(state).CString();
                ++count;
            }
        }
        // Two visible icons are as wrong as none, so both cases give the empty string and fail a
        // comparison with a state name.
        return count == 1 ? shown : std::string();
    }
};

// With index 1 of three texts, item 0 is done, item 1 working and item 2 in the future; the arrays
// below list what follows from that for each item.
TEST_F(TaskList, SetTasksBuildsOneItemPerTextInItsStatesColour)
{
    box->SetTasks({"Analyse", "Match", "Render"}, 1u);
    const std::vector<TaskListItem*> items = box->GetItems();
    // Stops the test on a wrong count, because the loop indexes arrays of three with the item's
    // number.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(States(),
              (std::vector<TaskItemState>{TaskItemState::DONE, TaskItemState::WORKING, TaskItemState::FUTURE}));
    const char* const names[] = {"Task List Item Analyse", "Task List Item Match", "Task List Item Render"};
    const char* const texts[] = {"Analyse", "Match", "Render"};
    const uint32_t colours[] = {kDone, kWorking, kFuture};
    const char* const icons[] = {"DONE", "WORKING", "FUTURE"};
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const TaskListItem& item = *items[i];
        EXPECT_EQ(item.GetName(), String(names[i]));
        // The items are children of the scroll view inside the box, so their positions are
        // relative to it: tops at 0, 24 and 48.
        EXPECT_EQ(item.GetParent(), box->GetScrollView());
        ASSERT_NE(item.GetTextWindow(), nullptr);
        EXPECT_EQ(item.GetTextWindow()->GetText(), String(texts[i]));
        EXPECT_EQ(TextColor(item), colours[i]);
        EXPECT_EQ(ShownIcon(item), icons[i]);
        EXPECT_EQ(item.GetHeight(), 24);
        EXPECT_EQ(item.GetBounds().y1, static_cast<int32_t>(i) * 24) << "stacked top to bottom";
        EXPECT_EQ(item.GetDesignerMode(), 4u);
        EXPECT_FALSE(item.GetSaveFlag()) << "the layout key is not written";
        // The fallback is true, so an item without the property fails as well.
        EXPECT_FALSE(item.GetBoolProperty("SaveWidth").value_or(true));
        EXPECT_FALSE(item.GetBoolProperty("SaveYPosition").value_or(true));
    }
    // The cast gives null both for a missing icon and for one of another type, so this also shows
    // that the archive's layout was used and not a plain substitute.
    auto* working = dynamic_cast<FilmStripAnimationLoop*>(items[1]->GetIcon(TaskItemState::WORKING));
    ASSERT_NE(working, nullptr) << "the archive's item layout";
    EXPECT_EQ(working->GetFrameCount(), 29u);
    EXPECT_EQ(box->GetCurrentTask(), 1u);

    const Rect& covered = box->GetScrollView()->GetBounds();
    // Ends are included, so 370 x 200 gives 0 to 369 and 0 to 199. The box's own offset of 20, 20
    // does not appear, because the bounds are relative to the box.
    EXPECT_EQ(covered, Rect(0, 369, 0, 199)) << "the scroll view covers the box";
    EXPECT_EQ(box->GetScrollView()->GetName(), String("Task List Box Scroll View"));
}

// Moving the index changes states and colours on the existing items, forwards and backwards.
TEST_F(TaskList, TheCurrentTaskMovesTheProgressWithoutRebuilding)
{
    box->SetTasks({"Analyse", "Match", "Render"}, std::nullopt);
    const std::vector<TaskListItem*> built = box->GetItems();
    using S = TaskItemState;
    struct Case {
        std::optional<unsigned int> current;
        std::vector<TaskItemState> states;
    };
    // An index at or past the count marks the whole list done: 3 is the first such value for three
    // texts, and 70 shows that the distance does not matter. No index means nothing has begun, and
    // the last row returns to that from a finished list.
    const Case cases[] = {
        {std::nullopt, {S::FUTURE, S::FUTURE, S::FUTURE}},
        {0u, {S::WORKING, S::FUTURE, S::FUTURE}},
        {2u, {S::DONE, S::DONE, S::WORKING}},
        {3u, {S::DONE, S::DONE, S::DONE}},
        {70u, {S::DONE, S::DONE, S::DONE}},
        {std::nullopt, {S::FUTURE, S::FUTURE, S::FUTURE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current ? std::to_string(*c.current) : "none");
        box->SetCurrentTask(c.current);
        EXPECT_EQ(States(), c.states);
        // The index is kept as given, so 70 reads back as 70 and is not cut down to the number of
        // tasks.
        EXPECT_EQ(box->GetCurrentTask(), c.current);
        for (TaskListItem* item : box->GetItems())
            EXPECT_EQ(TextColor(*item), item->GetState() == S::DONE      ? kDone
                                        : item->GetState() == S::WORKING ? kWorking
                                                                         : kFuture);
    }
    // Compares pointers in order: the same windows must have lasted through the whole table.
    EXPECT_EQ(box->GetItems(), built);
}

// An empty list is valid and removes the items, while the index is stored even though no item
// matches it.
TEST_F(TaskList, NoTextsDeleteEveryItemAndKeepTheIndex)
{
    box->SetTasks({"Analyse", "Match"}, 0u);
    box->SetTasks({}, 4u);
    EXPECT_TRUE(box->GetItems().empty());
    EXPECT_EQ(box->GetScrollView()->FindChild("Task List Item Analyse"), nullptr) << "the windows are gone";
    EXPECT_EQ(box->GetCurrentTask(), 4u);

    // Duplicate texts are not merged. Their items share a name, so code that needs a particular
    // one has to go by position rather than look it up by name.
    box->SetTasks({"Same", "Same"}, 0u);
    const std::vector<TaskListItem*> items = box->GetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetName(), items[1]->GetName()) << "equal texts, equal names";
    EXPECT_NE(items[0], items[1]);
}

// Changing a property after the tasks are set must reach the existing items without replacing them
// or losing their texts and states.
TEST_F(TaskList, APropertyChangeRebuildsTheItemsInPlace)
{
    box->SetTasks({"Analyse", "Match", "Render"}, 1u);
    const std::vector<TaskListItem*> before = box->GetItems();
    // Painted in a colour no state uses, so finding kFuture on it afterwards proves that the
    // rebuild set the colour again.
    before[2]->GetTextWindow()->SetColorProperty(0xFF000000u);
    box->SetUIntProperty(TaskListBox::kItemHeight, 30u);
    const std::vector<TaskListItem*> after = box->GetItems();
    EXPECT_EQ(after, before) << "the same items";
    EXPECT_EQ(States(),
              (std::vector<TaskItemState>{TaskItemState::DONE, TaskItemState::WORKING, TaskItemState::FUTURE}));
    const char* const texts[] = {"Analyse", "Match", "Render"};
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i]->GetHeight(), 30);
        // The new height also moves the items: their tops go from 0, 24 and 48 to 0, 30 and 60.
        EXPECT_EQ(after[i]->GetBounds().y1, static_cast<int32_t>(i) * 30);
        ASSERT_NE(after[i]->GetTextWindow(), nullptr);
        EXPECT_EQ(after[i]->GetTextWindow()->GetText(), String(texts[i]));
    }
    EXPECT_EQ(TextColor(*after[2]), kFuture) << "the colours are applied again";

    box->SetUIntProperty(TaskListBox::kColorWorking, 0xFFFF8000u);
    EXPECT_EQ(TextColor(*box->GetItems()[1]), 0xFFFF8000u);
}

// An item accepts its text window only when the layout supplies the text and the three icons; with
// one missing, the icons that do exist still work.
TEST_F(TaskList, AnItemLayoutWithoutAllFourChildrenShowsNoText)
{
    // Has the text and two icons but no child for the done state.
    WriteLayout("Layout_TaskItemNoDone",
                "<NewChild Name=\"Text\" Type=\"Text\" X=\"26\" Y=\"0\" Width=\"200\" Height=\"18\" />\n"
                "<NewChild Name=\"Future Icon\" Type=\"Box\" X=\"30\" Y=\"0\" Width=\"1\" Height=\"1\" />\n"
                "<NewChild Name=\"Working Icon\" Type=\"Box\" X=\"0\" Y=\"1\" Width=\"13\" Height=\"13\" />\n");
    box->SetStringProperty(TaskListBox::kItemLayoutKey, "Layout_TaskItemNoDone");
    box->SetTasks({"Analyse", "Match"}, 1u);
    const std::vector<TaskListItem*> items = box->GetItems();
    ASSERT_EQ(items.size(), 2u);
    for (TaskListItem* item : items) {
        // The text child exists, as the lookup by name shows, but the item does not offer it and
        // leaves it empty.
        EXPECT_EQ(item->GetTextWindow(), nullptr);
        auto* text = dynamic_cast<Text*>(item->FindChild("Text"));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->GetText().IsEmpty()) << "the text is not shown";
        EXPECT_EQ(item->GetIcon(TaskItemState::DONE), nullptr);
    }
    EXPECT_TRUE(items[1]->GetIcon(TaskItemState::WORKING)->IsVisible()) << "the icons it has follow the state";
    EXPECT_FALSE(items[1]->GetIcon(TaskItemState::FUTURE)->IsVisible());
    EXPECT_EQ(States(), (std::vector<TaskItemState>{TaskItemState::DONE, TaskItemState::WORKING}));

    // Back to the complete layout: the items show their texts again.
    box->SetStringProperty(TaskListBox::kItemLayoutKey, "Layout_TaskListItem");
    // No new SetTasks call is made, so the text and the done colour come from what was kept while
    // the incomplete layout was in use.
    ASSERT_NE(box->GetItems()[0]->GetTextWindow(), nullptr);
    EXPECT_EQ(box->GetItems()[0]->GetTextWindow()->GetText(), String("Analyse"));
    EXPECT_EQ(TextColor(*box->GetItems()[0]), kDone);
}

// SetState takes a plain number and stores it unchecked; the check happens when GetState converts
// it.
TEST_F(TaskList, AStateThatNamesNoStateThrowsWhenRead)
{
    box->SetTasks({"Analyse"}, 0u);
    TaskListItem& item = *box->GetItems()[0];
    // The numbers follow a task's progress: 0 is future, 1 working, 2 done.
    const unsigned int stored[] = {0, 1, 2};
    const TaskItemState read[] = {TaskItemState::FUTURE, TaskItemState::WORKING, TaskItemState::DONE};
    for (unsigned int i = 0; i < 3; ++i) {
        item.SetState(stored[i]);
        EXPECT_EQ(item.GetState(), read[i]);
        EXPECT_EQ(EnumReflection<TaskItemState>::_from_integral(stored[i]), read[i]);
    }
    item.SetState(3u);
    EXPECT_EQ(ShownIcon(item), "") << "no icon for it";
    // Caught by hand because the message is checked along with the type. If nothing is thrown,
    // ADD_FAILURE records it.
    try {
        item.GetState();
        ADD_FAILURE() << "State 3 names no state";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TaskItemState::_from_integral: invalid argument");
    }
    // The index is already 0, yet setting it again writes the state anew, which replaces the 3
    // stored by hand.
    box->SetCurrentTask(0u);
    EXPECT_EQ(item.GetState(), TaskItemState::WORKING) << "the box stores only states";
}

}  // namespace
}  // namespace UI
