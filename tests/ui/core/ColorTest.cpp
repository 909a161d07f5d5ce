/*
 * Checks the conversion of 32-bit colours to text and back, and their packing from separate
 * channels. The value holds alpha in its top byte, then red, green and blue. The text has the six
 * RGB digits first and the alpha digits last, and leaves alpha out when it is 0xFF.
 */
#include <optional>

#include <gtest/gtest.h>

#include "ui/core/Color.h"

namespace {

TEST(ColorTest, ReadsTheTextForms)
{
    struct Case {
        const char* text;
        std::optional<uint32_t> expected;
    };
    // Eight digits in a row fail: in "E0F0FF80" the 8 stands in the separator's place, which
    // leaves a single digit for alpha.
    const Case cases[] = {
        {"566068", 0xFF566068u},     {"#566068", 0xFF566068u},   {"  #ebebeb\t", 0xFFEBEBEBu},
        {"E0F0FF.00", 0x00E0F0FFu},  {"E0F0FFx80", 0x80E0F0FFu},  // the separator is not examined
        {"#E0F0FF.80", 0x80E0F0FFu}, {"E0F0FF80", std::nullopt}, {"##566068", std::nullopt},
        {"56606", std::nullopt},     {"56606G", std::nullopt},   {"E0F0FF.0G", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const checked_value<uint32_t> color = UI::ColorFromString(c.text);
        EXPECT_EQ(color.IsValid(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(color.value, *c.expected);
        }
    }
}

TEST(ColorTest, WritesTheTextForms)
{
    struct Case {
        uint32_t color;
        bool withHash;
        const char* expected;
    };
    const Case cases[] = {
        {0xFF000000u, false, "000000"},    {0xFF566068u, false, "566068"},    {0xFFEBEBEBu, true, "#EBEBEB"},
        {0x80E0F0FFu, true, "#E0F0FF.80"}, {0x00E0F0FFu, false, "E0F0FF.00"}, {0x0A0B0C0Du, false, "0B0C0D.0A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const String text = UI::ColorToString(c.color, c.withHash);
        EXPECT_EQ(text, String(c.expected));
        EXPECT_EQ(UI::ColorFromString(text).value, c.color) << "reads back";
    }
    // Alpha is passed last but lands in the top byte, and 0x1FF is cut to 0xFF.
    EXPECT_EQ(UI::ColorFromRGBA(0x1FF, 2, 3, 4), 0x04FF0203u) << "low bytes only";
}

}  // namespace
