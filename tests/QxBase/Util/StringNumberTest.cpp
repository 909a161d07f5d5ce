/*
 * Pins down how String turns numbers into text and reads them back, mostly through tables of input
 * and expected result. Formatting comes first, as placeholder filling and as direct conversion,
 * then parsing to integers and floats, and last the digit helpers. Both directions depend on one
 * static decimal separator, which tests change only through a scoped guard. Parsers report failure
 * as an empty optional, so a table can tell "no value" from a real 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "QxBase/Util/String.h"

namespace {

std::string Show(const String& s)
{
    // Keeps a null string apart from an empty one in comparisons and failure messages; by their
    // bytes alone the two could look alike.
    return s.IsNull() ? "<null>" : s.Bytes();
}

// Sets the user's decimal separator for one test and puts the loaded one back.
class ScopedUserSeparator {
public:
    // The initializer saves the old separator before the body overwrites it. Guards may nest,
    // since each one gives back what it found.
    explicit ScopedUserSeparator(char separator) : saved_(String::UserDecimalSeparator)
    {
        String::UserDecimalSeparator = separator;
    }
    // Runs also when a test leaves early. A comma left behind would break every later case that
    // expects text such as "1.500000".
    ~ScopedUserSeparator() { String::UserDecimalSeparator = saved_; }
    // A copy would write the saved separator a second time, possibly after another guard had set
    // its own.
    ScopedUserSeparator(const ScopedUserSeparator&) = delete;
    ScopedUserSeparator& operator=(const ScopedUserSeparator&) = delete;

private:
    char saved_;
};

// Every integer type a caller may hand to Arg, alone and with a base or width, must pick exactly one
// overload; an ambiguity here is a compile error at every call site.
template <typename T>
constexpr bool kArgAccepts = requires(const String& s, T value)
{
    s.Arg(value);
    // The second argument is tried as unsigned and as int, because an overload set may resolve for
    // one and be ambiguous for the other.
    s.Arg(value, 16u);
    s.Arg(value, 16);
};
static_assert(kArgAccepts<int>);
static_assert(kArgAccepts<unsigned>);
static_assert(kArgAccepts<long>);
static_assert(kArgAccepts<unsigned long>);
static_assert(kArgAccepts<long long>);
static_assert(kArgAccepts<unsigned long long>);
static_assert(kArgAccepts<std::size_t>);
static_assert(kArgAccepts<int16_t>);
static_assert(kArgAccepts<uint16_t>);
// int64_t is the same type as either long or long long, depending on the platform, so the list
// names all three to cover the one that remains distinct.
static_assert(kArgAccepts<int64_t>);
static_assert(kArgAccepts<uint64_t>);
static_assert(kArgAccepts<float>);
static_assert(kArgAccepts<double>);
static_assert(requires(const String& s) {
    s.Arg('c');
    s.Arg(1.5, 2, 'f');
    s.Arg(5, 16, 4);
    String::Number(-0.004, 2, 'f');
    String::Number(5, 16, 4);
    String::Number(1.5);
    String::Number(std::size_t{1});
    String::Number(1LL);
});
// Comparisons with a literal on either side must not be ambiguous under rewritten candidates.
static_assert(requires(const String& s) {
    s == "x";
    "x" == s;
    s != "x";
    "x" != s;
    s == s;
});

}  // namespace

TEST(StringNumberTest, ArgReplacesLowestPlaceholder)
{
    struct Case {
        // Held as String rather than const char* so that a row can hold a null template or
        // argument.
        String templ;
        String argument;
        const char* expected;
    };
    // Only one placeholder is filled per call: the lowest digit from 1 to 9, and its first
    // occurrence. In "%3 %2 %9" that is %2, and "%1 and %1" keeps its second one. A single digit
    // counts, so "%10" is %1 followed by "0", and %0 is plain text. Without a placeholder the
    // argument is appended, as in "abcd"; a null template stays null if the argument is empty.
    const Case cases[] = {
        {"%1", String(), ""},         {String(), "", "<null>"}, {String(), "x", "x"},
        {"abc", "d", "abcd"},         {"%", "x", "%x"},         {"%10", "x", "x0"},
        {"%%1", "x", "%x"},           {"100%", "x", "100%x"},   {"%1 and %1", "x", "x and %1"},
        {"%3 %2 %9", "x", "%3 x %9"}, {"a%0b%1", "x", "axb%1"}, {"%1", "", ""},
        {"<%1>", "x", "<x>"},         {"%a %1", "x", "%a x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.templ));
        EXPECT_EQ(Show(c.templ.Arg(c.argument)), c.expected);
    }
}

TEST(StringNumberTest, ArgChainsAndLeavesTemplateAlone)
{
    const String templ("%2 of %1");
    // The order of the calls follows the numbers, not the positions: "a" fills %1 and gives "%2 of
    // a", then "b" fills %2.
    EXPECT_EQ(Show(templ.Arg("a").Arg("b")), "b of a");
    EXPECT_EQ(Show(templ), "%2 of %1");
    EXPECT_EQ(Show(String("%1").Arg(static_cast<const char*>(nullptr))), "");
    // The first call uses up the placeholder and gives "x1", so the second one appends its 2.
    EXPECT_EQ(Show(String("x%1").Arg(1).Arg(2)), "x12");
}

TEST(StringNumberTest, ArgOverloadsFormatByType)
{
    const String t("%1");
    struct Case {
        String actual;
        const char* expected;
    };
    // What a lone second number means depends on the type. For int64_t and int16_t it is the
    // width, so -3 with 4 gives "-0003"; for int and the unsigned types it is the base, so 255
    // with 16 gives "FF". Width counts digits without the sign. Hexadecimal shows a negative int
    // as its 32-bit pattern, while base 2 writes a sign and the magnitude. An unusable base such
    // as 37 falls back to decimal. 1.25 lies exactly between two results and rounds to the even
    // digit, "1.2".
    const Case cases[] = {
        {t.Arg(-5), "-5"},
        {t.Arg(-1, 16), "FFFFFFFF"},
        {t.Arg(-5, 2), "-101"},
        {t.Arg(255, 16, 4), "00FF"},
        {t.Arg(7, 37), "7"},
        {t.Arg(4294967295u), "4294967295"},
        {t.Arg(35u, 36), "Z"},
        {t.Arg(int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
        {t.Arg(int64_t{-3}, 4), "-0003"},
        {t.Arg(uint64_t{255}, 16), "FF"},
        {t.Arg(uint64_t{255}, 8), "255"},
        {t.Arg(std::size_t{18446744073709551615u}), "18446744073709551615"},
        {t.Arg(int16_t{-32768}), "-32768"},
        {t.Arg(int16_t{7}, 3), "007"},
        {t.Arg(uint16_t{65535}, 16), "FFFF"},
        {t.Arg(uint16_t{5}, 2, 4), "0101"},
        {t.Arg('q'), "q"},
        {t.Arg(-1LL, 16), "FFFFFFFF"},
        {t.Arg(-1LL), "-1"},
        {t.Arg(-1LL, 2), "-1"},                   // the long forms know only hexadecimal and decimal
        {t.Arg(0x123456789LL, 16), "123456789"},  // beyond 32 bits no digit is dropped
        {t.Arg(4294967295ULL, 16), "FFFFFFFF"},
        {t.Arg(0x1FFFFFFFFULL, 16), "1FFFFFFFF"},
        {t.Arg(12ULL, 16, 4), "000C"},
        {t.Arg(1.5), "1.500000"},
        {t.Arg(1.25, 1), "1.2"},
        {t.Arg(0.5f, 2), "0.50"},
        {t.Arg(1500.0, -1, 'e'), "1.500000e+03"},
        {t.Arg(-0.004, 2), "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Show(c.actual), c.expected);
    }
}

TEST(StringNumberTest, IntegerNumbers)
{
    struct Case {
        String actual;
        const char* expected;
    };
    // Unlike Arg, Number writes a negative int in base 16 with a sign, "-80000000", but an int64_t
    // as its full 64-bit pattern, so -255 ends in FF01. The width is a minimum of digits: the
    // lowest int already has ten, so width 10 changes nothing and 11 adds one zero. Its value is
    // spelled -2147483647 - 1 because the literal 2147483648 does not fit an int and would pick
    // another overload.
    const Case cases[] = {
        {String::Number(0u), "0"},
        {String::Number(5u, 10, 3), "005"},
        {String::Number(-5, 10, 3), "-005"},
        {String::Number(255u, 16), "FF"},
        {String::Number(255, 16, 4), "00FF"},
        {String::Number(7u, 37), "7"},
        {String::Number(7u, 1), "7"},
        {String::Number(5u, 2), "101"},
        {String::Number(123u, 10, 2), "123"},
        {String::Number(-2147483647 - 1), "-2147483648"},
        {String::Number(-2147483647 - 1, 10, 10), "-2147483648"},
        {String::Number(-2147483647 - 1, 10, 11), "-02147483648"},
        {String::Number(-2147483647 - 1, 16), "-80000000"},
        {String::Number(4294967295u, 36), "1Z141Z3"},
        {String::Number(uint64_t{255}, 8), "255"},
        {String::Number(uint64_t{255}, 16, 4), "00FF"},
        {String::Number(uint64_t{18446744073709551615u}), "18446744073709551615"},
        {String::Number(int64_t{-255}, 16), "FFFFFFFFFFFFFF01"},
        {String::Number(int64_t{-255}, 10, 5), "-00255"},
        {String::Number(int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
        {String::Number(int64_t{42}, 3), "42"},
        {String::Number(-7LL), "-7"},
        {String::Number(7ULL, 16, 2), "07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Show(c.actual), c.expected);
    }
}

TEST(StringNumberTest, DoubleNumbers)
{
    struct Case {
        String actual;
        const char* expected;
    };
    // With a precision, a value that rounds to zero loses its sign: -0.004 at two digits is
    // "0.00", while -0.006 still rounds to "-0.01". In the g forms the precision counts
    // significant digits, so 1234.5 at 3 is "1.23e+03". Unknown letters such as 'x' and 'q' print
    // like f.
    const Case cases[] = {
        {String::Number(1.5), "1.500000"},
        {String::Number(-0.004, 2, 'f'), "0.00"},
        {String::Number(-0.006, 2, 'f'), "-0.01"},
        {String::Number(-0.0, 1), "0.0"},
        {String::Number(-0.0), "-0.000000"},  // no precision: printed as the runtime does
        {String::Number(-0.4, 0, 'F'), "0"},
        {String::Number(-0.004, 2, 'e'), "-4.00e-03"},  // only the f forms snap to zero
        {String::Number(1234.5, 3, 'g'), "1.23e+03"},
        {String::Number(1234.5, 2, 'E'), "1.23E+03"},
        {String::Number(0.5, 3, 'G'), "0.5"},
        {String::Number(2.0, 1, 'x'), "2.0"},
        {String::Number(2.0, std::nullopt, 'q'), "2.000000"},
        {String::Number(1.0f, 2u), "1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Show(c.actual), c.expected);
    }

    // The format caps the precision at 99 digits.
    EXPECT_EQ(String::Number(1.0, 150u).Length(), 101u);
}

TEST(StringNumberTest, NumbersShowUserSeparator)
{
    const ScopedUserSeparator comma(',');
    EXPECT_EQ(Show(String::Number(1.5)), "1,500000");
    EXPECT_EQ(Show(String::Number(-0.006, 2, 'f')), "-0,01");
    EXPECT_EQ(Show(String::Number(1234.5, 2, 'e')), "1,23e+03");
    // Arg goes by the same separator as Number, so filled-in templates match directly converted
    // numbers.
    EXPECT_EQ(Show(String("v=%1").Arg(0.25, 2)), "v=0,25");
    EXPECT_EQ(Show(String::Number(12345u)), "12345");  // integers carry no separator
}

TEST(StringNumberTest, ToIntAndToInt64)
{
    struct Case {
        const char* text;
        std::optional<int32_t> asInt;
        std::optional<int64_t> asInt64;
    };
    // Blank or empty text reads as 0, but a lone sign has no value. The large rows sit on the
    // edges where a narrower or wrapping sum would go wrong: 4294967296 cut to 32 bits, or
    // 18446744073709551616 cut to 64, would be 0. Some literals are split in two because a \x
    // escape takes in every hex digit that follows, so an unsplit "5" would become part of the
    // escape.
    const Case cases[] = {
        {"", 0, 0},
        {"   ", 0, 0},
        {"42", 42, 42},
        {" +7 ", 7, 7},
        {"-7", -7, -7},
        {"\t-0012\n", -12, -12},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", std::nullopt, 2147483648},
        {"-2147483648", -2147483647 - 1, -2147483648LL},
        {"-2147483649", std::nullopt, -2147483649LL},
        {"4294967296", std::nullopt, 4294967296LL},
        {"9223372036854775807", std::nullopt, 9223372036854775807LL},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"-9223372036854775808", std::nullopt, -9223372036854775807LL - 1},
        {"18446744073709551615", std::nullopt, std::nullopt},
        {"18446744073709551616", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
        {"7a", std::nullopt, std::nullopt},
        {"1,5", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {"--1", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"\xEF\xBC\x8D\xEF\xBC\x91\xEF\xBC\x92", -12, -12},  // full-width minus and digits
        {"\xE2\x88\x92"
         "5",
         -5, -5},  // minus sign U+2212
        {"\xC3\xA9", std::nullopt, std::nullopt},
        {"\xFF", std::nullopt, std::nullopt},  // not UTF-8: no value, never 0
        {"5\xC3", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(String(c.text).ToInt(), c.asInt);
        EXPECT_EQ(String(c.text).ToInt64(), c.asInt64);
    }
    EXPECT_EQ(String().ToInt(), 0);
    EXPECT_EQ(String().ToInt64(), 0);
}

TEST(StringNumberTest, ToUInt)
{
    struct Case {
        const char* text;
        unsigned base;
        std::optional<uint32_t> expected;
    };
    // Stricter than ToInt: empty or blank text has no value, and "-1" is refused rather than
    // wrapped. A base outside 2 to 36 gives no value either, where Number falls back to decimal.
    // "100000000" in base 16 is one above the largest uint32_t, and "zz" in base 36 is 35 * 36 +
    // 35 = 1295.
    const Case cases[] = {
        {"ff", 16, 255},
        {"FF", 16, 255},
        {"fg", 16, std::nullopt},
        {"0", 10, 0},
        {" +12 ", 10, 12},
        {"-1", 10, std::nullopt},
        {"4294967295", 10, 4294967295u},
        {"4294967296", 10, std::nullopt},
        {"FFFFFFFF", 16, 4294967295u},
        {"100000000", 16, std::nullopt},
        {"101", 2, 5},
        {"102", 2, std::nullopt},
        {"zz", 36, 1295},
        {"Zz", 36, 1295},
        {"", 10, std::nullopt},
        {"   ", 10, std::nullopt},
        {"12", 1, std::nullopt},
        {"12", 37, std::nullopt},
        {"12", 0, std::nullopt},
        {"1.0", 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " base " + std::to_string(c.base));
        EXPECT_EQ(String(c.text).ToUInt(c.base), c.expected);
    }
    EXPECT_EQ(String().ToUInt(), std::nullopt);
}

TEST(StringNumberTest, ToFloat)
{
    struct Case {
        const char* text;
        std::optional<float> expected;
    };
    // Blanks alone read as 0 but empty text has no value, so the two rows must stay apart. A comma
    // is taken as the decimal point even when the user's separator is not set to one.
    const Case cases[] = {
        {"1.5", 1.5f},
        {"1,5", 1.5f},
        {" -2.25 ", -2.25f},
        {"1e3", 1000.0f},
        {"+.5", 0.5f},
        {"   ", 0.0f},
        {"", std::nullopt},
        {"1.5x", std::nullopt},
        {"1.5.5", std::nullopt},
        {"\xEF\xBC\x91\xEF\xBC\x8E\xEF\xBC\x95", 1.5f},  // full-width "1.5"
        {"1\xE3\x80\x82"
         "5",
         1.5f},  // ideographic full stop
        {"\xE2\x88\x92"
         "0.5",
         -0.5f},
        {"1e-50", 0.0f},  // underflow is a tiny value, not an error
        {"3.4e38", 3.4e38f},
        // strtod would read these, but none is a finite number a user means.
        {"nan", std::nullopt},
        {"NAN", std::nullopt},
        {"nan(1)", std::nullopt},
        {"inf", std::nullopt},
        {"-Infinity", std::nullopt},
        {"1e400", std::nullopt},
        {"1e39", std::nullopt},  // finite as double, infinite as float
        {"-1e39", std::nullopt},
        {"0x1p3", std::nullopt},
        {"0X10", std::nullopt},
        {"\xFF", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(String(c.text).ToFloat(), c.expected);
    }
    EXPECT_EQ(String().ToFloat(), std::nullopt);
}

TEST(StringNumberTest, ParsersAcceptUserSeparator)
{
    const ScopedUserSeparator comma(',');
    EXPECT_EQ(String("1,5").ToFloat(), 1.5f);
    EXPECT_EQ(String("1.5").ToFloat(), 1.5f);
    // The comma becomes a decimal point, and an integer may not have one.
    EXPECT_EQ(String("1,5").ToInt(), std::nullopt);
    EXPECT_EQ(Show(String(" 1,5 ").NormalizedNumberText()), "1.5");

    // A separator other than '.' and ',' is read as the decimal point too.
    const ScopedUserSeparator apostrophe('\'');
    // This guard is nested in the first, so it ends first and gives back the comma before the
    // other restores the loaded separator.
    EXPECT_EQ(String("2'5").ToFloat(), 2.5f);
    EXPECT_EQ(String("2,5").ToFloat(), 2.5f);
    // Numbers this side writes come back as the same value.
    EXPECT_EQ(String::Number(0.75, 2, 'f').ToFloat(), 0.75f);
}

TEST(StringNumberTest, NormalizedNumberText)
{
    struct Case {
        String text;
        const char* expected;
    };
    // Trims blanks at the ends and maps full-width digits, signs and points to ASCII. Bytes that
    // are not valid UTF-8, even a sequence cut short such as the last row, pass through unchanged,
    // and null stays null.
    const Case cases[] = {
        {String(), "<null>"},
        {"", ""},
        {"  12,5\t", "12.5"},
        {"\xEF\xBC\x90\xEF\xBC\x99", "09"},
        {"\xEF\xBC\x8D"
         "1",
         "-1"},
        {"1\xEF\xBC\x8E"
         "2",
         "1.2"},
        {"\xE2\x82\xAC"
         "1",
         "\xE2\x82\xAC"
         "1"},  // other characters are left as they are
        {"\xFF"
         "1",
         "\xFF"
         "1"},
        {"\xEF\xBC", "\xEF\xBC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.text));
        EXPECT_EQ(Show(c.text.NormalizedNumberText()), c.expected);
    }
}

TEST(StringNumberTest, DigitsOfBase)
{
    struct Case {
        char c;
        unsigned base;
        bool expected;
    };
    // The characters '/', ':', '@' and '[' are the direct neighbours of the digit and upper-case
    // letter ranges, so an off-by-one bound shows up here. Letters count from 10: base 11 takes
    // 'a' but not 'b'. Bases 0 and 40 accept nothing.
    const Case cases[] = {
        {'0', 2, true},   {'1', 2, true},   {'2', 2, false},  {'9', 10, true},  {'a', 10, false},
        {'a', 16, true},  {'F', 16, true},  {'g', 16, false}, {'G', 16, false}, {'z', 36, true},
        {'Z', 36, true},  {'9', 11, true},  {'a', 11, true},  {'b', 11, false}, {'/', 10, false},
        {':', 10, false}, {'@', 36, false}, {'[', 36, false}, {'%', 40, false}, {'0', 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.c) + " base " + std::to_string(c.base));
        EXPECT_EQ(String::IsDigitOfBase(c.c, c.base), c.expected);
    }
}

TEST(StringNumberTest, ParseDigitsAdvancesAndStops)
{
    struct Case {
        const char* text;
        uint32_t count;
        unsigned base;
        std::optional<uint32_t> expected;
        uint32_t consumed;  // checked when a value is given
    };
    // A start without digits gives 0 with nothing consumed, so only the position tells it from a
    // real zero. "123x" stops at the x with one of its four characters left. Overflow gives no
    // value, whether the last digit is one too high or there is one digit too many.
    const Case cases[] = {
        {"123x", 4, 10, 123u, 3},
        {"123", 2, 10, 12u, 2},  // the count limits the read
        {"ffz", 3, 16, 255u, 2},
        {"x", 1, 10, 0u, 0},
        {"4294967295", 10, 10, 4294967295u, 10},
        {"4294967296", 10, 10, std::nullopt, 0},
        {"42949672950", 11, 10, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The call moves the pointer and lowers the count, so each case works on its own copies.
        const char* position = c.text;
        uint32_t remaining = c.count;
        EXPECT_EQ(String::ParseDigits(position, remaining, c.base), c.expected);
        if (c.expected) {
            // Compares addresses, not text: the pointer must have moved by exactly as many
            // characters as the count went down.
            EXPECT_EQ(position, c.text + c.consumed);
            EXPECT_EQ(remaining, c.count - c.consumed);
        }
    }
}
