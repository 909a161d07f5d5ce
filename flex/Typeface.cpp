#include "flex/Typeface.h"

#include <utility>

namespace Brisvel {

Typeface::Typeface() : families_{GenericFontFamily::SansSerif}
{
}

Typeface::Typeface(FamilyEntry family, float size) : families_{std::move(family)}, size_(size)
{
}

String Typeface::FamilyName(const FamilyEntry& family)
{
    if (const auto* generic = std::get_if<GenericFontFamily>(&family)) {
        switch (*generic) {
        case GenericFontFamily::Serif:
            return "Times New Roman";
        case GenericFontFamily::FixedPitch:
            return "Courier";
        default:
            return "Arial";
        }
    }
    if (const auto* named = std::get_if<FontFamilyName>(&family))
        return String(std::string(named->name));
    return String();
}

Typeface::Typeface(std::vector<FamilyEntry> families, float size) : families_(std::move(families)), size_(size)
{
}

}  // namespace Brisvel
