/*
 * Checks String's contract case by case: the difference between null and empty, lengths and
 * indexes counted in bytes, NUL bytes inside the text, ASCII-only case folding, and conversion to
 * and from UTF-16. Most tests walk a table of inputs and expected results, with SCOPED_TRACE
 * naming the failing row. Results pass through Show, because String's own equality cannot tell
 * null from empty. WithEmbeddedNul supplies texts holding NUL bytes, which separate the operations
 * that use the full length from those that stop at the first NUL. The tests share no state.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "QxBase/Util/String.h"

namespace {

// Null and empty compare equal, so the tests look at the flag through this form: "<null>" or the
// bytes as they are (embedded NULs included).
std::string Show(const String& s)
{
    // Bytes() goes into a std::string with its full length, so a comparison also catches trailing
    // NULs. An expected value given as a plain literal ends at its first NUL, so rows that expect
    // NULs build a std::string with an explicit length.
    return s.IsNull() ? "<null>" : s.Bytes();
}

std::vector<std::string> ShowAll(const std::vector<String>& items)
{
    std::vector<std::string> shown;
    for (const String& item : items)
        shown.push_back(Show(item));
    return shown;
}

// A text that ends in NUL bytes: 'a' and the first byte of a two-byte character, cut.
String WithEmbeddedNul(const char* text, uint32_t length)
{
    // The character constructors stop at the first NUL, so Resize has to bring the NULs in. It
    // does so in two ways: shortening "a\xC3\xA9" to 2 blanks the cut lead byte, and growing "ab"
    // to 4 appends two NULs.
    String s(text);
    s.Resize(length);
    return s;
}

}  // namespace

TEST(StringTest, ConstructionKeepsNullApartFromEmpty)
{
    EXPECT_EQ(Show(String()), "<null>");
    EXPECT_EQ(Show(String(nullptr)), "<null>");
    EXPECT_EQ(Show(String("")), "");
    EXPECT_EQ(Show(String("abc")), "abc");
    // A null pointer wins over the length given with it. For a real pointer the length is an upper
    // limit: "ab\0cd" with 5 still ends at the NUL and gives "ab", and a length of 0 gives empty,
    // not null.
    EXPECT_EQ(Show(String(nullptr, 3)), "<null>");
    EXPECT_EQ(Show(String("abcdef", 3)), "abc");
    EXPECT_EQ(Show(String("ab\0cd", 5)), "ab");
    EXPECT_EQ(Show(String("abc", 0)), "");
    EXPECT_EQ(Show(String(std::string())), "");

    String assigned("x");
    // Assigning a null pointer drops the old text and sets the null flag; the next assignment of a
    // text has to clear that flag again.
    assigned = static_cast<const char*>(nullptr);
    EXPECT_EQ(Show(assigned), "<null>");
    assigned = "y";
    EXPECT_EQ(Show(assigned), "y");
}

TEST(StringTest, MoveLeavesSourceFlagWithEmptyText)
{
    String source("text");
    String target(std::move(source));
    EXPECT_EQ(Show(target), "text");
    // The source loses its text but stays non-null. A null source, as in the next block, hands its
    // null flag to the target, and the target's old text is gone.
    EXPECT_EQ(Show(source), "");  // NOLINT(bugprone-use-after-move): the moved-from state is part of the contract

    String nullSource;
    String assigned("old");
    assigned = std::move(nullSource);
    EXPECT_EQ(Show(assigned), "<null>");

    String self("same");
    String& alias = self;
    // Self-assignment has to keep the text; a move that cleared the target before taking the
    // source's content would lose it here. The reference hides the self-move from compiler
    // warnings.
    self = std::move(alias);
    EXPECT_EQ(Show(self), "same");
}

TEST(StringTest, AccessorsOfNullAndEmpty)
{
    const String null;
    EXPECT_TRUE(null.IsEmpty());
    EXPECT_EQ(null.Length(), 0u);
    // CString gives a readable empty string even for a null String, while Data gives a null
    // pointer for null and for empty alike. Code that uses Data must therefore check the length or
    // the pointer first.
    ASSERT_NE(null.CString(), nullptr);
    EXPECT_STREQ(null.CString(), "");
    EXPECT_EQ(null.Data(), nullptr);
    EXPECT_EQ(String("").Data(), nullptr);

    const String text("ab");
    EXPECT_EQ(text.CharAt(1), 'b');
    // Index 2 equals the length and 4000000000 lies far beyond it; both read as NUL instead of
    // touching memory outside the text. A NUL from CharAt can thus mean either a stored NUL byte
    // or an index past the end.
    EXPECT_EQ(text.CharAt(2), '\0');
    EXPECT_EQ(text.CharAt(4000000000u), '\0');
}

TEST(StringTest, LengthsAreBytes)
{
    const String text("\xC3\xA9t\xC3\xA9");  // two two-byte characters and one ASCII letter
    EXPECT_EQ(text.Length(), 5u);
    // The bytes are C3 A9 74 C3 A9, so 't' sits at index 2 although it is the second character.
    // Left(2) likewise takes two bytes, which here make up one whole character.
    EXPECT_EQ(text.IndexOf('t'), 2u);
    EXPECT_EQ(Show(text.Left(2)), "\xC3\xA9");
}

TEST(StringTest, EqualityIgnoresNullFlagAndStopsAtNul)
{
    EXPECT_TRUE(String() == String(""));
    EXPECT_TRUE(String("") == String());
    EXPECT_TRUE(String() == "");
    EXPECT_TRUE("" == String());
    // A null pointer equals no String, not even a null one, although a null String equals "". The
    // cast selects the comparison with a character pointer.
    EXPECT_FALSE(String() == static_cast<const char*>(nullptr));
    EXPECT_FALSE(String("a") == static_cast<const char*>(nullptr));
    EXPECT_TRUE(String("abc") != "abd");
    EXPECT_TRUE("abd" != String("abc"));

    // Resize to 2 leaves the lead byte C3 without its continuation and blanks it. The length stays
    // 2, yet equality sees just the part before the NUL, so two Strings of different length can
    // compare equal.
    const String cut = WithEmbeddedNul("a\xC3\xA9", 2);  // "a" then a NUL
    EXPECT_EQ(cut.Length(), 2u);
    EXPECT_TRUE(cut == String("a"));
    EXPECT_TRUE(cut == "a");
}

TEST(StringTest, OrderingComparesUnsignedBytes)
{
    struct Case {
        String a;
        String b;
        bool less;
        bool lessOrEqual;
    };
    // Null and empty rank as equal: neither is less than the other, and <= holds between them.
    const Case cases[] = {
        {"a", "b", true, true},      {"b", "a", false, false},
        {"a", "a", false, true},     {"ab", "abc", true, true},      // a proper prefix is smaller
        {"abc", "ab", false, false}, {"z", "\xC3\xA9", true, true},  // bytes above 0x7F sort after ASCII
        {String(), "", false, true}, {"", "a", true, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].a < cases[i].b, cases[i].less);
        EXPECT_EQ(cases[i].a <= cases[i].b, cases[i].lessOrEqual);
    }

    // operator< sees every byte, <= only the NUL-terminated view.
    const String cut = WithEmbeddedNul("a\xC3\xA9", 2);
    // With cut holding 'a' and a NUL, "a" is a proper prefix of it by full length and so less. Up
    // to the NUL both read "a", so cut <= "a" holds too. The two operators are therefore not each
    // other's negation for texts with embedded NULs.
    EXPECT_TRUE(String("a") < cut);
    EXPECT_TRUE(cut <= String("a"));

    // std::map orders its keys by operator<. The byte C3 is 195 unsigned and sorts after 'b' (98);
    // read as a signed char it would be -61 and come first.
    std::map<String, int> sorted{{"b", 2}, {"a", 1}, {"\xC3\xA9", 3}};
    std::vector<std::string> keys;
    for (const auto& [key, value] : sorted)
        keys.push_back(Show(key));
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "\xC3\xA9"}));
}

TEST(StringTest, ConcatenationNullRules)
{
    struct Case {
        String a;
        String b;
        const char* expected;
    };
    // When the right side adds no bytes, the left side comes back with its own flag: null + ""
    // stays null, while "" + null stays empty. As soon as there are bytes to add, the result is
    // not null.
    const Case cases[] = {
        {String(), String(), "<null>"}, {String(), "", "<null>"}, {"", String(), ""},
        {String(), "x", "x"},           {"a", "b", "ab"},         {"a", String(), "a"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Show(cases[i].a + cases[i].b), cases[i].expected);
        // Operator += changes its left side, so it works on a copy; it has to follow the same null
        // rules as operator+.
        String inPlace = cases[i].a;
        inPlace += cases[i].b;
        EXPECT_EQ(Show(inPlace), cases[i].expected);
    }
    // The null pointer on the left counts as a null String, so the null flag carries through here
    // as well.
    EXPECT_EQ(Show(static_cast<const char*>(nullptr) + String("")), "<null>");
    EXPECT_EQ(Show("x" + String("y")), "xy");
}

TEST(StringTest, SlicingClipsAndReportsNull)
{
    const String abc("abc");
    struct Case {
        String actual;
        const char* expected;
    };
    // Left and Right clip their count to the length and never give null in these rows, not even
    // for a null source. Mid gives null once the start reaches the length (3 for "abc"), but empty
    // for a count of 0 at a valid start. Section takes what lies between the first two bars:
    // "x||y" gives empty, while a text with fewer than two bars gives null.
    const Case cases[] = {
        {abc.Left(2), "ab"},
        {abc.Left(10), "abc"},
        {abc.Left(0), ""},
        {String().Left(2), ""},
        {abc.Right(2), "bc"},
        {abc.Right(10), "abc"},
        {String().Right(2), ""},
        {abc.Mid(1), "bc"},
        {abc.Mid(1, 1), "b"},
        {abc.Mid(1, 0), ""},
        {abc.Mid(2), "c"},
        {abc.Mid(1, 4000000000u), "bc"},
        {abc.Mid(3), "<null>"},
        {abc.Mid(4000000000u), "<null>"},
        {String("x|mid|y|z").Section(), "mid"},
        {String("x||y").Section(), ""},
        {String("x|y").Section(), "<null>"},
        {String("xy").Section(), "<null>"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Show(cases[i].actual), cases[i].expected);
    }
}

TEST(StringTest, ResizeBlanksIncompleteUtf8Tail)
{
    struct Case {
        const char* text;
        uint32_t length;
        // A std::string, since several expected results contain NUL bytes that a character pointer
        // could not carry past the first one.
        std::string expected;
    };
    // Blanking replaces the bytes of the cut character with NULs but keeps the requested length:
    // E2 82 from a three-byte character becomes two NULs at length 2. Bytes with no lead byte
    // before them are not treated as a cut character. The literal before "b" is split because 'b'
    // is a hex digit and would otherwise join the escape \xA9.
    const Case cases[] = {
        {"a\xC3\xA9", 2, std::string("a\0", 2)},  // cut inside a two-byte character
        {"a\xC3\xA9"
         "b",
         3, "a\xC3\xA9"},  // cut after a complete character
        {"\xE2\x82\xAC"
         "x",
         2, std::string(2, '\0')},            // first two of three bytes
        {"\x80\x81\xBF", 2, "\x80\x81"},      // continuation bytes only: left alone
        {"ab", 4, std::string("ab\0\0", 4)},  // growing appends NUL bytes
        {"abc", 0, ""},
        {"\xF0\x9F\x98\x80", 3, std::string(3, '\0')},  // four-byte character cut
        {"\xF0\x9F\x98\x80", 4, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        String s(c.text);
        s.Resize(c.length);
        EXPECT_EQ(s.Length(), c.length);
        EXPECT_EQ(Show(s), c.expected);
    }

    String null;
    // Resize(0) turns null into empty, so it changes the flag even though the length was already
    // 0.
    null.Resize(0);
    EXPECT_EQ(Show(null), "");
}

TEST(StringTest, TruncateOnlyCuts)
{
    String s("abc");
    // A length above the current one does nothing, where Resize would append NULs.
    s.Truncate(5);
    EXPECT_EQ(Show(s), "abc");
    s.Truncate(1);
    EXPECT_EQ(Show(s), "a");

    String null;
    // Length 0 is not shorter than a null text, so nothing is cut and the null flag stays, unlike
    // after Resize(0).
    null.Truncate(0);
    EXPECT_EQ(Show(null), "<null>");

    String cut("a\xC3\xA9");
    cut.Truncate(2);
    EXPECT_EQ(Show(cut), std::string("a\0", 2));
}

TEST(StringTest, InsertAndRemove)
{
    struct InsertCase {
        String text;
        uint32_t position;
        String inserted;
        const char* expected;
    };
    // A position past the end is clipped to the end, so inserting at 99 appends. Inserting null
    // into null gives empty: the insertion clears the null flag even when it adds no bytes.
    const InsertCase inserts[] = {
        {"ac", 1, "b", "abc"},  {"bc", 0, "a", "abc"},       {"ab", 2, "c", "abc"},
        {"ab", 99, "c", "abc"}, {String(), 0, String(), ""},
    };
    for (size_t i = 0; i < std::size(inserts); ++i) {
        SCOPED_TRACE(i);
        String s = inserts[i].text;
        s.Insert(inserts[i].position, inserts[i].inserted);
        EXPECT_EQ(Show(s), inserts[i].expected);
    }

    struct RemoveCase {
        String text;
        uint32_t position;
        std::optional<uint32_t> count;
        const char* expected;
    };
    // Without a count, Remove deletes up to the end; a count that is too large is clipped to what
    // remains. Removing everything leaves empty rather than null, while a null text stays null. A
    // start at the length (4 for "abcd") changes nothing.
    const RemoveCase removes[] = {
        {"abcd", 1, 2, "ad"},           {"abcd", 1, std::nullopt, "a"}, {"abcd", 0, std::nullopt, ""},
        {"abcd", 2, 4000000000u, "ab"}, {"abcd", 1, 0, "abcd"},         {"abcd", 4, 1, "abcd"},
        {String(), 0, 1, "<null>"},
    };
    for (size_t i = 0; i < std::size(removes); ++i) {
        SCOPED_TRACE(i);
        String s = removes[i].text;
        s.Remove(removes[i].position, removes[i].count);
        EXPECT_EQ(Show(s), removes[i].expected);
    }
}

TEST(StringTest, PrefixAndSuffix)
{
    struct Case {
        const char* text;
        const char* affix;
        bool caseSensitive;
        bool starts;
        bool ends;
    };
    // An empty affix matches both ends of any text here, the empty one included, and an affix
    // longer than the text matches neither. In the last row the second bytes 89 and A9 differ, and
    // folding leaves them alone.
    const Case cases[] = {
        {"Hello", "He", true, true, false},
        {"Hello", "he", true, false, false},
        {"Hello", "he", false, true, false},
        {"Hello", "LO", false, false, true},
        {"Hello", "lo", true, false, true},
        {"Hello", "", true, true, true},
        {"", "", true, true, true},
        {"He", "Hello", true, false, false},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t", false, false, false},  // only ASCII letters fold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.affix);
        EXPECT_EQ(String(c.text).StartsWith(c.affix, c.caseSensitive), c.starts);
        EXPECT_EQ(String(c.text).EndsWith(c.affix, c.caseSensitive), c.ends);
    }
}

TEST(StringTest, IndexOfByteAndText)
{
    const String text("a.B.c");
    EXPECT_EQ(text.IndexOf('.'), 1u);
    EXPECT_EQ(text.IndexOf('.', 2), 3u);
    // Starting at the last index (4) is valid but finds no dot there; starting at the length (5)
    // finds nothing either and is no error.
    EXPECT_EQ(text.IndexOf('.', 4), std::nullopt);
    EXPECT_EQ(text.IndexOf('.', 5), std::nullopt);
    EXPECT_EQ(text.IndexOf('b'), std::nullopt);
    EXPECT_EQ(text.IndexOf('b', 0, false), 2u);
    EXPECT_EQ(text.IndexOf('C', 0, false), 4u);
    EXPECT_EQ(String().IndexOf('a'), std::nullopt);

    EXPECT_EQ(text.IndexOf("B.c"), 2u);
    EXPECT_EQ(text.IndexOf("b.C"), std::nullopt);
    // In the text form the second argument is the case flag, whereas in the byte form it is the
    // start index and the flag comes third.
    EXPECT_EQ(text.IndexOf("b.C", false), 2u);
    EXPECT_EQ(text.IndexOf("x"), std::nullopt);
    // An empty needle is found at 0 in a text that has bytes, but not in an empty or null one.
    EXPECT_EQ(String("abc").IndexOf(""), 0u);
    EXPECT_EQ(String("").IndexOf(""), std::nullopt);
    EXPECT_EQ(String().IndexOf(""), std::nullopt);
    EXPECT_EQ(String("abc").IndexOf(static_cast<const char*>(nullptr)), std::nullopt);
    // The byte search sees every byte, the text search only the NUL-terminated view.
    const String hidden = WithEmbeddedNul("ab", 3) + "cd";
    // The bytes are 'a', 'b', NUL, 'c', 'd', which puts 'c' at index 3.
    EXPECT_EQ(hidden.IndexOf('c'), 3u);
    EXPECT_EQ(hidden.IndexOf("cd"), std::nullopt);

    // The text form of Contains answers what the text search finds, with its case rule.
    struct Case {
        String text;
        const char* part;
        bool caseSensitive;
        bool expected;
    };
    // An empty part in an empty text is not contained, which follows from IndexOf("") finding
    // nothing there.
    const Case cases[] = {
        {"Reaper.exe", "reaper", true, false}, {"Reaper.exe", "reaper", false, true},
        {"Reaper.exe", "aper.", true, true},   {"", "", true, false},
        {String(), "a", false, false},         {"host", "hosts", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.CString()) + " / " + c.part);
        EXPECT_EQ(c.text.Contains(String(c.part), c.caseSensitive), c.expected);
    }

    EXPECT_TRUE(String("a b").Contains(' '));
    EXPECT_FALSE(String("ab").Contains(' '));
    EXPECT_FALSE(String("").Contains(' '));
    // The NUL that ends the character view is not part of the text, so searching for it in a null
    // String fails.
    EXPECT_FALSE(String().Contains('\0'));
}

TEST(StringTest, ReplaceByte)
{
    EXPECT_EQ(Show(String("a-b-c").Replace('-', '+')), "a+b+c");
    // Replacing a byte in a null text gives empty, whereas the text form of Replace keeps null.
    EXPECT_EQ(Show(String().Replace('a', 'b')), "");
    // The source has 4 bytes, "ab" and two NULs; the result ends before the first NUL and has 2.
    EXPECT_EQ(Show(WithEmbeddedNul("ab", 4).Replace('a', 'x')), "xb");
}

TEST(StringTest, ReplaceText)
{
    struct Case {
        String text;
        String from;
        String to;
        const char* expected;
    };
    // When replacing removes every byte, the result is null, not empty. If there is nothing to
    // search for or no match is possible, the text comes back as it was, flag included. "aaa" with
    // "aa" to "b" takes the first two bytes, leaving a single 'a' and so "ba".
    const Case cases[] = {
        {"aa", "a", "", "<null>"},   {"aba", "a", "", "b"}, {"aXbXc", "X", "--", "a--b--c"},
        {"aaa", "aa", "b", "ba"},     // left to right, no overlap
        {"aa", "a", "aa", "aaaa"},    // replaced text is not scanned again
        {"abc", "abcd", "x", "abc"},  // does not fit
        {"abc", "", "x", "abc"},     {"", "a", "b", ""},    {String(), "a", "b", "<null>"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Show(cases[i].text.Replace(cases[i].from, cases[i].to)), cases[i].expected);
    }
}

TEST(StringTest, SplitPieces)
{
    struct Case {
        String text;
        std::vector<std::string> split;
        std::vector<std::string> splitString;
    };
    // The piece after a final separator is null, while empty pieces before or between separators
    // are empty. The two functions differ for a text without bytes: Split gives one piece with the
    // text's own flag, SplitString gives no pieces.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}, {"a", "b", "c"}},
        {"a,b,", {"a", "b", "<null>"}, {"a", "b", "<null>"}},
        {",a", {"", "a"}, {"", "a"}},
        {"a,,b", {"a", "", "b"}, {"a", "", "b"}},
        {",", {"", "<null>"}, {"", "<null>"}},
        {"abc", {"abc"}, {"abc"}},
        {"", {""}, {}},
        {String(), {"<null>"}, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // The entry already in the vector must be gone afterwards: Split replaces the content of
        // its output rather than adding to it.
        std::vector<String> pieces{"stale"};
        cases[i].text.Split(',', pieces);
        EXPECT_EQ(ShowAll(pieces), cases[i].split);
        EXPECT_EQ(ShowAll(SplitString(',', cases[i].text)), cases[i].splitString);
    }
}

TEST(StringTest, JoinKeepsSeparatorsOfEmptyItems)
{
    struct Case {
        std::vector<String> items;
        String separator;
        const char* expected;
    };
    // Two empty items still produce their separator, ",". Where the joined result has no bytes at
    // all, as for no items, one empty item or an empty separator between empty items, it is null.
    const Case cases[] = {
        {{"a", "", "b"}, ",", "a,,b"}, {{"", ""}, ",", ","}, {{"a"}, ",", "a"},     {{"a", "b"}, "", "ab"},
        {{"a", "b"}, ", ", "a, b"},    {{}, ",", "<null>"},  {{""}, ",", "<null>"}, {{"", String()}, "", "<null>"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Show(String::Join(cases[i].items, cases[i].separator)), cases[i].expected);
    }
}

TEST(StringTest, CaseMappingTouchesAsciiOnly)
{
    EXPECT_EQ(Show(String("Ab1\xC3\x89z").ToLower()), "ab1\xC3\x89z");
    EXPECT_EQ(Show(String("Ab1\xC3\xA9z").ToUpper()), "AB1\xC3\xA9Z");
    EXPECT_EQ(Show(String().ToLower()), "<null>");
    EXPECT_EQ(Show(String("").ToUpper()), "");
    // Mapping works on the part before the first NUL, so the 4-byte source gives a 2-byte result.
    EXPECT_EQ(Show(WithEmbeddedNul("AB", 4).ToLower()), "ab");
    // A text whose first byte is NUL has nothing in its NUL-terminated view.
    EXPECT_EQ(Show(WithEmbeddedNul("\xC3\xA9", 1).ToLower()), "<null>");
    EXPECT_EQ(Show(WithEmbeddedNul("\xC3\xA9", 1).ToUpper()), "<null>");
}

TEST(StringTest, TrimmedAndSimplified)
{
    struct Case {
        String text;
        const char* trimmed;
        const char* simplified;
    };
    // Trimmed removes blanks at both ends and leaves inner runs alone; Simplified also turns each
    // inner run into one space, so " \t\n " becomes " ". A text of blanks alone ends up empty, not
    // null.
    const Case cases[] = {
        {"   ", "", ""},
        {"  a \t\n b  ", "a \t\n b", "a b"},
        {"a b", "a b", "a b"},
        {"\r\va\f", "a", "a"},
        {"a  b\tc", "a  b\tc", "a b c"},
        {"", "", ""},
        {String(), "<null>", "<null>"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // bytes of U+00A0 are not blank
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Show(cases[i].text.Trimmed()), cases[i].trimmed);
        EXPECT_EQ(Show(cases[i].text.Simplified()), cases[i].simplified);
    }

    // When simplifying shortens the text, a broken character at its end is blanked as by Resize.
    EXPECT_EQ(Show(String("a  \xC3").Simplified()), std::string("a \0", 3));
    // Nothing is shortened here, so the incomplete lead byte stays. In the line above, 4 bytes
    // shrink to 3 and the same byte at the end becomes NUL.
    EXPECT_EQ(Show(String("a\xC3").Simplified()), "a\xC3");
}

TEST(StringTest, WideRoundTrip)
{
    const char* const texts[] = {
        "",
        "plain",
        "\xC3\xA9t\xC3\xA9",  // two-byte characters
        "\xE2\x82\xAC 5",     // three bytes
        "\xF0\x9F\x98\x80!",  // four bytes: a surrogate pair in UTF-16
        "\xEF\xBF\xBF",       // U+FFFF
        "\xF4\x8F\xBF\xBF",   // U+10FFFF
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const String::Wide wide = String(text).ToWide();
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(Show(String::FromWide(wide.get())), text);
    }

    const String::Wide pair = String("\xF0\x9F\x98\x80").ToWide();
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give D83D and its lower ten bits
    // 0x200 give DE00.
    EXPECT_EQ(std::u16string(pair.get()), std::u16string(u"\xD83D\xDE00"));
    // A null String still gives a readable, empty buffer, so its null flag is lost on the way to
    // UTF-16.
    EXPECT_EQ(std::u16string(String().ToWide().get()), u"");
}

TEST(StringTest, WideBufferOutlivesString)
{
    String::Wide wide;
    {
        const String text("kept");
        // The returned buffer belongs to the Wide handle, not to the String, so it stays valid
        // after the String is destroyed at the end of this block.
        wide = text.ToWide();
    }
    EXPECT_EQ(std::u16string(wide.get()), u"kept");
}

TEST(StringTest, InvalidUtf8BecomesReplacementCharacters)
{
    // Each ill-formed piece is one U+FFFD; a piece ends where a byte cannot continue it, and that
    // byte is read again on its own.
    struct Case {
        const char* text;
        std::u16string wide;
    };
    // Some lead bytes narrow the range of the second byte: E0 needs A0 to BF, ED needs 80 to 9F
    // and F4 needs 80 to 8F. A second byte outside it ends the piece at once, so E0 80 AF gives
    // three replacements, while E2 82 is a valid beginning and gives one. In the path row E9 opens
    // a three-byte sequence, but '/' cannot continue it and so survives.
    const Case cases[] = {
        {"a\xC3", u"a\xFFFD"},                    // cut sequence
        {"\x80", u"\xFFFD"},                      // stray continuation byte
        {"\xC0\xAF", u"\xFFFD\xFFFD"},            // overlong '/': no lead, no continuation
        {"\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},  // overlong, three bytes
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},  // encoded surrogate
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"\xFF", u"\xFFFD"},
        {"\xC3x", u"\xFFFDx"},
        {"\xE2\x82x", u"\xFFFDx"},  // two of three bytes: one piece
        {"\xF0\x9F\x98", u"\xFFFD"},
        {"/home/Caf\xE9/Presets", u"/home/Caf\xFFFD/Presets"},  // one Latin-1 byte in a path
        {"\xC3\xA9\xE9\xC3\xA9", u"\xE9\xFFFD\xE9"},
    };
    for (const Case& c : cases) {
        // PrintToString escapes bytes that are not valid text, which keeps the trace readable for
        // these inputs.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        const String::Wide wide = String(c.text).ToWide();
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(std::u16string(wide.get()), c.wide);
    }
}

TEST(StringTest, FromWideFailuresAndAnsi)
{
    EXPECT_EQ(Show(String::FromWide(nullptr)), "<null>");
    EXPECT_EQ(Show(String::FromWide(u"")), "");
    // An unpaired surrogate becomes U+FFFD; the rest of the text survives.
    EXPECT_EQ(Show(String::FromWide(u"\xD800x")), "\xEF\xBF\xBDx");  // unpaired lead surrogate
    EXPECT_EQ(Show(String::FromWide(u"x\xDC00")), "x\xEF\xBF\xBD");  // unpaired trail surrogate
    EXPECT_EQ(Show(String::FromWide(u"\xD83D")), "\xEF\xBF\xBD");    // lead surrogate at the end

    // Any flag but 1 gives the ANSI page: Latin-1, '?' for what lies above U+00FF.
    EXPECT_EQ(Show(String::FromWide(u"caf\u00E9 \u20AC", 0)), "caf\xE9 ?");
    // A surrogate pair is one character and gives one '?', not two. An unpaired surrogate also
    // gives '?', since U+FFFD itself has no place in Latin-1.
    EXPECT_EQ(Show(String::FromWide(u"\xD83D\xDE00.", 2)), "?.");
    EXPECT_EQ(Show(String::FromWide(u"\xD800", 0)), "?");
    EXPECT_EQ(Show(String::FromWide(nullptr, 0)), "<null>");
    EXPECT_EQ(Show(String::FromWide(u"", 0)), "");
}
