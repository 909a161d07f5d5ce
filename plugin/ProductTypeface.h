#pragma once

#include "flex/Typeface.h"

// The product's face at the given size in points: the archive's "UI/fonts/Roboto-Regular.ttf",
// normal and upright. Loads nothing and cannot fail; the font is read when a view draws with it.
Brisvel::Typeface MakeProductTypeface(float size);
