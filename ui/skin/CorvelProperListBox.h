#pragma once

#include <cstdint>
#include <optional>

#include "ui/controls/ListBox.h"

namespace UI {

// The product's list box: its frame and item colours come from the palette's "ListBox…" entries
// (or the "ListBoxAlternate…" ones), and it paints no background of its own.
class CorvelProperListBox : public ListBox {
public:
    // [ui-thread] The four item colours stand until the palette is read, which the constructor does.
    CorvelProperListBox(Frame* frame, Window* parent, const String& name, std::optional<uint32_t> text = std::nullopt,
                        std::optional<uint32_t> selectedText = std::nullopt,
                        std::optional<uint32_t> highlightedFill = std::nullopt,
                        std::optional<uint32_t> selectedFill = std::nullopt);

    void Paint(DrawContext& dc) override;
    // [ui-thread] The border entry becomes "Color"; the item entries the palette lacks become absent,
    // so that the items fall back on the list box's defaults.
    void OnPaletteChanged() override;

    // Set by owners; the alternate entries are read on the next palette change.
    int useAlternatePalette = 0;
    bool drawFrame = false;
};

}  // namespace UI
