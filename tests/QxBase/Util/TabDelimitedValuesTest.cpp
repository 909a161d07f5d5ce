/*
 * Checks a parser that splits a block of text into records of tab-separated fields, with the first
 * line fixing how many fields each record has. Fields come back in one flat list, so record r
 * starts at index r times fieldsPerRecord. Two tables cover accepted layouts and the two error
 * messages, and another test looks at what the exception records. The last test damages a good
 * list at random and checks the result against a field count worked out separately from the
 * damaged text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "QxBase/Util/Exception.h"
#include "QxBase/Util/TabDelimitedValues.h"
#include "tests/support/StreamTestSupport.h"

namespace {

using StreamTest::MessageOf;
using Util::Exception::TabDelimitedValuesParse;

// The size is passed along with the pointer, so NUL bytes inside the text reach the parser instead
// of ending it.
Util::TabDelimitedValues Parse(const std::string& text)
{
    return Util::ParseTabDelimitedValues(text.data(), text.size());
}

std::vector<std::string> Texts(const Util::TabDelimitedValues& values)
{
    std::vector<std::string> texts;
    for (const String& field : values.fields)
        texts.push_back(field.Bytes());
    return texts;
}

TEST(TabDelimitedValues, Records)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string text;
        uint32_t fieldsPerRecord;
        uint32_t recordCount;
        std::vector<std::string> fields;
    };
    // Line breaks end only the last field of a record; an earlier field runs on to the next TAB.
    // With three fields, "d\te\nf\tg\n" therefore reads as d, "e\nf" and g. A TAB in the last
    // field is likewise plain text. A leading line break makes the first line one empty field, so
    // the count is 1 and "a\tb" is a single field.
    const Case cases[] = {
        {"empty block", "", 0, 0, {}},
        {"three fields", "a\tb\tc\nd\te\tf\n", 3, 2, {"a", "b", "c", "d", "e", "f"}},
        {"no final line break", "a\tb\tc\nd\te\tf", 3, 2, {"a", "b", "c", "d", "e", "f"}},
        {"CR LF line ends", "a\tb\r\nc\td\r\n", 2, 2, {"a", "b", "c", "d"}},
        {"LF CR line ends", "a\tb\n\rc\td\n\r", 2, 2, {"a", "b", "c", "d"}},
        {"empty lines between records", "a\tb\n\n\r\n\nc\td\n\n", 2, 2, {"a", "b", "c", "d"}},
        {"empty last field", "a\tb\tc\nd\te\t\n", 3, 2, {"a", "b", "c", "d", "e", ""}},
        {"short line borrows from the next", "a\tb\tc\nd\te\nf\tg\n", 3, 2, {"a", "b", "c", "d", "e\nf", "g"}},
        {"TABs inside the last field", "a\tb\nc\td\te\n", 2, 2, {"a", "b", "c", "d\te"}},
        {"leading line break", "\na\tb", 1, 2, {"", "a\tb"}},
        {"one field a line", "one\ntwo\n", 1, 2, {"one", "two"}},
        {"blanks are kept", " a \t b\n", 2, 1, {" a ", " b"}},
        {"a NUL ends the field's text", "a\0x\tb\n"s, 2, 1, {"a", "b"}},
        {"automatable parameter list",
         "Width Low\tImager\tWidth 0\nWidth High\tImager\tWidth 1\n",
         3,
         2,
         {"Width Low", "Imager", "Width 0", "Width High", "Imager", "Width 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Util::TabDelimitedValues values = Parse(c.text);
        EXPECT_EQ(values.fieldsPerRecord, c.fieldsPerRecord);
        EXPECT_EQ(values.recordCount, c.recordCount);
        EXPECT_EQ(Texts(values), c.fields);
        // An empty field must be an empty text, not a null one, which the comparison of bytes
        // above does not check.
        for (const String& field : values.fields)
            EXPECT_FALSE(field.IsNull());
    }
}

TEST(TabDelimitedValues, DataThatDoesNotFitTheFieldCount)
{
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // The message depends on where the data stops. Ending right after a TAB leaves the last field
    // without any data, while ending earlier leaves the parser still looking for a TAB. A line
    // break after the TAB is enough to make an empty last field, as in the "empty last field" case
    // above.
    const Case cases[] = {
        {"ends right after a TAB", "a\tb\nc\t", "Last record did not contain the right amount of fields"},
        {"only a TAB", "\t", "Last record did not contain the right amount of fields"},
        {"last line one field short", "a\tb\nc", "Expected tab, hit end of data"},
        {"last line two fields short", "a\tb\tc\nd\n", "Expected tab, hit end of data"},
        {"first line cut inside", "a\tb\tc\nd\te", "Expected tab, hit end of data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageOf<TabDelimitedValuesParse>([&] { Parse(c.text); }), c.message);
    }
}

TEST(TabDelimitedValues, TheExceptionRecordsItsSiteAndMarksItsClass)
{
    try {
        Parse("a\tb\nc");
        FAIL() << "no throw";
    } catch (const TabDelimitedValuesParse& exception) {
        EXPECT_TRUE(exception.SourceFile().EndsWith("TabDelimitedValues.cpp"));
        EXPECT_GT(exception.Line(), 0);
        const std::string description = exception.Description().Bytes();
        // A search with rfind that may start only at position 0 is a prefix test, so 0 means the
        // description begins with this text.
        EXPECT_EQ(description.rfind("Base:\n\tExpected tab, hit end of data\n\t", 0), 0u) << description;
        EXPECT_TRUE(exception.Description().EndsWith("\n\nTabDelimitedValuesParse\n")) << description;
    }
}

// Damaged archive lists: whatever the damage, the parser answers with records whose fields fill
// every record exactly, or with its own exception, and the caller's previous result survives.
TEST(TabDelimitedValues, DamagedListsAreAnsweredWithRecordsOrTheParseException)
{
    const std::string intact =
        "Input Gain\tGlobal\tGain\r\nWidth 0\tImager\tBand Width 0\r\nWidth 1\tImager\tBand Width 1\r\n"
        "Stereoize\tImager\tStereoizer Amount\r\n";
    const char alphabet[] = {'\t', '\n', '\r', 'x', ' ', '\0'};
    // The fixed seed makes each run damage the list in the same way, so a failing round can be
    // repeated.
    std::mt19937 random(1107);
    const Util::TabDelimitedValues previous = Parse(intact);
    size_t failures = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string damaged = intact;
        // The added 1 makes the full length a possible result; length 0 is possible too and skips
        // the edits below.
        if (random() % 3 == 0)
            damaged.resize(random() % (intact.size() + 1));
        // Zero to four edits are made. Erasing can empty the text, and the loop must then stop,
        // because the modulus by its size would divide by zero.
        for (unsigned edits = random() % 5; edits > 0 && !damaged.empty(); --edits) {
            const size_t at = random() % damaged.size();
            switch (random() % 3) {
            case 0:
                damaged[at] = alphabet[random() % std::size(alphabet)];
                break;
            case 1:
                damaged.erase(at, 1);
                break;
            default:
                damaged.insert(at, 1, alphabet[random() % std::size(alphabet)]);
                break;
            }
        }
        SCOPED_TRACE(testing::PrintToString(damaged));
        // Starting from the previous result shows that a throw comes before the assignment: the
        // catch block must still find the old fields in it.
        Util::TabDelimitedValues result = previous;
        try {
            result = Parse(damaged);
        } catch (const TabDelimitedValuesParse&) {
            ++failures;
            EXPECT_EQ(Texts(result), Texts(previous));
            continue;
        }
        // The expected count is the number of TABs before the first CR or LF, plus one: "x\ty\nz"
        // gives 2. Without a line break the whole text counts as the first line, and an empty text
        // has no fields at all.
        const auto firstLineEnd =
            std::find_if(damaged.begin(), damaged.end(), [](char c) { return c == '\r' || c == '\n'; });
        const uint32_t expectedFields =
            damaged.empty() ? 0 : 1 + static_cast<uint32_t>(std::count(damaged.begin(), firstLineEnd, '\t'));
        EXPECT_EQ(result.fieldsPerRecord, expectedFields);
        // The product is taken in size_t so that it is not cut to 32 bits.
        EXPECT_EQ(result.fields.size(), size_t{result.recordCount} * result.fieldsPerRecord);
    }
    // Makes sure the damage reached the exception path at least once; otherwise the checks in the
    // catch block would prove nothing.
    EXPECT_GT(failures, 0u);
}

}  // namespace
