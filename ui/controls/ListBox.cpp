#include "ui/controls/ListBox.h"

#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

ListBox::Item::Item(Frame* frame, ListBox* list, const String& text) : Window(frame, list, "Item")
{
    AddStringProperty("Text", "String", text);
}

String ListBox::Item::GetText() const
{
    return GetStringProperty("Text").value_or(String());
}

ListBox::ListBox(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    Native::AnnounceControl(this);
}

ListBox::Item* ListBox::AddItem(const String& text)
{
    auto* item = new Item(GetFrame(), this, text);
    item->SetBounds(0, static_cast<int32_t>(items_.size()) * kRowHeight, GetWidth(), kRowHeight);
    items_.push_back(item);
    return item;
}

String ListBox::GetItemText(uint32_t index) const
{
    const Item* item = GetItem(index);
    return item != nullptr ? item->GetText() : String("");
}

void ListBox::Select(std::optional<uint32_t> index)
{
    if (index && *index >= items_.size())
        return;
    if (index == selection_)
        return;
    if (!multiSelection_) {
        for (Item* item : items_)
            item->selected_ = false;
    }
    if (index)
        items_[*index]->selected_ = true;
    selection_ = index;
    Invalidate();
    selectionChanged_.Emit(selection_);
}

void ListBox::SetItemSelected(uint32_t index, bool selected)
{
    if (index >= items_.size())
        return;
    if (!multiSelection_) {
        Select(selected ? std::optional<uint32_t>(index) : std::nullopt);
        return;
    }
    items_[index]->selected_ = selected;
    selection_ = index;
    Invalidate();
    selectionChanged_.Emit(selection_);
}

}  // namespace UI
