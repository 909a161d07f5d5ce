/*
 * Shows the steps of a job as rows in a scroll view, each row built from a layout named by key.
 * Control runs from SetTasks, which replaces the rows, to SetCurrentTask, which derives each row's
 * state from its position and then colours the texts. A row keeps its text and state as
 * properties; their change signals update the child windows that OnLayoutLoaded looked up. The
 * scroll view's content is the only list of rows, so GetItems reads it afresh on each call. A
 * change of a box property reloads the rows in place and replays the stored current index.
 */
#include "views/modules/TaskListBox.h"

#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"

namespace {

// Written neither by geometry nor by layout key: the box rebuilds it from its own properties.
void KeepOutOfSavedLayouts(UI::Window& window)
{
    window.DisableSavePosition();
    window.DisableSaveSize();
    window.SetDesignerMode(4);
}

}  // namespace

TaskListItem::TaskListItem(UI::Frame* frame, UI::Window* parent, const String& name, const String& layoutKey,
                           const String& text)
    : UI::Window(frame, parent, name)
{
    SetLayoutKey(layoutKey);
    LoadLayout(layoutKey);

    // The property is added before the handler is connected, so adding it cannot call
    // OnTextChanged.
    if (Signal<>* changed = GetAddedPropertySignal(AddStringProperty(kText, "String", text)))
        changed->Connect(*this, [this] { OnTextChanged(); });
    SetPropertyFlag(kText, false);
    SetStringProperty(kText, text);

    if (Signal<>* changed = GetAddedPropertySignal(AddUIntProperty(kState, "UInt", 0u)))
        changed->Connect(*this, [this] { OnStateChanged(); });
    SetPropertyFlag(kState, false);
}

TaskListItem::~TaskListItem() = default;

void TaskListItem::OnLayoutLoaded()
{
    UI::Window* const text = FindChild(kTextChild);
    UI::Window* const future = FindChild(kFutureIcon);
    UI::Window* const working = FindChild(kWorkingIcon);
    UI::Window* const done = FindChild(kDoneIcon);
    auto* const textWindow = dynamic_cast<UI::Text*>(text);
    // The text window counts only when all four children exist and the text child really is a
    // UI::Text. The icons are stored one by one regardless, and a missing one is stored as null.
    const bool complete = textWindow != nullptr && future != nullptr && working != nullptr && done != nullptr;
    text_ = UI::WindowRef(complete ? textWindow : nullptr);
    if (complete)
        textWindow->SetPropertyFlag("Text", false);
    futureIcon_ = UI::WindowRef(future);
    workingIcon_ = UI::WindowRef(working);
    doneIcon_ = UI::WindowRef(done);
}

UI::Text* TaskListItem::GetTextWindow() const
{
    // The cast relies on OnLayoutLoaded, which stores only a window that passed the dynamic_cast
    // to UI::Text, or null.
    return static_cast<UI::Text*>(text_.Get());
}

UI::Window* TaskListItem::GetIcon(TaskItemState state) const
{
    switch (state) {
    case TaskItemState::FUTURE:
        return futureIcon_.Get();
    case TaskItemState::WORKING:
        return workingIcon_.Get();
    case TaskItemState::DONE:
        return doneIcon_.Get();
    }
    return nullptr;
}

void TaskListItem::OnTextChanged()
{
    if (UI::Text* const text = GetTextWindow())
        text->SetText(GetStringProperty(kText).value_or(String("")));
}

void TaskListItem::OnStateChanged()
{
    const unsigned int state = GetUIntProperty(kState).value_or(0u);
    // Each icon is compared with the raw number, so 1 shows the working icon and hides the other
    // two, while a number that matches no state, such as 7, hides all three.
    for (const TaskItemState shown : EnumReflection<TaskItemState>::Values()) {
        if (UI::Window* const icon = GetIcon(shown))
            icon->SetVisible(static_cast<unsigned int>(shown) == state);
    }
}

void TaskListItem::SetState(unsigned int state)
{
    SetUIntProperty(kState, state);
}

TaskItemState TaskListItem::GetState() const
{
    return EnumReflection<TaskItemState>::_from_integral(GetUIntProperty(kState).value_or(0u));
}

void TaskListItem::SetTextColor(uint32_t argb)
{
    if (UI::Text* const text = GetTextWindow())
        text->SetColorProperty(argb);
}

namespace UI {

TaskListBox::TaskListBox(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    // Made before the properties are connected, because OnItemPropertyChanged uses the scroll view
    // without a null test.
    scrollView_ = new ScrollView(frame, this, String("%1 Scroll View").Arg(name), ScrollView::kVerticalStack,
                                 ScrollView::kWhenNeeded);
    KeepOutOfSavedLayouts(*scrollView_);

    const auto connect = [this](const PropertyHandle& added) {
        if (Signal<>* changed = GetAddedPropertySignal(added))
            changed->Connect(*this, [this] { OnItemPropertyChanged(); });
    };
    connect(AddStringProperty(kItemLayoutKey, "String", String("")));
    connect(AddUIntProperty(kItemHeight, "UInt", kDefaultItemHeight));
    connect(AddUIntProperty(kColorDone, "Color", kDefaultTextColor));
    connect(AddUIntProperty(kColorFuture, "Color", kDefaultTextColor));
    connect(AddUIntProperty(kColorWorking, "Color", kDefaultTextColor));
}

TaskListBox::~TaskListBox()
{
    delete scrollView_;
    // GetItems and Layout test this pointer, so null makes them do nothing from here on.
    scrollView_ = nullptr;
}

std::vector<TaskListItem*> TaskListBox::GetItems() const
{
    std::vector<TaskListItem*> items;
    if (scrollView_ == nullptr)
        return items;
    for (const ScrollView::Item& item : scrollView_->GetItems()) {
        // Content that is not a TaskListItem is skipped, so indexes into the result count task
        // rows only.
        if (auto* const task = dynamic_cast<TaskListItem*>(item.window))
            items.push_back(task);
    }
    return items;
}

unsigned int TaskListBox::ItemHeight() const
{
    return GetUIntProperty(kItemHeight).value_or(0u);
}

void TaskListBox::Layout()
{
    if (scrollView_ != nullptr)
        scrollView_->SetBounds(0, 0, GetWidth(), GetHeight());
}

void TaskListBox::SetTasks(const std::vector<String>& texts, std::optional<unsigned int> current)
{
    // The old index belongs to the old rows; it is dropped before they are replaced, and
    // SetCurrentTask stores the new one once the new rows exist.
    current_.reset();
    CreateItems(texts);
    SetCurrentTask(current);
}

void TaskListBox::CreateItems(const std::vector<String>& texts)
{
    // The rows are collected first because GetItems reads the scroll view, which is then told to
    // forget them before they are deleted.
    const std::vector<TaskListItem*> old = GetItems();
    scrollView_->ForgetAllContent();
    for (TaskListItem* item : old)
        delete item;

    const String key = GetStringProperty(kItemLayoutKey).value_or(String(""));
    const auto height = static_cast<int32_t>(ItemHeight());
    for (const String& text : texts) {
        // The name is made from the text, so equal texts give rows of equal name; the box tells
        // rows apart by position, not by name.
        auto* const item = new TaskListItem(GetFrame(), scrollView_, String("Task List Item %1").Arg(text), key, text);
        KeepOutOfSavedLayouts(*item);
        item->SetSaveFlag(false);
        item->ResizeHeight(height);
        // Inserting at the present count appends, which keeps the rows in the order of the texts.
        scrollView_->InsertContent(scrollView_->GetItems().size(), item);
    }
}

void TaskListBox::SetCurrentTask(std::optional<unsigned int> current)
{
    unsigned int index = 0;
    for (TaskListItem* item : GetItems()) {
        // With five rows and current 2, rows 0 and 1 become DONE, row 2 WORKING, rows 3 and 4
        // FUTURE. Without a current index both tests fail and every row stays FUTURE.
        TaskItemState state = TaskItemState::FUTURE;
        if (current && index < *current)
            state = TaskItemState::DONE;
        else if (current && index == *current)
            state = TaskItemState::WORKING;
        item->SetState(static_cast<unsigned int>(state));
        ++index;
    }
    current_ = current;
    ApplyStateColors();
}

// GetState throws on a number that names no state, so valid states must be written first, as
// SetCurrentTask does just before calling this.
void TaskListBox::ApplyStateColors()
{
    const uint32_t future = GetUIntProperty(kColorFuture).value_or(kDefaultTextColor);
    const uint32_t working = GetUIntProperty(kColorWorking).value_or(kDefaultTextColor);
    const uint32_t done = GetUIntProperty(kColorDone).value_or(kDefaultTextColor);
    for (TaskListItem* item : GetItems()) {
        switch (item->GetState()) {
        case TaskItemState::FUTURE:
            item->SetTextColor(future);
            break;
        case TaskItemState::WORKING:
            item->SetTextColor(working);
            break;
        case TaskItemState::DONE:
            item->SetTextColor(done);
            break;
        }
    }
}

void TaskListBox::OnItemPropertyChanged()
{
    const String key = GetStringProperty(kItemLayoutKey).value_or(String(""));
    const auto height = static_cast<int32_t>(ItemHeight());
    for (TaskListItem* item : GetItems()) {
        item->SetLayoutKey(key);
        // An item whose layout showed no text still holds it in its own property, so that a layout
        // with a text window shows it again.
        const Text* const shown = item->GetTextWindow();
        const String text =
            shown != nullptr ? shown->GetText() : item->GetStringProperty(TaskListItem::kText).value_or(String(""));
        // Read as stored, not as an enum: a stray value must not throw out of a property change;
        // SetCurrentTask below puts a valid one back.
        const unsigned int state = item->GetUIntProperty(TaskListItem::kState).value_or(0u);
        // Text and state have been read by now, since the old text window goes with the layout's
        // children. GetTextWindow is asked again after the load because the earlier pointer
        // belonged to the old layout.
        item->DeleteLayoutChildren();
        item->LoadLayout(key);
        item->ResizeHeight(height);
        if (Text* const textWindow = item->GetTextWindow())
            textWindow->SetText(text);
        item->SetState(state);
    }
    // The rows may have a new height, so the scroll view has to place them again.
    scrollView_->UpdateContentLayout();
    // Passing the stored index back recomputes every state and gives the newly made text windows
    // their colours.
    SetCurrentTask(current_);
}

}  // namespace UI
