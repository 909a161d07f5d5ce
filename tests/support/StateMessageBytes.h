#pragma once

#include <cstdint>
#include <vector>

namespace TestSupport {

// A state message as a host hands it over: identifier, slot and byte count as little-endian
// words, then the bytes. The count is written as given, so a test can make it lie.
inline std::vector<uint8_t> StateMessageBytes(uint32_t identifier, uint32_t slot, uint32_t count,
                                              const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : {identifier, slot, count})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

}  // namespace TestSupport
