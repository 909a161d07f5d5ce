#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"

namespace Util {

// Base64 of RFC 4648 ("A-Za-z0-9+/", '=' padding), without line breaks.

// [any-thread] Always a non-null String; empty for no bytes.
String Base64Encode(uint32_t count, const uint8_t* bytes);

// [any-thread] Lenient: characters outside the alphabet are skipped, a last group of two or three
// characters without '=' is dropped, and groups after a padded group are decoded as well. Replaces
// the content of output.
void Base64Decode(const String& text, std::vector<uint8_t>& output);

// [any-thread]
std::vector<uint8_t> Base64DecodeToBytes(const String& text);

}  // namespace Util
