/*
 * Feeds a list box's frame and item colours from the palette and paints an optional frame.
 * OnPaletteChanged stores the border as the window's colour, which Paint reads back through
 * GetColor.
 */
#include "ui/skin/CorvelProperListBox.h"

#include "ui/graphics/DrawContext.h"

namespace UI {

CorvelProperListBox::CorvelProperListBox(Frame* frame, Window* parent, const String& name, std::optional<uint32_t> text,
                                         std::optional<uint32_t> selectedText, std::optional<uint32_t> highlightedFill,
                                         std::optional<uint32_t> selectedFill)
    : ListBox(frame, parent, name,
              ListBoxItemColors{text, selectedText, highlightedFill, std::nullopt, selectedFill, std::nullopt})
{
    if (FindProperty("Font") != nullptr)
        SetFontProperty(0);
    // This replaces the item colours passed to the base above. useAlternatePalette is still 0 at
    // this point, so the plain entries are read first.
    OnPaletteChanged();
}

void CorvelProperListBox::OnPaletteChanged()
{
    const bool alternate = useAlternatePalette != 0;
    const auto entry = [&](const char* plain, const char* other) { return GetPaletteColor(alternate ? other : plain); };
    // A missing border entry becomes 0, while missing item entries stay absent.
    SetColorProperty(entry("ListBoxBorderColor", "ListBoxAlternateBorderColor").value_or(0u));
    SetItemColors(entry("ListBoxItemTextColor", "ListBoxAlternateItemTextColor"),
                  entry("ListBoxItemSelectedTextColor", "ListBoxAlternateItemSelectedTextColor"),
                  entry("ListBoxItemHighlightedFillColor", "ListBoxAlternateItemHighlightedFillColor"),
                  entry("ListBoxItemSelectedFillColor", "ListBoxAlternateItemSelectedFillColor"), std::nullopt,
                  std::nullopt);
}

void CorvelProperListBox::Paint(DrawContext& dc)
{
    // Goes straight to Window, past the list box level, and the frame follows so that it lies on
    // top.
    Window::Paint(dc);
    if (drawFrame)
        dc.DrawRect(GetClientRect(), DrawContext::kFrame, GetColor(), GetEffectiveAlpha());
}

}  // namespace UI
