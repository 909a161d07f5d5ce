#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "ui/proper/CorvelProperCheckBox.h"

namespace Controller {
class BoolParam;
}

namespace UI {

class DrawContext;
class Image;

// What a product check box is built with besides its label: the family box's options.
using PelluxCheckBoxOptions = CorvelCheckBoxOptions;

// The family's check box: a small round box picture (white, or grey for the grey variant) with a
// check mark over it while the box shows checked, and a multi-line label beside it. The box is
// 25 x 15 whatever a layout's bounds say; the label is as wide as its widest line and as high as
// all its lines.
class PelluxCheckBox : public CorvelProperCheckBox {
public:
    static constexpr const char* kBoxImage = "UI/png/circular_checkbox.png";
    static constexpr const char* kGreyBoxImage = "UI/png/circular_checkbox_gray.png";
    static constexpr const char* kCheckMarkImage = "UI/png/checkmark.png";
    static constexpr const char* kUseAutoLabelColor = "Use Auto Label Color";
    static constexpr const char* kCheckedOverlayColor = "Checked Overlay Color";
    static constexpr int32_t kWidth = 25;
    static constexpr int32_t kHeight = 15;

    // [ui-thread] A non-zero grey picks the grey box.
    PelluxCheckBox(Frame* frame, Window* parent, const String& name, const String& label, Controller::BoolParam* param,
                   const PelluxCheckBoxOptions& options, int grey);
    ~PelluxCheckBox() override;

    const std::shared_ptr<Image>& GetBoxImage() const { return box_; }
    bool IsGrey() const { return grey_; }

    String GetTypeName() const override { return "PelluxCheckBox"; }
    void Paint(DrawContext& dc) override;
    // [ui-thread] Only the palette's label offset: the family box's colours stay.
    void OnPaletteChanged() override;
    // [ui-thread] Fits the label to its lines and places it; the box keeps its size.
    void AutoSize() override;

private:
    std::shared_ptr<Image> box_;
    bool grey_ = false;
};

}  // namespace UI
