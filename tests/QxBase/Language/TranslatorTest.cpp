/*
 * Checks the two halves of translation: the mapping between language codes and indexes, and the
 * lookup of a text in a table whose rows hold one entry per language. SetLanguage picks the entry,
 * and Translate gives the text itself back where the table has nothing for it, so the cases cover
 * misses as well as hits.
 */
#include <gtest/gtest.h>

#include "QxBase/Language/Translator.h"

namespace {

using Language::Translator;

TEST(LanguageCodes, MapBothWays)
{
    struct Case {
        String code;
        unsigned index;
    };
    // Case is ignored but the whole code must match, so "de-DE" and " en" are unknown. Unknown,
    // empty and null codes give 7, one past the last language.
    const Case fromCode[] = {
        {"en", 0}, {"ja", 1}, {"de", 2},    {"fr", 3}, {"it", 4},  {"es", 5}, {"ko", 6},
        {"DE", 2}, {"Ko", 6}, {"de-DE", 7}, {"zh", 7}, {" en", 7}, {"", 7},   {String(), 7},
    };
    for (const Case& c : fromCode) {
        SCOPED_TRACE(c.code.CString());
        EXPECT_EQ(Language::LanguageFromCode(c.code), c.index);
    }

    const char* const codes[] = {"en", "ja", "de", "fr", "it", "es", "ko"};
    for (unsigned index = 0; index < 7; ++index) {
        EXPECT_EQ(Language::LanguageCode(index), codes[index]);
        EXPECT_EQ(Language::LanguageFromCode(Language::LanguageCode(index)), index);
    }
    // An index past the last language reads as English, so the 7 of an unknown code leads to "en".
    EXPECT_EQ(Language::LanguageCode(7), "en");
    EXPECT_EQ(Language::LanguageCode(1000), "en");
}

TEST(Translator, EmptyTableGivesEveryTextBack)
{
    Translator translator;
    translator.SetLanguage(2);
    EXPECT_EQ(translator.Translate("Band 2 Gain"), "Band 2 Gain");
    EXPECT_EQ(translator.Translate("Open", "Menu"), "Open");
    EXPECT_EQ(translator.Translate("Two\nlines"), "Two\nlines");
}

Translator::Table MakeTable()
{
    // A key holds its number as %1, a line break as a backslash and an n, and a context after '|'.
    // Entries stand in index order: English, Japanese, German.
    return {
        {"Gain", {"Gain", "Gain-ja", "Verstaerkung"}},
        {"Band %1 Gain", {"Band %1 Gain", "ja", "Band %1 Verstaerkung (%1)"}},
        {"Band 1 Gain %1", {"", "", "never used"}},
        {"Band %1 Gain 3", {"", "", "Drei %1"}},
        {"First line\\nSecond line", {"", "", "Erste Zeile\\nZweite Zeile"}},
        {"Open", {"Open", "", "Oeffnen"}},
        {"Open|Menu", {"Open", "", "Oeffnen (Menue)"}},
        {"Open|Dialog", {"Open", "", "Oeffnen (Dialog)"}},
        {"English only", {"English only"}},
    };
}

TEST(Translator, TranslatesByKey)
{
    Translator translator;
    translator.SetTable(MakeTable());
    translator.SetLanguage(2);

    struct Case {
        const char* text;
        const char* context;
        const char* expected;
    };
    // "Band 12 Gain" is looked up as "Band %1 Gain", and the 12 then replaces both %1 of the
    // German entry.
    const Case cases[] = {
        {"Gain", "", "Verstaerkung"},
        {"Gain", nullptr, "Verstaerkung"},  // a null context adds nothing either
        {"Band 12 Gain", "", "Band 12 Verstaerkung (12)"},
        {"Band 12 Gain 3", "", "Drei 12"},
        // Only the first run of digits is generalised: "Band %1 Gain 2" is missing.
        {"Band 1 Gain 2", "", "Band 1 Gain 2"},
        {"First line\nSecond line", "", "Erste Zeile\nZweite Zeile"},
        {"Open", "", "Oeffnen"},
        {"Open", "Menu", "Oeffnen (Menue)"},
        {"Open", "Dialog", "Oeffnen (Dialog)"},
        {"Open", "Toolbar", "Open"},
        {"English only", "", "English only"},  // no entry for language 2
        {"Missing", "", "Missing"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + "|" + (c.context ? c.context : "(null)"));
        EXPECT_EQ(translator.Translate(c.text, c.context), c.expected);
    }

    translator.SetLanguage(0);
    EXPECT_EQ(translator.Translate("Band 7 Gain"), "Band 7 Gain");
    // No row reaches index 9, so the text comes back as it does for a missing key.
    translator.SetLanguage(9);
    EXPECT_EQ(translator.Translate("Gain"), "Gain");
}

}  // namespace
