#include "ui/proper/CorvelButtonGroup.h"

#include "ui/controls/PixmapButton.h"

namespace UI {

CorvelButtonGroup::CorvelButtonGroup(Frame* frame, Window* parent, const String& name)
    : ButtonGroupParamView(frame, parent, name), Window(frame, parent, name)
{
    const Window& window = *this;
    GetPropertyChangedSignal(kUndoPrefix).Connect(window, [this] { OnUndoPrefixChanged(); });
    ButtonGroupParamView::GetUndoTextSignal().Connect(window,
                                                      [this](String& text) { Window::GetUndoTextSignal().Emit(text); });
    OnUndoPrefixChanged();
}

CorvelButtonGroup::~CorvelButtonGroup() = default;

Button* CorvelButtonGroup::CreateButton(Frame* frame, Window* parent, const String& name, const String&)
{
    return new PixmapButton(frame, parent, name);
}

void CorvelButtonGroup::OnUndoPrefixChanged()
{
    SetUndoPrefix(GetStringProperty(kUndoPrefix).value_or(String("")));
}

}  // namespace UI
