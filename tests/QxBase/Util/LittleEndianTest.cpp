#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QxBase/Util/LittleEndian.h"

namespace {

namespace LE = Util::LittleEndian;
using Bytes = std::vector<uint8_t>;

TEST(LittleEndianTest, WordsAreLaidOutLeastSignificantByteFirst)
{
    Bytes bytes;
    LE::Append<uint16_t>(bytes, 0x0102u);
    LE::Append<uint32_t>(bytes, 0xA1B2C3D4u);
    LE::Append<uint64_t>(bytes, 0x0011223344556677u);
    EXPECT_EQ(bytes, (Bytes{0x02, 0x01, 0xD4, 0xC3, 0xB2, 0xA1, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00}));

    EXPECT_EQ(LE::Read<uint16_t>(bytes.data()), 0x0102u);
    EXPECT_EQ(LE::Read<uint32_t>(bytes.data() + 2), 0xA1B2C3D4u);
    EXPECT_EQ(LE::Read<uint64_t>(bytes.data() + 6), 0x0011223344556677u);
}

TEST(LittleEndianTest, HighBitsSurviveTheRoundTrip)
{
    const uint32_t words[] = {0u, 1u, 0x80u, 0xFFu, 0x100u, 0x80000000u, 0xFFFFFFFFu};
    for (const uint32_t word : words) {
        SCOPED_TRACE(word);
        uint8_t bytes[4] = {};
        LE::Write(bytes, word);
        EXPECT_EQ(LE::Read<uint32_t>(bytes), word);
        const auto array = LE::Bytes(word);
        EXPECT_EQ(LE::Read<uint32_t>(array.data()), word);
    }
    EXPECT_EQ(LE::Read<uint64_t>(LE::Bytes(~uint64_t{0}).data()), ~uint64_t{0});
}

TEST(LittleEndianTest, AShortValueReadsAsTheBytesItHolds)
{
    struct Case {
        Bytes bytes;
        uint32_t expected;
    };
    const Case cases[] = {
        {{}, 0u},
        {{0x34}, 0x34u},
        {{0x34, 0x12}, 0x1234u},
        {{0x78, 0x56, 0x34, 0x12}, 0x12345678u},
        {{0x78, 0x56, 0x34, 0x12, 0xFF}, 0x12345678u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(LE::ReadPartial<uint32_t>(c.bytes), c.expected);
    }
}

}  // namespace
