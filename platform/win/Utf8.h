#pragma once

#include <string>
#include <string_view>

namespace Win {

// [any-thread] UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace Win
