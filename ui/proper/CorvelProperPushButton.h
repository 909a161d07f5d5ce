#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "ui/controls/Button.h"

namespace UI {

class DrawContext;

// The family's command button: a framed, filled rectangle whose outline, fill and caption colours
// switch between an on and an off set from the palette, with a centred caption. It is on while it
// is held down or latched by a sticky or toggling mode; the caption takes the on colour only while
// it is held, so a latched button reads as set but not being pressed.
class CorvelProperPushButton : public PushButton {
public:
    static constexpr uint8_t kCorvelDisabledAlpha = 68;

    // [ui-thread] 62 x 16 at its current position, coloured from the palette at once.
    CorvelProperPushButton(Frame* frame, Window* parent, const String& name, const String& caption);
    ~CorvelProperPushButton() override;

    String GetTypeName() const override { return "CorvelProperPushButton"; }
    void Paint(DrawContext& dc) override;
    // [ui-thread] Re-reads the six button colours; the label takes "LabelTextColor".
    void OnPaletteChanged() override;
    uint8_t GetDisabledAlpha() const override { return disabledAlpha_; }
    void DrawCaption(DrawContext& dc) override;
    // The colours of the current state.
    uint32_t GetCaptionColor() const override { return IsHeld() ? captionOn_ : captionOff_; }
    uint32_t GetFillColor() const override { return IsOn() ? fillOn_ : fillOff_; }
    uint32_t GetBorderColor() const override { return IsOn() ? outlineOn_ : outlineOff_; }
    // round(caption colour's alpha x effective alpha / 255).
    uint8_t GetCaptionAlpha() const;
    // The "Label Text" when there is a label window, else empty.
    String GetValueText() const;

    // Held down by the mouse or the keyboard right now.
    bool IsHeld() const;
    // Held or latched.
    bool IsOn() const { return IsPressed() || IsKeyPressed(); }

private:
    uint32_t outlineOn_ = 0;
    uint32_t outlineOff_ = 0;
    uint32_t fillOn_ = 0;
    uint32_t fillOff_ = 0;
    uint32_t captionOn_ = 0;
    uint32_t captionOff_ = 0;
    uint8_t disabledAlpha_ = kCorvelDisabledAlpha;
};

// [ui-thread] The family's button box, under the caption of its push and combo buttons alike: the
// caption rendered first where it is pre-rendered, then the one-pixel outline and the fill inside
// it, each at its colour's alpha scaled by the window's.
void PaintCorvelButtonBox(PushButton& button, DrawContext& dc);

}  // namespace UI
