#include "ui/controls/Edit.h"

#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

Edit::Edit(Frame* frame, Window* parent, const String& name, const String& text)
    : Window(frame, parent, name), text_(text)
{
    Native::AnnounceControl(this);
}

void Edit::SetText(const String& text)
{
    if (text == text_)
        return;
    text_ = text;
    Invalidate();
    changed_.Emit();
}

}  // namespace UI
