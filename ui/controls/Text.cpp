#include "ui/controls/Text.h"

namespace UI {

namespace {
constexpr const char* kText = "Text";
}

Text::Text(Frame* frame, Window* parent, const String& name, const String& text) : Window(frame, parent, name)
{
    AddStringProperty(kText, "String", text);
}

void Text::SetText(const String& text)
{
    Window::SetText(this, text);
}

String Text::GetText() const
{
    return GetStringProperty(kText).value_or(String());
}

}  // namespace UI
