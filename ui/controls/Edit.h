#pragma once

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

// A one-line text field. Its text changes through SetText (the changed signal follows a change)
// or through an inline edit, which emits the edited signal once the user accepted the text.
class Edit : public Window {
public:
    // [ui-thread]
    Edit(Frame* frame, Window* parent, const String& name, const String& text = String(""));

    const String& GetText() const { return text_; }
    // [ui-thread] Repaints and emits the changed signal when the text differs.
    void SetText(const String& text);
    Signal<>& GetChangedSignal() { return changed_; }
    Signal<>& GetEditedSignal() { return edited_; }

    String GetTypeName() const override { return "Edit"; }
    bool ReservedQuery12() const override { return true; }
    // A control: the accessibility tree mirrors it but not its children.
    bool ReservedQuery17() const override { return false; }

private:
    Signal<> changed_;
    Signal<> edited_;
    String text_;
};

}  // namespace UI
