#include "ui/controls/ComboBoxPopup.h"

#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"

namespace UI {

ComboBoxPopup::ComboBoxPopup(Frame* frame, Window* comboBox, uint32_t itemCount)
    : Window(frame, nullptr, "ComboBoxPopup"), comboBox_(comboBox), itemCount_(itemCount)
{
}

void ComboBoxPopup::SetCurrentItem(std::optional<uint32_t> index)
{
    if (index && *index >= itemCount_)
        index.reset();
    if (index == current_)
        return;
    current_ = index;
    highlightChanged_.Emit();
}

Rect ComboBoxPopup::GetItemRect(uint32_t index) const
{
    const auto top = static_cast<int32_t>(index) * kRowHeight + 1;
    return Rect(1, GetWidth() - 1 - 1 - scrollBarWidth_, top, top + kRowHeight - 1);
}

void ComboBoxPopup::Close()
{
    if (Frame* const frame = GetFrame(); frame != nullptr && frame->GetHostWindow() != nullptr)
        frame->GetHostWindow()->Hide();
    if (comboBox_ != nullptr && comboBox_->GetFrame() != nullptr)
        comboBox_->GetFrame()->SetFocusWindow(comboBox_);
}

}  // namespace UI
