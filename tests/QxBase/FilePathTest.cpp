/*
 * Pins down what a FilePath keeps of the text it is built from: blank input in whatever form
 * collapses to the null path, other text is stored untouched, and equality compares the stored
 * text.
 */
#include <gtest/gtest.h>

#include "QxBase/Util/FilePath.h"

namespace {

TEST(FilePath, BlankTextGivesTheNullPath) {
    struct Case {
        const char* name;
        FilePath path;
    };
    const Case cases[] = {
        {"default", FilePath()},
        {"null pointer", FilePath(static_cast<const char*>(nullptr))},
        {"null String", FilePath(String())},
        {"empty", FilePath("")},
        {"blanks of every kind", FilePath(" \t\n\v\f\r ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text has to be null and not merely empty, so nothing remains of the blanks that were
        // passed in.
        EXPECT_TRUE(c.path.Text().IsNull());
        EXPECT_TRUE(c.path.IsEmpty());
        EXPECT_TRUE(c.path.NativeText().IsEmpty());
    }
}

TEST(FilePath, TextIsKeptAsGiven) {
    // Separators, surrounding blanks and trailing separators are not touched.
    const char* const texts[] = {"C:\\Data\\", "C:/Data/take.wav", " x ", "\\\\srv\\share"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const FilePath path{String(text)};
        EXPECT_FALSE(path.IsEmpty());
        EXPECT_EQ(path.Text(), text);
        EXPECT_EQ(path.NativeText(), text);
    }
}

TEST(FilePath, EqualityFollowsTheText) {
    EXPECT_EQ(FilePath("C:\\a"), FilePath(String("C:\\a")));
    EXPECT_FALSE(FilePath("C:\\a") == FilePath("C:\\b"));
    // Two blanks equal the default path because both end up as the null text.
    EXPECT_EQ(FilePath(), FilePath("  "));
}

}  // namespace
