#pragma once

#include "QxBase/Util/String.h"

namespace Util {

// [any-thread] Form-field encoding: ASCII letters and digits stay, each blank byte (0x20, 0x09 to
// 0x0D) becomes blankReplacement (for example "+" or "%20"), every other byte "%XX" in upper-case
// hexadecimal. Always non-null.
String UrlEncode(const String& text, const String& blankReplacement);

// [any-thread] For a url containing "://", the text before its first ':'; otherwise empty.
String UrlScheme(const String& url);

// [any-thread] The text from after "://" (at the scheme's length + 3), or from the start when there
// is no "://", up to the next '/' or the end; empty when nothing is left.
String UrlHost(const String& url);

}  // namespace Util
