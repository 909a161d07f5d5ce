#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/String.h"
#include "ui/controls/Text.h"
#include "ui/core/Geometry.h"

namespace UI {

// The family's static text: one colour and alpha while enabled and another pair while disabled, a
// default font chosen by name, a bold switch and a colour taken from the palette by name. It draws
// nothing of its own; it only sets what the text window draws with. Like every text window it
// starts disabled, so layouts usually give it "Text Color Disabled" and "Text Alpha Disabled".
// UI thread only.
class CorvelLabel : public Text {
public:
    static constexpr const char* kTextFontTypeName = "Text Font";
    static constexpr const char* kDisabledColorEntry = "SrubTextDisabledTextColor";

    // [ui-thread] Shows the disabled state.
    CorvelLabel(Frame* frame, Window* parent, const String& name, const String& text,
                std::optional<unsigned int> fontId = std::nullopt, std::optional<Point> position = std::nullopt,
                std::optional<uint32_t> color = std::nullopt, std::optional<String> paletteColorName = std::nullopt);

    // [ui-thread] Colour, then alpha, of the state the label is now in.
    void OnEnabledChanged(bool enabled) override;

private:
    void ApplyStateColor();
    void ApplyStateAlpha();
    void OnBoldFontChanged();
    void OnTextFontChanged();
    void OnColorPaletteIdChanged();
};

}  // namespace UI
