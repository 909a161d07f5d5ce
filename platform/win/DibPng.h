#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Win {

// [any-thread] A packed device-independent bitmap (the clipboard's CF_DIB: a header of at least
// 40 bytes, then the rows, bottom row first unless the height is negative) as the bytes of a PNG
// file with its colours, top row first. Uncompressed 24- and 32-bit rows only (the fourth byte of
// a 32-bit pixel is no alpha there); none for anything else, a block shorter than its rows say, or
// a picture of more than 2^15 pixels a side.
std::optional<std::string> PngOfPackedDib(const std::vector<uint8_t>& dib);

}  // namespace Win
