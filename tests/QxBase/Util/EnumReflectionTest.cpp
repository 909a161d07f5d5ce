/*
 * Checks the tables that turn enum declarations into names and values, and the lookups that read
 * them. Names are cut in place inside one character buffer, so the name pointers lead into that
 * buffer and building needs no heap memory. Tests of the public functions use the enums shared
 * with a second translation unit, whose tables must be the very same objects in both. Other tests
 * hand EnumReflectionBase tables of their own, to reach separators and thread timing that the
 * shared enums do not show.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/Util/EnumReflection.h"
#include "tests/QxBase/Util/EnumReflectionTestEnums.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace EnumReflectionTestEnums;

template <class E>
std::vector<std::string> NamesOf()
{
    std::vector<std::string> names;
    for (const char* name : EnumReflection<E>::Names())
        names.emplace_back(name);
    return names;
}

template <class E>
std::vector<long long> ValuesOf()
{
    // One wide signed type lets values of different underlying types, such as 255 and -3, be
    // compared as plain numbers.
    std::vector<long long> values;
    for (E value : EnumReflection<E>::Values())
        values.push_back(static_cast<long long>(value));
    return values;
}

TEST(EnumReflection, NamesAndValuesFollowTheDeclaration)
{
    EXPECT_EQ(EnumReflection<Kind>::Count(), 2u);
    EXPECT_EQ(NamesOf<Kind>(), (std::vector<std::string>{"IMMEDIATE", "DEFERRED"}));
    EXPECT_EQ(ValuesOf<Kind>(), (std::vector<long long>{0, 1}));

    // Entries are counted as declared, not by distinct value: Again repeats the 7 of FlexStart and
    // still has its own place. After is Center + 1, so 9 + 1 = 10.
    EXPECT_EQ(EnumReflection<Justify>::Count(), 5u);
    EXPECT_EQ(NamesOf<Justify>(), (std::vector<std::string>{"FlexStart", "Center", "After", "Again", "Negative"}));
    EXPECT_EQ(ValuesOf<Justify>(), (std::vector<long long>{7, 9, 10, 7, -3}));
    EXPECT_EQ(static_cast<int>(Justify::After), 10);

    EXPECT_EQ(NamesOf<Small>(), (std::vector<std::string>{"Zero", "One", "Max"}));
    EXPECT_EQ(ValuesOf<Small>(), (std::vector<long long>{0, 1, 255}));
    EXPECT_STREQ(EnumReflection<Justify>::TypeName(), "Justify");
}

TEST(EnumReflection, RawTextsAreTheDeclarationTexts)
{
    // Raw texts keep the initializer and its spacing exactly as written, unlike the names, which
    // end before it.
    const auto raw = EnumReflection<Justify>::RawTexts();
    ASSERT_EQ(raw.size(), 5u);
    EXPECT_STREQ(raw[0], "FlexStart = LayoutStart");
    EXPECT_STREQ(raw[1], "Center=LayoutCenter");
    EXPECT_STREQ(raw[2], "After = Center + 1");
    EXPECT_STREQ(raw[4], "Negative = -3");
}

TEST(EnumReflection, TablesAreBuiltAtLoadInPlace)
{
    using Tables = decltype(QxReflectedEnumTables(Kind{}));
    // Run on its own (as CTest runs each case), nothing has looked Kind up before: the flag was set
    // by a load-time initializer.
    EXPECT_TRUE(Tables::state.built.load());
    // IMMEDIATE and its terminator take 10 bytes, DEFERRED and its terminator 9, and the literal
    // adds one more terminator: 20 in all. The second name therefore starts at offset 10.
    const char expected[] = "IMMEDIATE\0DEFERRED\0";
    // The sizes must agree before memcmp runs, or it could read past the shorter array.
    ASSERT_EQ(sizeof(Tables::storage), sizeof(expected));
    EXPECT_EQ(std::memcmp(Tables::storage, expected, sizeof(expected)), 0);
    EXPECT_EQ(Tables::names[0], Tables::storage + 0);
    EXPECT_EQ(Tables::names[1], Tables::storage + 10);
}

TEST(EnumReflection, EveryUnitSeesTheSameTables)
{
    // Compares addresses, not texts: two separate tables with equal names would fail here.
    EXPECT_EQ(KindNamesFromSecondUnit(), EnumReflection<Kind>::Names().data());
}

TEST(EnumReflection, NameOfGivesTheFirstDeclaredOrNull)
{
    struct Case {
        int value;
        const char* expected;
    };
    const Case cases[] = {
        {7, "FlexStart"},  // shared with Again, declared later
        {9, "Center"},    {10, "After"}, {-3, "Negative"}, {8, nullptr}, {0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const String name = EnumReflection<Justify>::NameOf(static_cast<Justify>(c.value));
        if (c.expected == nullptr) {
            // A value without an enumerator gives a null String, which callers can tell from a
            // real name.
            EXPECT_TRUE(name.IsNull());
        } else {
            EXPECT_FALSE(name.IsNull());
            EXPECT_STREQ(name.CString(), c.expected);
        }
    }
    EXPECT_STREQ(EnumReflection<Small>::NameOf(Small::Max).CString(), "Max");
    EXPECT_STREQ(EnumReflection<Kind>::NameOf(Kind::DEFERRED).CString(), "DEFERRED");
}

TEST(EnumReflection, FromNameMatchesWholeNamesIgnoringAsciiCase)
{
    struct Case {
        String text;
        std::optional<Justify> expected;
    };
    // The whole text has to match the name alone, so a blank, an '=' or the initializer after it
    // is refused. The text with an embedded zero byte is built with its length of 8; reading it as
    // a C string would stop after "Center" and match wrongly.
    const Case cases[] = {
        {"FlexStart", Justify::FlexStart},
        {"flexstart", Justify::FlexStart},
        {"FLEXSTART", Justify::FlexStart},
        {"center", Justify::Center},  // declared without blanks around '='
        {"AFTER", Justify::After},
        {"negative", Justify::Negative},
        {"FlexStar", std::nullopt},
        {"FlexStart ", std::nullopt},
        {" FlexStart", std::nullopt},
        {"FlexStart = LayoutStart", std::nullopt},
        {"FlexStart=", std::nullopt},
        {"FlexStartX", std::nullopt},
        {"", std::nullopt},
        {String(), std::nullopt},
        {String(std::string("Center\0X", 8)), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.Bytes());
        EXPECT_EQ(EnumReflection<Justify>::FromName(c.text), c.expected);
    }
    EXPECT_EQ(EnumReflection<Kind>::FromName("Deferred"), Kind::DEFERRED);
    EXPECT_EQ(EnumReflection<Small>::FromName("max"), Small::Max);
}

TEST(EnumReflection, NameMatchingFoldsAsciiLettersOnly)
{
    struct Case {
        const char* raw;
        const char* text;
        bool matches;
    };
    // Only the name part of the raw text takes part: a tab or newline ends it, so "A\tB" matches
    // "a". The bytes 0x89 and 0xA9 differ by the same bit as 'A' and 'a', but lie outside the
    // ASCII letters and so are not folded.
    const Case cases[] = {
        {"\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9", true},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false},  // É and é differ beyond ASCII
        {"A_1", "a_1", true},
        {"A@", "a`", false},     // '@' and '`' are one case bit apart but are not letters
        {"A\rB", "a\rb", true},  // a carriage return does not end a name
        {"A\tB", "a", true},
        {"A\nB", "a", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(EnumReflectionBase::NameMatches(c.raw, c.text, std::strlen(c.text)), c.matches);
    }
}

TEST(EnumReflection, BuildNameTableCutsNamesInPlaceWithoutAllocating)
{
    const char* const raw[] = {"A\tB", "C\nD", "E\rF", "G", "H=1", "I = 2"};
    // The buffer holds the raw texts in order, each followed by a comma, which leaves room for a
    // terminator after each name.
    char storage[] = "A\tB,C\nD,E\rF,G,H=1,I = 2,";
    const char* names[6] = {};
    {
        // The inner scope limits counting to the build itself, away from the checks that follow.
        TestSupport::AllocationCounter counter;
        EnumReflectionBase::BuildNameTable(raw, names, storage, 6);
        EXPECT_EQ(counter.Count(), 0u);
    }
    const char* const expected[] = {"A", "C", "E\rF", "G", "H", "I"};
    // Each offset is the previous one plus the raw text's length and its comma: "A\tB," takes 4,
    // "G," takes 2 (12 to 14) and "H=1," takes 4 (14 to 18).
    const std::size_t offsets[] = {0, 4, 8, 12, 14, 18};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(names[i], expected[i]);
        EXPECT_EQ(names[i], storage + offsets[i]);
    }

    // A repeated build writes the same bytes and pointers.
    char before[sizeof(storage)];
    std::memcpy(before, storage, sizeof(storage));
    const char* again[6] = {};
    // The buffer has already been cut by the first build, and a second pass over it must still
    // find the same names.
    EnumReflectionBase::BuildNameTable(raw, again, storage, 6);
    EXPECT_EQ(std::memcmp(before, storage, sizeof(storage)), 0);
    EXPECT_TRUE(std::equal(std::begin(names), std::end(names), std::begin(again)));
}

TEST(EnumReflection, LateLookupsBuildOnceAcrossThreads)
{
    // A table nobody has built yet, as a lookup that runs before the load-time initializer sees it.
    static const char* const raw[] = {"LEFT = 1", "RIGHT"};
    // Static storage lets the lambda below use these without capturing them.
    static char storage[] = "LEFT = 1,RIGHT,";
    static const char* names[2] = {};
    static EnumReflectionBase::BuildState state;

    std::vector<std::thread> threads;
    // Each thread writes its own int, so there is no data race; a vector<bool> packs its elements
    // into shared words and would have one.
    std::vector<int> correct(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The index is captured by value because the loop changes it while threads are running.
        threads.emplace_back([t, &correct] {
            EnumReflectionBase::EnsureBuilt(state, raw, names, storage, 2);
            correct[t] = std::strcmp(names[0], "LEFT") == 0 && std::strcmp(names[1], "RIGHT") == 0;
        });
    }
    // All threads must have finished before their results are read, and before the vector they
    // write to goes away.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(correct, std::vector<int>(8, 1));
    EXPECT_TRUE(state.built.load());
}

TEST(EnumReflection, LookupsByNameDoNotAllocate)
{
    // Made before the counter starts, so an allocation for the text itself would not be counted.
    const String text("deferred");
    TestSupport::AllocationCounter counter;
    const auto names = EnumReflection<Kind>::Names();
    const auto value = EnumReflection<Kind>::FromName(text);
    // Read before the other checks, so that only the two lookups lie between start and count.
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(value, Kind::DEFERRED);
}

}  // namespace

namespace {

// The checked conversion accepts exactly the declared values, gaps and negatives included, and
// names the enum in its failure.
TEST(EnumReflection, FromIntegralAcceptsOnlyDeclaredValues)
{
    struct Case {
        int64_t value;
        std::optional<Justify> expected;
    };
    const Case cases[] = {
        {7, Justify::FlexStart}, {9, Justify::Center}, {10, Justify::After}, {-3, Justify::Negative},
        {8, std::nullopt},       {0, std::nullopt},    {-1, std::nullopt},   {int64_t{1} << 40, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        if (c.expected) {
            EXPECT_EQ(EnumReflection<Justify>::_from_integral(c.value), *c.expected);
            continue;
        }
        try {
            EnumReflection<Justify>::_from_integral(c.value);
            // Reached only when the call returns, as a throw leaves the block earlier; without
            // this line a missing exception would pass unnoticed.
            ADD_FAILURE() << "no enumerator has this value";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Justify::_from_integral: invalid argument");
        }
    }
    EXPECT_EQ(EnumReflection<Small>::_from_integral(255), Small::Max);
    // Cut to uint8_t, 256 would become 0 and be accepted as Zero, so the range has to be checked
    // on the wide value.
    EXPECT_THROW(EnumReflection<Small>::_from_integral(256), std::runtime_error) << "not cut to the underlying type";
}

}  // namespace
