#include "ui/controls/ComboBoxPopup.h"

#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

ComboBoxPopup::ComboBoxPopup(Frame* frame, ComboBox* comboBox)
    : Window(frame, nullptr, "ComboBoxPopup"), comboBox_(comboBox)
{
    Native::AnnounceControl(this);
}

uint32_t ComboBoxPopup::GetItemCount() const
{
    return comboBox_ != nullptr ? static_cast<uint32_t>(comboBox_->GetItemNames().size()) : 0;
}

void ComboBoxPopup::SetCurrentItem(std::optional<uint32_t> index)
{
    if (index && *index >= GetItemCount())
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
