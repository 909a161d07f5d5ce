#include "ui/palette/Palette.h"

namespace UI {

std::optional<uint32_t> Palette::GetColor(const String& name) const
{
    const auto found = colors_.find(name);
    if (found == colors_.end())
        return std::nullopt;
    return found->second;
}

void Palette::SetColor(const String& name, uint32_t color)
{
    colors_[name] = color;
}

}  // namespace UI
