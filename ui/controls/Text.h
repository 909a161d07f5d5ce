#pragma once

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace UI {

// A text label: its "Text" property holds what it shows, drawn at its top left in its colour with
// the canvas's default font.
class Text : public Window {
public:
    // [ui-thread]
    Text(Frame* frame, Window* parent, const String& name, const String& text);

    // [ui-thread] Sets "Text" (its change signal fires also for an equal text).
    void SetText(const String& text);
    String GetText() const;

    void Paint(DrawContext& dc) override;
};

}  // namespace UI
