#pragma once

#include "QxBase/Util/String.h"

namespace UI {

// [any-thread] The order of names in the file explorer: both texts are cut into runs of number
// characters and runs of other bytes, compared run by run. A number run sorts before a text run;
// number runs compare by value, then the one with fewer leading zeros first ("9" < "09" < "10");
// text runs compare as signed bytes, a prefix first. Number characters are the bytes whose
// Latin-1 code point is a number: '0' to '9' and the superscripts and fractions B2, B3, B9, BC,
// BD, BE.
bool NaturalLess(const String& a, const String& b);

}  // namespace UI
