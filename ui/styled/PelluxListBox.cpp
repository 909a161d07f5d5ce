/*
 * Exposes four of a list box's item colours as layout properties. Construction registers each with
 * the colour the base class holds; a changed property is written into the full colour set, which
 * is then handed back to the items. A palette change hands the same set over again.
 */
#include "ui/styled/PelluxListBox.h"

#include "ui/canvas/DefaultFont.h"

namespace UI {

PelluxListBox::PelluxListBox(Frame* frame, Window* parent, const String& name, std::optional<uint32_t> text,
                             std::optional<uint32_t> selectedText, std::optional<uint32_t> highlightedFill,
                             std::optional<uint32_t> selectedFill)
    : CorvelProperListBox(frame, parent, name, text, selectedText, highlightedFill, selectedFill)
{
    AddColorProperty(kSelectedTextColor, &ListBoxItemColors::selectedText);
    AddColorProperty(kTextColor, &ListBoxItemColors::text);
    AddColorProperty(kSelectedFillColor, &ListBoxItemColors::selectedFill);
    AddColorProperty(kHighlightFillColor, &ListBoxItemColors::highlightedFill);
    SetFontProperty(static_cast<int>(DefaultFont::DEFAULTFONT_LARGER));
    SetDesignerMode(0);
}

// The handler keeps the bare name pointer, so a name must outlive the box, as the class's
// constants do. It changes one member in a copy of the whole set, which leaves the other five
// colours as they were.
void PelluxListBox::AddColorProperty(const char* name, std::optional<uint32_t> ListBoxItemColors::*member)
{
    AddUIntProperty(name, "Color", (GetItemColors().*member).value_or(GetColor()));
    GetPropertyChangedSignal(name).Connect(*this, [this, name, member] {
        ListBoxItemColors colors = GetItemColors();
        colors.*member = GetUIntProperty(name);
        SetItemColors(colors.text, colors.selectedText, colors.highlightedFill, colors.selectedFill, colors.fill,
                      colors.highlightedText);
        OnPaletteChanged();
        InvalidateWhole();
    });
}

void PelluxListBox::OnPaletteChanged()
{
    const ListBoxItemColors colors = GetItemColors();
    SetItemColors(colors.text, colors.selectedText, colors.highlightedFill, colors.selectedFill, colors.fill,
                  colors.highlightedText);
}

}  // namespace UI
