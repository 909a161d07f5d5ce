#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <type_traits>

#include "QxBase/Language/Translator.h"

namespace {

static_assert(std::is_same_v<Language::UILanguage, uint32_t>);
static_assert(std::is_same_v<decltype(Language::LanguageFromCode(String())), Language::UILanguage>);

// The codes that reach the plug-in from the host's options and the stored settings: only an exact
// two-letter code counts, in any case of its letters.
TEST(UILanguageTest, OnlyAWholeKnownCodeNamesALanguage)
{
    struct Case {
        String code;
        Language::UILanguage expected;
    };
    const Case cases[] = {
        {"EN", 0}, {"En", 0},  {"eN", 0},  {"JA", 1},   {"KO", 6}, {"Es", 5}, {"en-US", 7},  {"eng", 7},
        {"e", 7},  {"en ", 7}, {" en", 7}, {"\ten", 7}, {"xx", 7}, {"", 7},   {String(), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.CString());
        EXPECT_EQ(Language::LanguageFromCode(c.code), c.expected);
    }
}

TEST(UILanguageTest, EveryNumberHasATwoLetterCode)
{
    const Language::UILanguage cases[] = {0, 6, 7, 8, std::numeric_limits<Language::UILanguage>::max()};
    const char* const expected[] = {"en", "ko", "en", "en", "en"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i]);
        const String code = Language::LanguageCode(cases[i]);
        EXPECT_FALSE(code.IsNull());
        EXPECT_EQ(code, expected[i]);
    }
}

}  // namespace
