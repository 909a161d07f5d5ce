#pragma once

#include <array>
#include <cstdint>

namespace Util {

// [any-thread] The CRC-16/ARC table (reflected polynomial 0xA001): entry i is the CRC of the single
// byte i. Built on first use, then read-only for the life of the process.
const std::array<uint16_t, 256>& Crc16Table();

// [any-thread] CRC-16/ARC: initial value 0, no final XOR; 0 for a null pointer.
uint16_t Crc16(const uint8_t* bytes, uint32_t count);

}  // namespace Util
