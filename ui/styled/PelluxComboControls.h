#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "ui/core/Geometry.h"
#include "ui/proper/CorvelProperComboBox.h"
#include "ui/proper/CorvelProperComboButton.h"

namespace Controller {
class EnumParam;
}

namespace UI {

class DrawContext;
struct DIBits;

// The family's drop-down list box: a rounded field with a rounded drop button holding a small
// arrow picture in the box's marking colour. Unlike the Corvel box it shows its item while
// disabled.
class PelluxComboBox : public CorvelProperComboBox {
public:
    static constexpr const char* kDropDownArrowImage = "UI/png/Dialog/options_dropdown_arrow.png";
    static constexpr const char* kLabelOffsetProperty = "Label Offset";
    static constexpr const char* kCornerRadius = "Corner Radius";
    static constexpr const char* kButtonOffset = "Button Offset";
    // The outer outline's corners, whatever "Corner Radius" says.
    static constexpr int kOutlineRadius = 2;

    // [ui-thread] Sets its appearance up at once.
    PelluxComboBox(Frame* frame, Window* parent, const String& name, const String& label, Controller::EnumParam* param);
    ~PelluxComboBox() override;

    unsigned int GetCornerRadius() const { return cornerRadius_; }
    const Point& GetButtonOffset() const { return buttonOffset_; }
    // Where the arrow picture's top left goes, in box coordinates.
    Point GetArrowPosition() const;

    String GetTypeName() const override { return "PelluxComboBox"; }
    void Paint(DrawContext& dc) override;

private:
    void InitAppearance();

    unsigned int cornerRadius_ = 2;
    Point buttonOffset_{-6, 1};
};

// The family's stepping button: a rounded field with the value's name and an ellipsis mark at
// its right end, in the palette's combo-button fills.
class PelluxComboButton : public CorvelProperComboButton {
public:
    static constexpr const char* kEllipsisImage = "UI/png/combo_button_ellipsis.png";

    // [ui-thread] Without the ellipsis until it is set.
    PelluxComboButton(Frame* frame, Window* parent, const String& name);
    ~PelluxComboButton() override;

    // Drawn at the right end, 1x and unscaled; empty until set.
    std::shared_ptr<DIBits> buttonImage;

    String GetTypeName() const override { return "PelluxComboButton"; }
    void Paint(DrawContext& dc) override;
};

}  // namespace UI
