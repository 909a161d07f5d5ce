#include "ui/proper/CorvelProperMenu.h"

#include <memory>

#include "ui/graphics/DIBits.h"
#include "ui/graphics/ImageCache.h"

namespace UI {

namespace {

// The cache's bitmap is shared with every other user of the file: the menu recolours a copy.
std::shared_ptr<DIBits> LoadArrow(const char* path)
{
    const std::shared_ptr<DIBits> cached = LoadImageBits(path, 0.0f);
    return cached ? cached->Clone() : nullptr;
}

}  // namespace

CorvelProperMenu::CorvelProperMenu(Frame* frame, Window* parent, const String& name) : Menu(frame, parent, name)
{
    // A missing file leaves its arrow empty, and the menu then draws neither.
    SetArrowBitmaps(LoadArrow(kSelectedArrowImage), LoadArrow(kUnselectedArrowImage));
    // The base's constructor ran its own palette reading, not this one.
    OnPaletteChanged();
}

CorvelProperMenu::~CorvelProperMenu() = default;

void CorvelProperMenu::OnPaletteChanged()
{
    const auto color = [this](const char* entry) { return GetPaletteColor(entry).value_or(0u); };
    Colors colors;
    colors.frame = color("MenuFrameColor");
    colors.highlight = color("MenuSelectedColor");
    colors.background = color("MenuUnselectedColor");
    colors.highlightedText = color("MenuTextSelectedColor");
    colors.text = color("MenuTextUnselectedColor");
    SetMenuColors(colors);
    // Colorize keeps each pixel's alpha, so the arrows can be recoloured again at every change.
    DIBits::Colorize(GetHighlightedArrow(), colors.highlightedText, false);
    DIBits::Colorize(GetArrow(), colors.text, false);
    SetColorProperty(color("TouchscreenPrimaryColor"));
}

}  // namespace UI
