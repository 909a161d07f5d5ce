#include "flex/Typeface.h"

#include <utility>

namespace Brisvel {

Typeface::Typeface() : families_{GenericFontFamily::SansSerif}
{
}

Typeface::Typeface(FamilyEntry family, float size) : families_{std::move(family)}, size_(size)
{
}

Typeface::Typeface(std::vector<FamilyEntry> families, float size) : families_(std::move(families)), size_(size)
{
}

}  // namespace Brisvel
