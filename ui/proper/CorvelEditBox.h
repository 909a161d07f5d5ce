#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/Edit.h"

namespace UI {

class DrawContext;

// The family's text field: a rounded rectangle (square at "Corner Radius" 0) filled and framed in
// palette colours that the field's own "Background Color" and "Border Color" replace when set.
// A click opens the inline entry; Alt-click restores a numeric field's default without it; a
// read-only field only reports the press. 150 wide, as high as its text plus 5.
class CorvelEditBox : public Edit {
public:
    static constexpr const char* kCornerRadius = "Corner Radius";
    static constexpr const char* kBorderEntry = "EditBoxBorderColor";
    static constexpr const char* kBackgroundEntry = "EditBoxBackgroundColor";
    static constexpr const char* kTextEntry = "EditBoxTextColor";
    static constexpr int32_t kFixedHeight = 20;
    static constexpr int32_t kDefaultWidth = 150;

    // [ui-thread] The option is the product's, kept as given; with fixedHeight the field is 20
    // high whatever its font.
    CorvelEditBox(Frame* frame, Window* parent, const String& name, const String& text, int option, bool fixedHeight);
    ~CorvelEditBox() override;

    // [ui-thread] Emitted on every left press, before anything else happens.
    Signal<>& GetPressedSignal() { return pressed_; }
    unsigned int GetCornerRadius() const { return cornerRadius_; }
    int GetOption() const { return option_; }
    bool GetFlag() const { return fixedHeight_; }
    // The colours a paint uses now: the field's own when set, else the palette's.
    uint32_t GetShownBorderColor() const { return GetBorderColor().value_or(paletteBorder_); }
    uint32_t GetShownBackgroundColor() const { return GetBackgroundColor().value_or(paletteBackground_); }

    String GetTypeName() const override { return "CorvelEditBox"; }
    void Paint(DrawContext& dc) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    // [ui-thread] Re-reads the three palette colours and recolours the text.
    void OnPaletteChanged() override;
    // No index while the inline entry is open; else the text child's under the point.
    std::optional<unsigned int> CharIndexAtPoint(const Point& point) const override;

private:
    void ReadPalette();

    Signal<> pressed_;
    uint32_t paletteBorder_ = 0;
    uint32_t paletteBackground_ = 0;
    uint32_t paletteText_ = 0;
    unsigned int cornerRadius_ = 0;
    int option_;
    bool fixedHeight_;
};

}  // namespace UI
