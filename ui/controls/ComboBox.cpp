#include "ui/controls/ComboBox.h"

#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

ComboBox::ComboBox(Frame* frame, Window* parent, const String& name, std::vector<String> items)
    : Window(frame, parent, name), items_(std::move(items))
{
    Native::AnnounceControl(this);
}

void ComboBox::SetItemNames(std::vector<String> items)
{
    items_ = std::move(items);
    if (selection_ && *selection_ >= items_.size())
        selection_.reset();
    Invalidate();
}

void ComboBox::Select(std::optional<uint32_t> index)
{
    selection_ = index && *index < items_.size() ? index : std::nullopt;
    Invalidate();
}

bool ComboBox::ChooseItem(uint32_t index)
{
    if (index >= items_.size() || changingSelection_)
        return false;
    Select(index);
    changingSelection_ = true;
    selectionChanging_.Emit();
    selection_signal_.Emit(index);
    selectionChanged_.Emit();
    changingSelection_ = false;
    EmitUndoText();
    return true;
}

void ComboBox::EmitUndoText()
{
    String text = String("Change %1").Arg(GetName());
    GetUndoTextSignal().Emit(text);
}

}  // namespace UI
