#include <gtest/gtest.h>

#include "platform/win/X11LegacyKeySyms.h"

namespace {

TEST(LegacyKeySyms, EachScriptsKeySymsTypeTheirCharacters)
{
    struct Case {
        unsigned long keySym;
        char16_t unit;
    };
    const Case cases[] = {
        // Latin-2, -3, -4: A ogonek (the first), C caron, G circumflex, kra.
        {0x01A1, u'\u0104'},
        {0x01C8, u'\u010C'},
        {0x02D8, u'\u011C'},
        {0x03A2, u'\u0138'},
        // Katakana, Arabic, Cyrillic, Greek.
        {0x04B1, u'\u30A2'},
        {0x05C7, u'\u0627'},
        {0x06D6, u'\u0436'},
        {0x06F6, u'\u0416'},
        {0x07E1, u'\u03B1'},
        // Publishing, Hebrew, Thai, the won sign (the last of the first range).
        {0x0AA9, u'\u2014'},
        {0x0CE0, u'\u05D0'},
        {0x0DA1, u'\u0E01'},
        {0x0EFF, u'\u20A9'},
        // Latin-9's OE (the second range's first) and the euro sign (its last).
        {0x13BC, u'\u0152'},
        {0x20AC, u'\u20AC'},
        // Outside the ranges, or a hole in them: no character.
        {0x01A0, 0},
        {0x0F00, 0},
        {0x13BB, 0},
        {0x20AD, 0},
        {0x04A0, 0},
        {0x0041, 0},
        {0x1000416, 0},
        {0x1006D6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keySym);
        EXPECT_EQ(Win::LegacyKeySymToUtf16(c.keySym), c.unit);
    }
}

}  // namespace
