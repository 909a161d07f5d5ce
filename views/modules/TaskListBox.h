#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/EnumReflection.h"
#include "QxBase/Util/String.h"
#include "ui/core/Window.h"
#include "ui/core/WindowRef.h"

// The progress of one step of a multi-step job, as the "State" of its task list item holds it.
QX_REFLECTED_ENUM(TaskItemState, unsigned int, FUTURE, WORKING, DONE)

namespace UI {
class ScrollView;
class Text;
}  // namespace UI

// One line of a task list: a window built from its own layout, whose "Text" child shows the
// step's text in the colour of its state and whose "Future Icon", "Working Icon" and "Done Icon"
// children show one at a time. An item layout that lacks one of the four leaves the item without a
// text window (its text and colour are not shown); the icons it has still follow the state.
// UI thread only.
class TaskListItem : public UI::Window {
public:
    static constexpr const char* kText = "Text";
    static constexpr const char* kState = "State";
    static constexpr const char* kTextChild = "Text";
    static constexpr const char* kFutureIcon = "Future Icon";
    static constexpr const char* kWorkingIcon = "Working Icon";
    static constexpr const char* kDoneIcon = "Done Icon";

    // [ui-thread] Loads the layout of the key into the item, then shows the text. The icons stay as
    // the layout made them until the first state change.
    TaskListItem(UI::Frame* frame, UI::Window* parent, const String& name, const String& layoutKey, const String& text);
    ~TaskListItem() override;

    // [ui-thread] Shows the state's icon and hides the other two.
    void SetState(unsigned int state);
    // [ui-thread] Throws std::runtime_error "TaskItemState::_from_integral: invalid argument" for a
    // "State" that names no state.
    TaskItemState GetState() const;
    // [ui-thread] The text window's "Color"; nothing without a text window.
    void SetTextColor(uint32_t argb);

    // The text window: null while the item's layout lacks one of its four children.
    UI::Text* GetTextWindow() const;
    UI::Window* GetIcon(TaskItemState state) const;

    void OnLayoutLoaded() override;

private:
    void OnTextChanged();
    void OnStateChanged();

    UI::WindowRef text_;
    UI::WindowRef futureIcon_;
    UI::WindowRef workingIcon_;
    UI::WindowRef doneIcon_;
};

namespace UI {

// The steps of a multi-step job, one TaskListItem per step stacked top to bottom in a scroll view
// that covers the box: the steps before the current one DONE, the current one WORKING, the rest
// FUTURE, each text in its state's colour. A change of any of the box's properties rebuilds every
// item's contents in place from the item layout. UI thread only.
class TaskListBox : public Window {
public:
    static constexpr const char* kItemLayoutKey = "Task Item Layout Key";
    static constexpr const char* kItemHeight = "Task Item Height";
    static constexpr const char* kColorDone = "Color Text Done";
    static constexpr const char* kColorFuture = "Color Text Future";
    static constexpr const char* kColorWorking = "Color Text Working";
    static constexpr unsigned int kDefaultItemHeight = 20;
    static constexpr uint32_t kDefaultTextColor = 0xFFFFFFFFu;

    // [ui-thread] Empty, with no current task.
    TaskListBox(Frame* frame, Window* parent, const String& name);
    ~TaskListBox() override;

    // [ui-thread] Replaces every item by one per text, in order, then SetCurrentTask(current).
    virtual void SetTasks(const std::vector<String>& texts, std::optional<unsigned int> current);
    // [ui-thread] Moves the progress without rebuilding the items: none makes every item FUTURE, an
    // index beyond the last every item DONE.
    virtual void SetCurrentTask(std::optional<unsigned int> current);

    std::optional<unsigned int> GetCurrentTask() const { return current_; }
    ScrollView* GetScrollView() const { return scrollView_; }
    // The items in list order.
    std::vector<TaskListItem*> GetItems() const;

    void Layout() override;

private:
    void CreateItems(const std::vector<String>& texts);
    void ApplyStateColors();
    void OnItemPropertyChanged();
    unsigned int ItemHeight() const;

    ScrollView* scrollView_ = nullptr;
    std::optional<unsigned int> current_;
};

}  // namespace UI
