#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace PluginTest {

// A state chunk as a writer other than ours makes it: the little-endian length word, then the
// best-compressed zlib stream of the text, without a closing NUL.
inline std::vector<uint8_t> ChunkOf(const std::string& text)
{
    const auto length = static_cast<uint32_t>(text.size());
    std::vector<uint8_t> chunk{static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                               static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<uint8_t> stream(size);
    EXPECT_EQ(compress2(stream.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9), Z_OK);
    chunk.insert(chunk.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
    return chunk;
}

// The text inside a chunk: the length word, then the zlib stream of that many bytes; empty when
// the chunk does not hold one.
inline std::string TextOfChunk(const std::vector<uint8_t>& chunk)
{
    if (chunk.size() < 4)
        return {};
    const uint32_t length = chunk[0] | (chunk[1] << 8) | (chunk[2] << 16) | (uint32_t{chunk[3]} << 24);
    std::string text(length, '\0');
    uLongf size = length;
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &size, chunk.data() + 4,
                   static_cast<uLong>(chunk.size() - 4)) != Z_OK)
        return {};
    text.resize(size);
    return text;
}

}  // namespace PluginTest
