#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/String.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/core/WindowRef.h"

namespace UI {

class MultiText;

// An image button with a caption whose colour follows the button's state: the caption takes the
// colour overlay of the current pressed and mouse-over state, so icon and caption light up
// together. In auto-layout mode the icon is stacked above the caption and the pair centred in the
// button ("Label Spacing" between them, "Center Offset" down from the centre, both from the style
// sheet); otherwise the layout places both.
class LabeledMouseOverPixmapButton : public MouseOverPixmapButton {
public:
    static constexpr const char* kLabelText = "Label Text";
    static constexpr const char* kLabelSpacing = "Label Spacing";
    static constexpr const char* kCenterOffset = "Center Offset";

    struct Options {
        bool autoLayout = false;
        std::optional<String> labelText;
        std::optional<String> imageName;
    };

    // [ui-thread] The layouts pass every option unset.
    LabeledMouseOverPixmapButton(Frame* frame, Window* parent, const String& name);
    LabeledMouseOverPixmapButton(Frame* frame, Window* parent, const String& name, Options options);
    ~LabeledMouseOverPixmapButton() override;

    // Null once a layout tool deleted it.
    MultiText* GetLabel() const;
    bool IsAutoLayout() const { return autoLayout_; }
    unsigned int GetLabelSpacing() const { return labelSpacing_; }
    int GetCenterOffset() const { return centerOffset_; }

    // [ui-thread] The caption takes the overlay colour of the current state; an unset overlay
    // leaves it as it is.
    void UpdateLabelColor();
    // [ui-thread] Auto-layout: icon above caption, centred together; records the pair's size as
    // the button's layout size.
    void ArrangeStack();

    void Layout() override;

private:
    void OnLabelTextChanged();

    WindowRef label_;
    bool autoLayout_ = false;
    unsigned int labelSpacing_ = 0;
    int centerOffset_ = 0;
};

}  // namespace UI
