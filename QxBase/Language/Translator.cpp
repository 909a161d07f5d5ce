#include "QxBase/Language/Translator.h"

#include <utility>

namespace Language {

namespace {

constexpr const char* kCodes[] = {"en", "ja", "de", "fr", "it", "es", "ko"};
constexpr UILanguage kUnknownLanguage = 7;

}  // namespace

String Translator::Translate(const String& text, const String& context) const
{
    String key = text.Replace(String("\n"), String("\\n"));
    if (!context.IsEmpty()) {
        key = key + String("%1%2").Arg(String("|")).Arg(context);
    }
    if (table_.empty())
        return text;

    auto found = table_.find(key);
    String digits;
    if (found == table_.end()) {
        // A text that carries a number ("Band 12 Gain") is kept under the key with its first run
        // of digits written as "%1".
        const uint32_t length = key.Length();
        uint32_t first = 0;
        while (first < length && !(key.CharAt(first) >= '0' && key.CharAt(first) <= '9'))
            ++first;
        if (first < length) {
            uint32_t end = first;
            while (end < length && key.CharAt(end) >= '0' && key.CharAt(end) <= '9')
                ++end;
            digits = key.Mid(first, end - first);
            String generic = key;
            generic.Remove(first, end - first);
            generic.Insert(first, String("%1"));
            found = table_.find(generic);
        }
    }
    if (found == table_.end())
        return text;
    if (language_ >= found->second.size())
        return text;

    String translation = found->second[language_];
    if (!digits.IsEmpty()) {
        translation = translation.Replace(String("%1"), digits);
    }
    return translation.Replace(String("\\n"), String("\n"));
}

UILanguage LanguageFromCode(const String& code)
{
    const String lower = code.ToLower();
    for (UILanguage index = 0; index < kUnknownLanguage; ++index) {
        if (lower == kCodes[index])
            return index;
    }
    return kUnknownLanguage;
}

String LanguageCode(UILanguage index)
{
    return String(index < kUnknownLanguage ? kCodes[index] : kCodes[0]);
}

}  // namespace Language
