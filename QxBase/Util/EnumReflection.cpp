/*
 * Cuts enumerator names out of their declaration texts and compares texts with them. The name
 * table is built once, in place, while NameMatches works on the raw texts and needs no table.
 */
#include "QxBase/Util/EnumReflection.h"

namespace {

// A name ends at the first of these; a carriage return does not end it.
bool EndsName(char c)
{
    return c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\0';
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

void EnumReflectionBase::BuildNameTable(const char* const* rawTexts, const char** nameTable, char* nameStorage,
                                        std::size_t count)
{
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char* raw = rawTexts[i];
        std::size_t nameLength = 0;
        while (!EndsName(raw[nameLength]))
            ++nameLength;
        std::size_t rawLength = nameLength;
        while (raw[rawLength] != '\0')
            ++rawLength;

        nameTable[i] = nameStorage + offset;
        nameStorage[offset + nameLength] = '\0';
        // Steps over the initializer and the comma: in "A = 1,B," the first raw text has 5
        // characters, so B starts at offset 6.
        offset += rawLength + 1;
    }
}

bool EnumReflectionBase::NameMatches(const char* rawText, const char* text, std::size_t length)
{
    // The text's length, not a NUL, ends it: a text with an embedded NUL is no name.
    for (std::size_t position = 0;; ++position) {
        if (EndsName(rawText[position]))
            return position == length;
        // Checked before text is read at this position, so nothing past its length is touched;
        // "DEF" against "DEFERRED" stops here at 3.
        if (position == length)
            return false;
        if (FoldAscii(rawText[position]) != FoldAscii(text[position]))
            return false;
    }
}

void EnumReflectionBase::EnsureBuilt(BuildState& state, const char* const* rawTexts, const char** nameTable,
                                     char* nameStorage, std::size_t count)
{
    // Pairs with the release store below: a thread that sees true also sees the finished table.
    if (state.built.load(std::memory_order_acquire))
        return;
    std::call_once(state.once, [&] {
        BuildNameTable(rawTexts, nameTable, nameStorage, count);
        state.built.store(true, std::memory_order_release);
    });
}
