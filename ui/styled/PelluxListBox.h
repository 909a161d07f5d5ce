#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/String.h"
#include "ui/skin/CorvelProperListBox.h"

namespace UI {

// The family's list box: the Corvel list box whose item colours are layout properties. The
// palette's colours of the moment of construction are their defaults; what a layout sets, or
// what the palette gave, is kept through later palette changes. Its font is the larger default.
class PelluxListBox : public CorvelProperListBox {
public:
    static constexpr const char* kSelectedTextColor = "Selected Text Color";
    static constexpr const char* kTextColor = "Text Color";
    static constexpr const char* kSelectedFillColor = "Selected Fill Color";
    static constexpr const char* kHighlightFillColor = "Highlight Fill Color";

    // [ui-thread] The four colours are passed on to the Corvel list box.
    PelluxListBox(Frame* frame, Window* parent, const String& name, std::optional<uint32_t> text = std::nullopt,
                  std::optional<uint32_t> selectedText = std::nullopt,
                  std::optional<uint32_t> highlightedFill = std::nullopt,
                  std::optional<uint32_t> selectedFill = std::nullopt);

    String GetTypeName() const override { return "PelluxListBox"; }
    // [ui-thread] Hands the kept item colours to every item again; reads no palette entry.
    void OnPaletteChanged() override;

private:
    void AddColorProperty(const char* name, std::optional<uint32_t> ListBoxItemColors::*member);
};

}  // namespace UI
