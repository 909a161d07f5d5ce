/*
 * Builds the text operations on two views of the same bytes. Comparison with == and <=, substring
 * search, case mapping and the wide conversion stop at the first NUL, while cutting, inserting,
 * splitting and trimming work on the full stored length. Cutting and searching return new strings
 * or byte positions, and only Resize, Truncate, Insert, Remove, += and assignment change the
 * object. A set null flag goes with empty bytes, so each path that can put bytes into a null text
 * must clear the flag. Case is folded for ASCII letters alone, which keeps byte positions the same
 * in a folded copy.
 */
#include "QxBase/Util/String.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsBlank(char c)
{
    // The range takes in tab, line feed, vertical tab, form feed and carriage return. Bytes of
    // multi-byte characters fall outside it whether char is signed or not, so trimming cannot
    // split a character.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char FoldCase(char c)
{
    // One byte maps to one byte and non-ASCII bytes pass through, so an index found in a folded
    // copy is valid in the original.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A cut may leave the first bytes of a multi-byte character at the end; they are blanked rather
// than removed so that the length stays what the caller asked for.
void BlankIncompleteTail(std::string& text)
{
    // A last byte below 0x80 is a whole character, so nothing can have been cut.
    if (text.empty() || static_cast<unsigned char>(text.back()) < 0x80)
        return;
    // Walks back over continuation bytes (10xxxxxx) to the nearest byte whose two top bits are
    // set, which starts a multi-byte character.
    size_t lead = text.size();
    while (lead > 0) {
        --lead;
        if ((static_cast<unsigned char>(text[lead]) & 0xC0) == 0xC0)
            break;
        // No start byte anywhere: the text is left as it is.
        if (lead == 0)
            return;
    }
    if ((static_cast<unsigned char>(text[lead]) & 0xC0) != 0xC0)
        return;
    // The leading one bits of the start byte give the sequence length: 0xE2 is 11100010, so three
    // bytes. If only 0xE2 0x82 are there, lead + 3 exceeds the size and both bytes become NUL.
    unsigned announced = 0;
    for (unsigned char bits = static_cast<unsigned char>(text[lead]); (bits & 0x80) && announced < 7; bits <<= 1) {
        ++announced;
    }
    if (lead + announced <= text.size())
        return;
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(lead), text.end(), '\0');
}

// Stands in for ill-formed input in both directions, UTF-8 to UTF-16 and back.
constexpr char16_t kReplacement = 0xFFFD;

// Reads UTF-8 as the target platform's conversion does: every well-formed character is kept, and
// each ill-formed piece (a stray or cut sequence, an overlong form, an encoded surrogate, a value
// above U+10FFFF, a byte that never starts a character) becomes one U+FFFD. A piece is the longest
// start of a well-formed sequence that is there, or one byte when there is none, so the bytes
// after it are read again on their own.
void DecodeUtf8(const char* text, std::u16string& out)
{
    // Unsigned bytes are needed for the range tests below; with a signed char, bytes from 0x80 up
    // would compare as negative.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char b0 = *p;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++p;
            continue;
        }
        int extra = 0;
        // Only the second byte ever has a narrower range than 0x80..0xBF. Narrowing it there
        // rejects overlong forms, surrogates and too large values before any code is built.
        unsigned char secondLow = 0x80;
        unsigned char secondHigh = 0xBF;
        char32_t code = 0;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII; they
        // end in the replacement branch.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1;
            code = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2;
            code = b0 & 0x0F;
            if (b0 == 0xE0)
                secondLow = 0xA0;  // shorter forms are overlong
            if (b0 == 0xED)
                secondHigh = 0x9F;  // above are the surrogates
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3;
            code = b0 & 0x07;
            if (b0 == 0xF0)
                secondLow = 0x90;
            if (b0 == 0xF4)
                secondHigh = 0x8F;  // above is beyond U+10FFFF
        } else {
            out.push_back(kReplacement);
            ++p;
            continue;
        }
        ++p;
        bool complete = true;
        for (int i = 0; i < extra; ++i, ++p) {
            const unsigned char low = i == 0 ? secondLow : 0x80;
            const unsigned char high = i == 0 ? secondHigh : 0xBF;
            // The byte that does not fit is not consumed, so it is read again as a possible start:
            // E2 82 41 gives U+FFFD and then 'A'.
            if (*p < low || *p > high) {  // also stops at the terminating NUL
                complete = false;
                break;
            }
            code = (code << 6) | (*p & 0x3F);
        }
        if (!complete) {
            out.push_back(kReplacement);
        } else if (code >= 0x10000) {
            // Splits the 20 bits above 0x10000 into a surrogate pair. U+1F600 leaves 0xF600, whose
            // upper ten bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
}

// Reads one character; an unpaired surrogate gives false.
bool NextUtf16(const char16_t*& p, char32_t& code)
{
    // The unit is consumed even when the result is false, so the caller's loop always moves on. It
    // must not be the terminator, since the next unit may be looked at.
    const char16_t unit = *p++;
    if (unit < 0xD800 || unit > 0xDFFF) {
        code = unit;
        return true;
    }
    // On failure the second unit stays unread: D800 0041 fails once, and 'A' is then read
    // normally.
    if (unit >= 0xDC00 || *p < 0xDC00 || *p > 0xDFFF)
        return false;
    code = 0x10000 + ((static_cast<char32_t>(unit - 0xD800) << 10) | static_cast<char32_t>(*p - 0xDC00));
    ++p;
    return true;
}

// Writes one to four bytes, six bits in each continuation byte: U+20AC becomes E2 82 AC. The code
// must not be a surrogate, which holds because NextUtf16 refuses lone ones and joins pairs.
void AppendUtf8(char32_t code, std::string& out)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace

// A null pointer is recorded in the flag and replaced by an empty literal, as std::string must not
// be built from null.
String::String(const char* text) : null_(text == nullptr), text_(text ? text : "")
{
}

String::String(const char* text, uint32_t maxLength) : null_(text == nullptr)
{
    // strnlen looks at no more than maxLength bytes, so the source needs no terminator when it is
    // at least that long.
    if (text)
        text_.assign(text, strnlen(text, maxLength));
}

// The result is not null even for empty bytes, and NULs inside the bytes are kept.
String::String(std::string&& bytes) : null_(false), text_(std::move(bytes))
{
}

String::String(String&& other) noexcept : null_(other.null_), text_(std::move(other.text_))
{
    // A moved-from std::string has unspecified content; clearing it keeps a null source empty and
    // makes any other source an empty text.
    other.text_.clear();
}

String& String::operator=(String&& other) noexcept
{
    // Without this test a self-move would clear its own text.
    if (this != &other) {
        null_ = other.null_;
        text_ = std::move(other.text_);
        other.text_.clear();
    }
    return *this;
}

String& String::operator=(const char* text)
{
    // The temporary copies the bytes before the old ones are released, so the pointer may lead
    // into this String's own buffer.
    return *this = String(text);
}

String String::FromWide(const char16_t* text, int flag)
{
    // A null pointer gives a null String, whereas an empty wide text gives an empty one that is
    // not null.
    if (!text)
        return String();
    std::string out;
    const char16_t* p = text;
    while (*p) {
        // A surrogate pair is read as one character, so it yields a single '?' on the Latin-1
        // path. There, codes 0x80 to 0xFF become one raw byte each, which is not UTF-8.
        char32_t code = 0;
        const bool valid = NextUtf16(p, code);
        if (flag == 1) {
            // As the target platform's conversion does: an unpaired surrogate becomes U+FFFD.
            AppendUtf8(valid ? code : kReplacement, out);
        } else {
            // The ANSI path never fails: whatever Latin-1 cannot show becomes '?'.
            out.push_back(valid && code <= 0xFF ? static_cast<char>(code) : '?');
        }
    }
    return String(std::move(out));
}

char String::CharAt(uint32_t position) const
{
    // Past the end the answer is NUL, the same as for a NUL stored in the text.
    return position < text_.size() ? text_[position] : '\0';
}

String::Wide String::ToWide() const
{
    std::u16string units;
    DecodeUtf8(text_.c_str(), units);
    // One unit more than the text for the terminator. A null String therefore gives a buffer
    // holding just the terminator, not a null pointer.
    std::shared_ptr<char16_t[]> buffer(new char16_t[units.size() + 1]);
    std::copy(units.begin(), units.end(), buffer.get());
    buffer[units.size()] = u'\0';
    return buffer;
}

bool String::operator==(const String& other) const
{
    // Bytes after a NUL do not count, so a text whose cut tail was blanked equals the text without
    // that tail. The null flag is not compared.
    return std::strcmp(text_.c_str(), other.text_.c_str()) == 0;
}

bool String::operator==(const char* other) const
{
    // A null pointer equals nothing here, not even a null String.
    return other != nullptr && std::strcmp(text_.c_str(), other) == 0;
}

bool String::operator<=(const String& other) const
{
    return std::strcmp(text_.c_str(), other.text_.c_str()) <= 0;
}

bool String::operator<(const String& other) const
{
    // Orders by all stored bytes, as unsigned values, and puts a prefix before the longer text.
    // For valid UTF-8 this is code point order.
    const size_t common = std::min(text_.size(), other.text_.size());
    const int order = std::memcmp(text_.data(), other.text_.data(), common);
    return order < 0 || (order == 0 && text_.size() < other.text_.size());
}

String operator+(const String& a, const String& b)
{
    String result(a);
    result += b;
    return result;
}

String operator+(const char* a, const String& b)
{
    return String(a) + b;
}

String& String::operator+=(const String& b)
{
    // Appending an empty text leaves the null flag alone, so null plus empty stays null.
    if (!b.text_.empty()) {
        text_ += b.text_;
        null_ = false;
    }
    return *this;
}

String String::Left(uint32_t n) const
{
    // A length beyond the end gives the whole text. The result is not null even when this String
    // is, and a cut character keeps its partial bytes.
    return String(text_.substr(0, n));
}

String String::Right(uint32_t n) const
{
    // The limit keeps the subtraction below from wrapping when n exceeds the length.
    const size_t count = std::min<size_t>(n, text_.size());
    return String(text_.substr(text_.size() - count));
}

String String::Mid(uint32_t position, std::optional<uint32_t> count) const
{
    // A start at or past the end gives a null String, even when it is exactly the length.
    if (position >= text_.size())
        return String();
    return String(text_.substr(position, count ? *count : std::string::npos));
}

String String::Section() const
{
    // Takes what lies between the first two bars: "a|b|c" gives "b" and "a||c" an empty text,
    // while fewer than two bars give null.
    const size_t first = text_.find('|');
    if (first == std::string::npos)
        return String();
    const size_t second = text_.find('|', first + 1);
    if (second == std::string::npos)
        return String();
    return String(text_.substr(first + 1, second - first - 1));
}

void String::Truncate(uint32_t n)
{
    // Only shortens; a larger n changes neither the bytes nor the null flag.
    if (n < text_.size())
        Resize(n);
}

void String::Resize(uint32_t n)
{
    // Growing appends NULs, which count in Length but end the text for CString. Cutting inside a
    // character, such as a two-byte one to length 1, leaves a NUL in its place.
    text_.resize(n, '\0');
    null_ = false;
    BlankIncompleteTail(text_);
}

void String::Insert(uint32_t position, const String& s)
{
    // A position past the end appends. Unlike +=, inserting an empty text also makes a null String
    // non-null.
    text_.insert(std::min<size_t>(position, text_.size()), s.text_);
    null_ = false;
}

void String::Remove(uint32_t position, std::optional<uint32_t> count)
{
    if (position >= text_.size())
        return;
    // Working from the bytes that remain avoids adding position and count, which could overflow.
    const size_t rest = text_.size() - position;
    const size_t n = count ? std::min<size_t>(*count, rest) : rest;
    if (n == 0)
        return;
    text_.erase(position, n);
    null_ = false;
}

bool String::StartsWith(const String& prefix, bool caseSensitive) const
{
    // A longer prefix can never match. An empty one matches any text, the null String included.
    if (text_.size() < prefix.text_.size())
        return false;
    const String head = Left(prefix.Length());
    return caseSensitive ? head == prefix : head.ToLower() == prefix.ToLower();
}

bool String::EndsWith(const String& suffix, bool caseSensitive) const
{
    if (text_.size() < suffix.text_.size())
        return false;
    const String tail = Right(suffix.Length());
    return caseSensitive ? tail == suffix : tail.ToLower() == suffix.ToLower();
}

std::optional<uint32_t> String::IndexOf(char c, uint32_t from, bool caseSensitive) const
{
    const char wanted = caseSensitive ? c : FoldCase(c);
    // Runs over all stored bytes, so NUL can itself be searched for. A start past the end finds
    // nothing.
    for (size_t i = from; i < text_.size(); ++i) {
        const char here = caseSensitive ? text_[i] : FoldCase(text_[i]);
        if (here == wanted)
            return static_cast<uint32_t>(i);
    }
    return std::nullopt;
}

std::optional<uint32_t> String::IndexOf(const char* text, bool caseSensitive) const
{
    // An empty text contains nothing, not even an empty needle; in a text that does not start
    // empty, an empty needle is found at 0.
    if (IsEmpty() || text == nullptr)
        return std::nullopt;
    const String haystack = caseSensitive ? *this : ToLower();
    const String needle = caseSensitive ? String(text) : String(text).ToLower();
    const char* found = std::strstr(haystack.CString(), needle.CString());
    if (!found)
        return std::nullopt;
    return static_cast<uint32_t>(found - haystack.CString());
}

bool String::Contains(char c) const
{
    return IndexOf(c, 0, true).has_value();
}

bool String::Contains(const String& text, bool caseSensitive) const
{
    return IndexOf(text.CString(), caseSensitive).has_value();
}

String String::Replace(char from, char to) const
{
    // Copies only up to the first NUL, and the result is not null even for a null source.
    std::string copy(text_.c_str());
    std::replace(copy.begin(), copy.end(), from, to);
    return String(std::move(copy));
}

String String::Replace(const String& from, const String& to) const
{
    if (null_)
        return String();
    if (text_.empty())
        return String("");
    // An empty pattern would match everywhere without moving p, and the loop would never end.
    if (from.text_.empty())
        return *this;
    // Starts out null and stays so if nothing is ever added: "aa" with "a" replaced by an empty
    // text gives a null String.
    String result;
    const size_t length = text_.size();
    const size_t fromLength = from.text_.size();
    size_t p = 0;
    while (p < length) {
        // Inserted text is not searched again and matches do not overlap: "aaa" with "aa" replaced
        // by "b" gives "ba".
        if (fromLength <= length - p && std::strncmp(text_.c_str() + p, from.text_.c_str(), fromLength) == 0) {
            result += to;
            p += fromLength;
        } else {
            result.text_.push_back(text_[p]);
            result.null_ = false;
            ++p;
        }
    }
    return result;
}

void String::Split(char separator, std::vector<String>& output) const
{
    output.clear();
    size_t start = 0;
    size_t found = text_.find(separator);
    // With no separator the one piece is the text itself, null flag included.
    if (found == std::string::npos) {
        output.push_back(*this);
        return;
    }
    while (found != std::string::npos) {
        output.push_back(String(text_.substr(start, found - start)));
        start = found + 1;
        found = text_.find(separator, start);
    }
    // The rest after the last separator is a piece too, so n separators give n + 1 pieces. After a
    // trailing separator Mid starts at the end, and that piece is null.
    output.push_back(Mid(static_cast<uint32_t>(start)));
}

std::vector<String> SplitString(char separator, const String& text)
{
    std::vector<String> pieces;
    if (!text.IsEmpty())
        text.Split(separator, pieces);
    return pieces;
}

String String::Join(const std::vector<String>& items, const String& separator)
{
    String result;
    for (size_t i = 0; i < items.size(); ++i) {
        result += items[i];
        // Empty items still get their separators: "a" and an empty item joined by "," give "a,".
        if (i + 1 < items.size())
            result += separator;
    }
    return result;
}

namespace {

// Case mapping works on the NUL-terminated view, so a text that starts with NUL maps to nothing.
String MapCase(const String& text, char (*map)(char))
{
    // Returned unchanged so that a null text stays null.
    if (text.IsEmpty())
        return text;
    std::string mapped(text.CString());
    if (mapped.empty())
        return String();
    std::transform(mapped.begin(), mapped.end(), mapped.begin(), map);
    return String(std::move(mapped));
}

char ToUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

String String::ToLower() const
{
    return MapCase(*this, FoldCase);
}

String String::ToUpper() const
{
    return MapCase(*this, ToUpperAscii);
}

String String::Trimmed() const
{
    // With no blank at either end the text is returned as it is, keeping its null flag when empty.
    if (text_.empty() || (!IsBlank(text_.front()) && !IsBlank(text_.back())))
        return *this;
    size_t first = 0;
    while (first < text_.size() && IsBlank(text_[first]))
        ++first;
    // For a text of blanks only, first is already at the end, so this loop stops at once and the
    // result is empty but not null.
    size_t last = text_.size();
    while (last > first && IsBlank(text_[last - 1]))
        --last;
    return String(text_.substr(first, last - first));
}

String String::Simplified() const
{
    if (text_.empty())
        return *this;
    std::string out;
    out.reserve(text_.size());
    size_t i = 0;
    while (i < text_.size()) {
        while (i < text_.size() && IsBlank(text_[i]))
            ++i;
        while (i < text_.size() && !IsBlank(text_[i]))
            out.push_back(text_[i++]);
        // The space is added before it is known whether another word follows: " a  b " first gives
        // "a b ", and the last space is dropped after the loop.
        if (i < text_.size())
            out.push_back(' ');
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    // Text that lost no bytes keeps its tail untouched, even an incomplete one.
    const bool shorter = out.size() < text_.size();
    String result(std::move(out));
    if (shorter)
        BlankIncompleteTail(result.text_);
    return result;
}
