#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "QxBase/Util/String.h"

namespace Language {

// Turns an English user-interface text into the selected language by a table of translations.
// A key is the text with every line feed written as '\' 'n', followed by '|' and the context when
// one is given; the translations carry the same escapes and may hold "%1" where the English text
// had a number. The process keeps one, shared; the plug-in core makes it with language 0 and an
// empty table.
class Translator {
public:
    // Entry i of a key is its translation into language i.
    using Table = std::map<String, std::vector<String>>;

    // [any-thread] Only reads: the text in the translator's language, or the text unchanged when
    // the table has no entry for it in that language.
    String Translate(const String& text, const String& context = String()) const;

    // [ui-thread] Neither is safe while another thread translates.
    void SetLanguage(unsigned index) { language_ = index; }
    void SetTable(Table table) { table_ = std::move(table); }

    unsigned GetLanguage() const { return language_; }

private:
    unsigned language_ = 0;
    Table table_;
};

// A user-interface language by number; 0 (English) wherever none is given.
using UILanguage = uint32_t;

// The index of the lower-cased code: "en" 0, "ja" 1, "de" 2, "fr" 3, "it" 4, "es" 5, "ko" 6; 7 for
// any other code, including an empty one.
UILanguage LanguageFromCode(const String& code);

// The code of the index; "en" for 0 and for any index outside 1 to 6.
String LanguageCode(UILanguage index);

}  // namespace Language
