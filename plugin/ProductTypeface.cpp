/*
 * Pairs one fixed font file with the caller's size.
 */
#include "plugin/ProductTypeface.h"

Brisvel::Typeface MakeProductTypeface(float size)
{
    return Brisvel::Typeface(Brisvel::FontResourceFile{"UI/fonts/Roboto-Regular.ttf"}, size);
}
