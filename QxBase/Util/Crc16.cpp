#include "QxBase/Util/Crc16.h"

namespace Util {

namespace {

// The CRC is linear, so entry i is the XOR of the entries of i's single bits; bit 0's entry is
// 0xC0C1 and each higher bit's follows from the one below by a doubling and the fold 0x4003.
std::array<uint16_t, 256> BuildCrc16Table()
{
    uint16_t bitBase[8];
    bitBase[0] = 0xC0C1;
    for (int bit = 1; bit < 8; ++bit) {
        bitBase[bit] = static_cast<uint16_t>(static_cast<uint16_t>(bitBase[bit - 1] << 1) ^ 0x4003);
    }
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < table.size(); ++i) {
        uint16_t entry = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (i & (1u << bit))
                entry = static_cast<uint16_t>(entry ^ bitBase[bit]);
        }
        table[i] = entry;
    }
    return table;
}

}  // namespace

const std::array<uint16_t, 256>& Crc16Table()
{
    // A function-local static is built exactly once even when threads race to first use.
    static const std::array<uint16_t, 256> table = BuildCrc16Table();
    return table;
}

uint16_t Crc16(const uint8_t* bytes, uint32_t count)
{
    if (bytes == nullptr)
        return 0;
    const auto& table = Crc16Table();
    uint16_t crc = 0;
    for (uint32_t i = 0; i < count; ++i) {
        crc = static_cast<uint16_t>((crc >> 8) ^ table[(crc ^ bytes[i]) & 0xFF]);
    }
    return crc;
}

}  // namespace Util
