#pragma once

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace UI {

// A text label: its "Text" property holds what it shows. Drawing the text waits for the fonts;
// until then the label paints only its children.
class Text : public Window {
public:
    // [ui-thread]
    Text(Frame* frame, Window* parent, const String& name, const String& text);

    // [ui-thread] Sets "Text" (its change signal fires also for an equal text).
    void SetText(const String& text);
    String GetText() const;
};

}  // namespace UI
