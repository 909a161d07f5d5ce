#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "QxBase/Util/String.h"
#include "ui/controls/Button.h"
#include "ui/core/Geometry.h"

namespace Controller {
class BoolParam;
}

namespace UI {

class DrawContext;
class Image;
class MultiText;

// How a family check box is built: the box can show the opposite of its parameter, and it can draw
// a link picture over the box and a fill picture in it while checked.
struct CorvelCheckBoxOptions {
    bool inverted = false;
    bool linkOverlay = false;
    bool fillImage = false;
};

// The family's check box: a square of the window's height drawn from palette colours, optionally
// with the link and fill pictures, and a label beside it placed by the palette's offsets when the
// palette has them. Disabled, box and label fade to alpha 50.
class CorvelProperCheckBox : public CheckBox {
public:
    static constexpr const char* kLinkOverlayImage = "UI/png/CheckboxLinkOverlay.png";
    static constexpr const char* kFillImage = "UI/png/CheckBox_Fill.png";
    static constexpr const char* kLabelXOffset = "Label X Offset";
    static constexpr const char* kLabelYOffset = "Label Y Offset";
    static constexpr const char* kLabelColor = "Label Color";
    static constexpr uint8_t kCorvelDisabledAlpha = 50;

    // [ui-thread] 100 x 16 at its current position; without a parameter the box binds a private one.
    CorvelProperCheckBox(Frame* frame, Window* parent, const String& name, const String& label,
                         Controller::BoolParam* param, const CorvelCheckBoxOptions& options = {});
    ~CorvelProperCheckBox() override;

    String GetTypeName() const override { return "CorvelProperCheckBox"; }
    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    // [ui-thread] Own colour, fill flag, label colour and alpha, and the palette's label offsets.
    void OnPaletteChanged() override;
    uint8_t GetDisabledAlpha() const override { return kCorvelDisabledAlpha; }
    // The "Label" text.
    String GetValueText() const;
    MultiText* GetLabelWindow() const { return GetLabel(); }

    bool IsInverted() const { return inverted_; }
    // The state the box shows: the parameter's value, negated when inverted.
    bool IsShownChecked() const { return IsChecked() != inverted_; }
    const std::shared_ptr<Image>& GetLinkOverlayImage() const { return linkOverlay_; }
    const std::shared_ptr<Image>& GetFillImage() const { return fill_; }
    const Point& GetImagePosition() const { return imagePosition_; }

protected:
    // [ui-thread] A subclass's picture shown while checked, in place of the fill picture.
    void SetFillImage(std::shared_ptr<Image> image) { fill_ = std::move(image); }

private:
    void AddProperties(const CorvelCheckBoxOptions& options);
    void UpdateLabelAlpha();

    std::shared_ptr<Image> linkOverlay_;
    std::shared_ptr<Image> fill_;
    Point imagePosition_;
    bool inverted_ = false;
};

}  // namespace UI
