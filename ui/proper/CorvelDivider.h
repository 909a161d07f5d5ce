#pragma once

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace UI {

// A filled rectangle between panel areas: its own "Color" when that is not zero, else the
// palette's panel divider colour and alpha. The fill ignores the window's alpha. UI thread only.
class CorvelDivider : public Window {
public:
    static constexpr const char* kColorEntry = "PanelDividerColor";
    static constexpr const char* kAlphaEntry = "PanelDividerAlpha";

    // [ui-thread] 1 x 10 until a layout sizes it.
    CorvelDivider(Frame* frame, Window* parent, const String& name);

    // Fills the whole window; children are not painted.
    void Paint(DrawContext& dc) override;

private:
    void OnColorIdChanged();
};

}  // namespace UI
