#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "flex/ControlMixins.h"
#include "flex/EventListeners.h"
#include "flex/PrimitiveLabel.h"

namespace Brisvel::Primitive {

// A label edited in place: a click (or, configured so, a double click) opens the platform's inline
// entry over it with the text to edit; an accepted text goes to the owner's commit function, or
// becomes the label's text when the owner installed no functions.
class EditText : public Label, public MouseListener, public UIControl {
public:
    // Either function may be empty. No text from textForEditing edits the label's own text.
    struct EditFunctions {
        std::function<std::optional<String>()> textForEditing;
        std::function<void(const String&)> onCommit;
    };
    struct EditConfig {
        std::optional<EditFunctions> functions;
        // 1: editing starts after a double click; any other value: after a single click.
        int32_t trigger = 0;
        // Set by a press of the required click count, used up by the next release.
        bool pendingEdit = false;
        // The entry over this view is open.
        bool open = false;
    };

    // The entry is half as wide again as the view.
    static constexpr float kEntryWidthFactor = 1.5f;

    // [ui-thread] Made shared and set up.
    static std::shared_ptr<EditText> Create(const Rect& frame);

    // [ui-thread] A single click edits; no functions.
    explicit EditText(const Rect& frame);
    ~EditText() override;

    // [ui-thread] Inside the bounds, edges included.
    bool HitTest(Point point) override;
    // [ui-thread] A left press (click count 1) or the second press of a double click (2) arms the
    // edit when its count is the one the trigger asks for; any other press disarms it.
    void OnMouseDown(MouseCompositeEvent& event) override;
    // [ui-thread] An armed release opens the entry.
    void OnMouseUp(MouseCompositeEvent& event) override;

    // [ui-thread] Opens the entry centred on the view and returns when it closes; nothing happens
    // outside a window. The view stays alive while the entry runs (which dispatches the thread's
    // other messages), and a view that has left its window meanwhile commits nothing.
    void BeginEdit();
    // [ui-thread] While the entry over this view is open, it shows the text instead of what it
    // shows, selected whole; false (nothing changed) when it is not open.
    bool ReplaceOpenText(const String& text);

    EditConfig& GetEditConfig() { return *config_; }
    const EditConfig& GetEditConfig() const { return *config_; }

private:
    std::unique_ptr<EditConfig> config_;
};

}  // namespace Brisvel::Primitive
