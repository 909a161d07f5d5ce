#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Win {

// [any-thread] UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

// [any-thread] UTF-8 as UTF-16; each byte that starts no well-formed sequence (overlong, a
// surrogate, past U+10FFFF, cut short) becomes U+FFFD and clears `*valid` when it is given.
std::u16string Utf16FromUtf8(std::string_view text, bool* valid = nullptr);

// [any-thread] Appends a code point (a scalar value) as one or two UTF-16 units.
void AppendUtf16(std::u16string& out, uint32_t code);

}  // namespace Win
