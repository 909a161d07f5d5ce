#pragma once

#include <string_view>

#include "QxBase/Util/String.h"

// The two conversions of the CJK text fallback: the fallback face is asked for glyphs of the
// composed form of the text, so decomposed input (a base letter and its combining marks) still
// finds them.
namespace Brisvel {

// [any-thread] The Unicode normalisation form C of UTF-16 text; text that cannot be normalised
// (a lone surrogate) comes back unchanged.
std::u16string NormalizeToNFC(std::u16string_view text);

// [any-thread] UTF-16 as UTF-8; a lone surrogate becomes U+FFFD. Never null: the empty text gives
// an empty String.
String WideToUtf8String(std::u16string_view text);

}  // namespace Brisvel
