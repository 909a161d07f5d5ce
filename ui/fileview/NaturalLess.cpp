/*
 * Walks two names in step, one run at a time, and lets the first pair of runs that differ decide.
 * A run holds one kind of byte, so its first byte picks the comparer.
 */
#include "ui/fileview/NaturalLess.h"

#include <algorithm>
#include <string_view>

namespace UI {

namespace {

bool IsNumberByte(char c)
{
    // Where char is signed, 0xB2 would be negative and match none of the constants.
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= '0' && byte <= '9') || byte == 0xB2 || byte == 0xB3 || byte == 0xB9 || byte == 0xBC ||
           byte == 0xBD || byte == 0xBE;
}

// The run that starts at `at`, which must be inside the text.
std::string_view RunAt(std::string_view text, size_t at)
{
    const bool number = IsNumberByte(text[at]);
    // Starting one past `at` keeps a run from being empty, so the loop in NaturalLess always
    // advances.
    size_t end = at + 1;
    while (end < text.size() && IsNumberByte(text[end]) == number)
        ++end;
    return text.substr(at, end - at);
}

// Negative, zero or positive as a sorts before, with or after b.
int CompareNumberRuns(std::string_view a, std::string_view b)
{
    // For "000" the search gives npos, which substr would reject with an exception; min turns it
    // into an empty view.
    const std::string_view digitsA = a.substr(std::min(a.find_first_not_of('0'), a.size()));
    const std::string_view digitsB = b.substr(std::min(b.find_first_not_of('0'), b.size()));
    // With leading zeros gone, the longer run is larger ("99" before "100"); nothing is converted,
    // so long runs cannot overflow.
    if (digitsA.size() != digitsB.size())
        return digitsA.size() < digitsB.size() ? -1 : 1;
    for (size_t i = 0; i < digitsA.size(); ++i) {
        const auto x = static_cast<unsigned char>(digitsA[i]);
        const auto y = static_cast<unsigned char>(digitsB[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // This settles the order before later runs are seen: "a7z" precedes "a07b".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

int CompareTextRuns(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // Bytes from 0x80 up become negative and sort before ASCII.
        const auto x = static_cast<signed char>(a[i]);
        const auto y = static_cast<signed char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

}  // namespace

bool NaturalLess(const String& a, const String& b)
{
    const std::string_view left(a.Bytes());
    const std::string_view right(b.Bytes());
    size_t i = 0;
    size_t j = 0;
    while (i < left.size() && j < right.size()) {
        const std::string_view runA = RunAt(left, i);
        const std::string_view runB = RunAt(right, j);
        const bool numberA = IsNumberByte(runA.front());
        const bool numberB = IsNumberByte(runB.front());
        if (numberA != numberB)
            return numberA;
        const int order = numberA ? CompareNumberRuns(runA, runB) : CompareTextRuns(runA, runB);
        if (order != 0)
            return order < 0;
        i += runA.size();
        j += runB.size();
    }
    // Equal texts give false, as a strict ordering must.
    return i >= left.size() && j < right.size();
}

}  // namespace UI
