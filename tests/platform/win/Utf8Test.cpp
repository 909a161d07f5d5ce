/*
 * Decodes byte strings to UTF-16 over a table of well-formed and malformed input, and encodes the
 * well-formed ones back to the same bytes.
 */
#include "platform/win/Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Test, Utf8DecodesToUtf16AndEachMalformedByteBecomesOneReplacement)
{
    struct Case {
        std::string bytes;
        std::u16string wide;
        bool valid;
    };
    const Case cases[] = {
        {"", u"", true},
        {"a/\xC3\xBC\xE2\x82\xAC", u"a/\u00FC\u20AC", true},
        {"\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"\xC3", u"\uFFFD", false},                                // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD", false},                      // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},            // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // past U+10FFFF
        {"x\xFFy", u"x\uFFFDy", false},
    };
    for (const Case& c : cases) {
        // Starts as true, so the malformed rows show that the decoder clears it.
        bool valid = true;
        EXPECT_EQ(Win::Utf16FromUtf8(c.bytes, &valid), c.wide) << c.bytes;
        EXPECT_EQ(valid, c.valid) << c.bytes;
        // Malformed input cannot make the round trip: a replaced byte would come back as the three
        // bytes of U+FFFD.
        if (c.valid) {
            EXPECT_EQ(Win::Utf8FromUtf16(c.wide), c.bytes);
        }
    }
}

}  // namespace
