#include "ui/controls/Text.h"

#include "ui/canvas/Canvas.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"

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

void Text::Paint(DrawContext& dc)
{
    Canvas* const canvas = GetCanvas();
    if (Font* const font = canvas != nullptr ? canvas->GetFont() : nullptr)
        dc.DrawText(*font, Point(0, 0), GetText(), GetCachedColor(), GetEffectiveAlpha());
    Window::Paint(dc);
}

}  // namespace UI
