#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "ui/controls/ComboButton.h"

namespace UI {

class DrawContext;

// The family's stepping button over an enum parameter: a framed, filled rectangle whose outline,
// fill and caption take their pressed colours from the palette while the left button holds it,
// with its label right-aligned to its left.
class CorvelProperComboButton : public ComboButton {
public:
    static constexpr const char* kOutlineNormalEntry = "ComboButtonOutlineNormalColor";
    static constexpr const char* kOutlinePressedEntry = "ComboButtonOutlinePressedColor";
    static constexpr const char* kFillNormalEntry = "ComboButtonFillNormalColor";
    static constexpr const char* kFillPressedEntry = "ComboButtonFillPressedColor";
    static constexpr const char* kCaptionNormalEntry = "ComboButtonCaptionNormalColor";
    static constexpr const char* kCaptionPressedEntry = "ComboButtonCaptionPressedColor";
    static constexpr const char* kLabelEntry = "ComboButtonLabelColor";
    // The gap between the label's right edge and the button.
    static constexpr int32_t kLabelGap = 6;

    // [ui-thread] Coloured from the palette at once.
    CorvelProperComboButton(Frame* frame, Window* parent, const String& name);
    ~CorvelProperComboButton() override;

    String GetTypeName() const override { return "CorvelProperComboButton"; }
    void Paint(DrawContext& dc) override;
    // [ui-thread] The label left of the button, centred on it vertically; its size stays.
    void Layout() override;
    // [ui-thread] Re-reads the seven palette entries.
    void OnPaletteChanged() override;
    uint32_t GetCaptionColor() const override;
    uint32_t GetFillColor() const override { return IsPressed() ? fillPressed_ : fillNormal_; }
    uint32_t GetBorderColor() const override { return IsPressed() ? outlinePressed_ : outlineNormal_; }

private:
    uint32_t outlineNormal_ = 0;
    uint32_t outlinePressed_ = 0;
    uint32_t fillNormal_ = 0;
    uint32_t fillPressed_ = 0;
    uint32_t captionPressed_ = 0;
};

}  // namespace UI
