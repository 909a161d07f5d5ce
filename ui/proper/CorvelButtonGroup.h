#pragma once

#include "QxBase/Util/String.h"
#include "ui/controls/ButtonGroupParamView.h"
#include "ui/core/Window.h"

namespace UI {

// The family's button group as a window, so that a layout can place it, bind it by key path and
// give it an "UndoPrefix". The window itself is a small placeholder: the buttons it makes are
// image buttons beside it (children of its parent), named after it, which the layout then dresses
// by name ("Bit Rate Button Group 0 Button"). Undo texts of the group leave through the window's
// undo-text signal. The parameter binding is the subclass's.
class CorvelButtonGroup : public ButtonGroupParamView, public Window {
public:
    static constexpr const char* kUndoPrefix = "UndoPrefix";

    // [ui-thread] The buttons will be children of the parent.
    CorvelButtonGroup(Frame* frame, Window* parent, const String& name);
    ~CorvelButtonGroup() override;

    // Both bases are named objects under the same name; the window answers.
    using Window::GetName;
    using Window::GetParent;

    String GetTypeName() const override { return "CorvelButtonGroup"; }

protected:
    // [ui-thread] A pixmap button without images; the caption is not shown.
    Button* CreateButton(Frame* frame, Window* parent, const String& name, const String& caption) override;

private:
    void OnUndoPrefixChanged();
};

}  // namespace UI
