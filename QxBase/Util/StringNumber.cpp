/*
 * Turns numbers into text and text into numbers, and fills numbered placeholders. Formatting makes
 * plain digits first, then pads, then adds the sign; floating-point output goes through snprintf
 * and gets the user's separator afterwards. Parsing goes the other way: NormalizedNumberText
 * rewrites signs, digits and separators to what the C runtime reads, and the parsers then demand
 * that the whole text be used up. Two separators are at work, the user's, read once at load and
 * shared through a static, and the runtime's, asked for on each parse.
 */
#include <langinfo.h>
#include <locale.h>
#include <cinttypes>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "QxBase/Util/String.h"

// '.' until the locale has been read, so that a static initializer elsewhere that formats a
// number before ours has run still gets a sensible separator.
char String::UserDecimalSeparator = '.';

namespace {

// Reads the user's separator without touching the process locale, which belongs to the host.
// Only a one-byte ASCII separator is usable: the byte is substituted into and out of UTF-8 text.
char ReadUserDecimalSeparator()
{
    // A locale object of its own, limited to the numeric category, leaves the current locale of
    // the process as it is.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return '.';
    char separator = '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    if (radix && radix[0] != '\0' && radix[1] == '\0' && static_cast<unsigned char>(radix[0]) < 0x80) {
        separator = radix[0];
    }
    // The radix text belongs to the locale object, so its byte is copied before the object is
    // freed.
    freelocale(user);
    return separator;
}

// The variable exists for its initializer, which runs the read during dynamic initialization. The
// separator itself starts from a constant, so it already holds '.' before that.
const bool userDecimalSeparatorRead = [] {
    String::UserDecimalSeparator = ReadUserDecimalSeparator();
    return true;
}();

// The point strtod expects at this moment. It is asked for each time because the process may
// change its locale between calls.
char RuntimeDecimalPoint()
{
    const lconv* conventions = std::localeconv();
    if (!conventions || !conventions->decimal_point || conventions->decimal_point[0] == '\0')
        return '.';
    return conventions->decimal_point[0];
}

// The index is the digit's value, up to 35 for 'Z', so output in higher bases is upper case.
constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string PadLeft(std::string digits, unsigned width)
{
    // The width is a minimum and never cuts. Callers add the minus sign afterwards, so it is not
    // counted: -5 at width 3 is "-005".
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

std::string Digits32(uint32_t magnitude, unsigned base)
{
    // A base without digits in the table falls back to decimal; base 0 would divide by zero and
    // base 1 would never finish.
    if (base < 2 || base > 36)
        base = 10;
    // Filled from the end, as the lowest digit comes first: 255 in base 16 writes F, then F before
    // it. Base 2 needs at most 32 places.
    char buffer[33];
    char* end = buffer + sizeof buffer;
    char* p = end;
    // The body runs before the test so that zero gives "0" and not an empty text.
    do {
        *--p = kDigits[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    return std::string(p, end);
}

std::string Digits64(uint64_t magnitude, unsigned base)
{
    char buffer[4095];
    // Knows two bases only, 16 and decimal for everything else.
    std::snprintf(buffer, sizeof buffer, base == 16 ? "%" PRIX64 : "%" PRIu64, magnitude);
    return buffer;
}

// The value of a digit in bases up to 36; a byte that is no digit in any base is above them all.
unsigned DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned>(c - 'a') + 10;
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned>(c - 'A') + 10;
    return std::numeric_limits<unsigned>::max();
}

uint64_t Magnitude(int64_t value)
{
    // Subtracting in unsigned arithmetic is defined for the lowest value too, whose magnitude 2^63
    // does not fit int64_t.
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

String String::Arg(const String& argument) const
{
    const size_t length = text_.size();
    size_t best = length;
    // One above '9', so that any digit beats it. The strict comparison below keeps the first of
    // equal placeholders.
    char bestDigit = '9' + 1;
    for (size_t i = 0; length >= 2 && i + 1 < length; ++i) {
        const char next = text_[i + 1];
        if (text_[i] == '%' && next >= '0' && next <= '9' && next < bestDigit) {
            best = i;
            bestDigit = next;
        }
    }
    if (best == length)
        return *this + argument;
    // One placeholder is replaced per call: "%2 of %1" with "3" gives "%2 of 3", and a second call
    // with "7" gives "7 of 3". A placeholder inside the inserted text is open to later calls.
    std::string result = text_.substr(0, best);
    result += argument.text_;
    // A placeholder is two bytes long, so "%10" is "%1" followed by a plain 0.
    result.append(text_, best + 2, std::string::npos);
    return String(std::move(result));
}

String String::Arg(const char* argument) const
{
    return Arg(String(argument));
}

String String::Arg(int32_t value, unsigned base, unsigned width) const
{
    // In base 16 the bit pattern is shown, so -1 gives "FFFFFFFF"; calling Number with the signed
    // value would give "-1".
    return Arg(base == 16 ? Number(static_cast<uint32_t>(value), 16, width) : Number(value, base, width));
}

String String::Arg(uint32_t value, unsigned base, unsigned width) const
{
    return Arg(Number(value, base, width));
}

String String::Arg(int64_t value, unsigned width) const
{
    return Arg(Number(value, 10, width));
}

String String::Arg(uint64_t value, unsigned base, unsigned width) const
{
    return Arg(Number(value, base, width));
}

String String::Arg(int16_t value, unsigned width) const
{
    return Arg(Number(static_cast<int32_t>(value), 10, width));
}

String String::Arg(uint16_t value, unsigned base, unsigned width) const
{
    return Arg(Number(static_cast<uint32_t>(value), base, width));
}

String String::Arg(char value) const
{
    // Built from a count and a byte, so even a NUL becomes a text of length 1.
    return Arg(String(std::string(1, value)));
}

String String::Arg(long long value, unsigned base, unsigned width) const
{
    if (base != 16)
        return Arg(Number(static_cast<int64_t>(value), 10, width));
    const bool fits32 = value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
    // The cast to 32 bits drops the sign extension: -1 becomes FFFFFFFF, whereas -2147483649 is
    // out of range and keeps all 16 digits.
    const uint64_t pattern = fits32 ? static_cast<uint32_t>(value) : static_cast<uint64_t>(value);
    return Arg(Number(pattern, 16, width));
}

String String::Arg(unsigned long long value, unsigned base, unsigned width) const
{
    return Arg(Number(static_cast<uint64_t>(value), base == 16 ? 16 : 10, width));
}

String String::Number(uint32_t value, unsigned base, unsigned width)
{
    return String(PadLeft(Digits32(value, base), width));
}

String String::Number(int32_t value, unsigned base, unsigned width)
{
    // Negated as unsigned because -2147483648 has no positive int32_t counterpart; the result is
    // 2147483648.
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    std::string text = PadLeft(Digits32(magnitude, base), width);
    // The sign is written in every base here, so -255 in base 16 is "-FF".
    if (value < 0)
        text.insert(0, 1, '-');
    return String(std::move(text));
}

String String::Number(uint64_t value, unsigned base, unsigned width)
{
    return String(PadLeft(Digits64(value, base == 16 ? 16 : 10), width));
}

String String::Number(int64_t value, unsigned base, unsigned width)
{
    // Base 16 shows the 64-bit two's complement pattern without a sign, so -1 is sixteen F digits.
    if (base == 16)
        return String(PadLeft(Digits64(static_cast<uint64_t>(value), 16), width));
    std::string text = PadLeft(Digits64(Magnitude(value), 10), width);
    if (value < 0)
        text.insert(0, 1, '-');
    return String(std::move(text));
}

String String::Number(long long value, unsigned base, unsigned width)
{
    return Number(static_cast<int64_t>(value), base, width);
}

String String::Number(unsigned long long value, unsigned base, unsigned width)
{
    return Number(static_cast<uint64_t>(value), base, width);
}

String String::Number(double value, std::optional<unsigned> precision, char format)
{
    // strchr also finds the terminator of the list, so a NUL format needs the second test.
    if (!std::strchr("efgEFG", format) || format == '\0')
        format = 'f';
    char pattern[8];
    if (precision) {
        // The cap of 99 keeps the longest pattern, such as "%.99f", at five characters plus the
        // terminator, within the eight bytes.
        std::snprintf(pattern, sizeof pattern, "%%.%u%c", std::min(*precision, 99u), format);
    } else {
        std::snprintf(pattern, sizeof pattern, "%%%c", format);
    }
    if ((format == 'f' || format == 'F') && precision) {
        // Values that round to zero print without a sign: -0.004 at two places is "0.00".
        const float threshold = 0.5f * std::pow(10.0f, -static_cast<float>(*precision));
        // Narrowing a double beyond the float range is undefined, so such values skip the
        // comparison. They are far from rounding to zero anyway.
        const bool fitsFloat = std::fabs(value) <= std::numeric_limits<float>::max();
        if (fitsFloat && std::fabs(static_cast<float>(value)) < threshold)
            value = 0.0;
    }
    // The largest double has 309 digits before the point; with a sign, the point and 99 places it
    // still fits.
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    std::string text(buffer);
    const char separator = UserDecimalSeparator;
    // snprintf writes the runtime's point, which may be '.' or ','. No grouping is asked for, so
    // either byte can only be the decimal point.
    for (char& c : text) {
        if ((c == '.' && separator != '.') || (c == ',' && separator != ','))
            c = separator;
    }
    return String(std::move(text));
}

String String::NormalizedNumberText() const
{
    // Keeps the null flag of a null text.
    if (text_.empty())
        return *this;
    const char point = RuntimeDecimalPoint();
    const char user = UserDecimalSeparator;
    std::string text = Trimmed().text_;
    // A dot, a comma and the user's separator all count as the decimal point, never as grouping:
    // "1,5" and "1.5" read alike, while "1,234.5" ends up with two points and is refused by
    // ToFloat.
    for (char& c : text) {
        if ((c == '.' && point != '.') || (c == ',' && point != ',') || (c == user && point != user))
            c = point;
    }
    // Full-width forms and the minus sign, mapped on the UTF-8 bytes directly: a text that is not
    // valid UTF-8 keeps its bytes and so fails to parse instead of turning into an empty text.
    std::string mapped;
    mapped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
        // The forms mapped here are three bytes long, so all three must be present before at(2) is
        // read. Each match skips two bytes and the loop steps over the third.
        if (i + 2 < text.size()) {
            if (at(0) == 0xE2 && at(1) == 0x88 && at(2) == 0x92) {  // U+2212 minus sign
                mapped.push_back('-');
                i += 2;
                continue;
            }
            if (at(0) == 0xE3 && at(1) == 0x80 && at(2) == 0x82) {  // U+3002 ideographic full stop
                mapped.push_back(point);
                i += 2;
                continue;
            }
            if (at(0) == 0xEF && at(1) == 0xBC) {
                const unsigned char last = at(2);
                // The last byte alone tells these forms apart: EF BC 95 has 0x95 - 0x90 = 5 and
                // becomes '5'.
                if (last == 0x8D || last == 0x8E || (last >= 0x90 && last <= 0x99)) {  // U+FF0D, U+FF0E, U+FF10..19
                    mapped.push_back(last == 0x8D ? '-' : last == 0x8E ? point : static_cast<char>('0' + last - 0x90));
                    i += 2;
                    continue;
                }
            }
        }
        mapped.push_back(text[i]);
    }
    return String(std::move(mapped));
}

bool String::IsDigitOfBase(char c, unsigned base)
{
    // A byte that is no digit has the largest unsigned value, which is below no base.
    return DigitValue(c) < base;
}

std::optional<uint32_t> String::ParseDigits(const char*& position, uint32_t& remaining, unsigned base)
{
    // With no digit at the start the result is 0 and nothing is consumed, so callers check for a
    // first digit beforehand.
    uint32_t value = 0;
    while (remaining > 0 && IsDigitOfBase(*position, base)) {
        // Computed in 64 bits so that the overflow can be seen: 4294967295 is accepted, 4294967296
        // is not. On failure position stays on the digit that was too much.
        const uint64_t next = static_cast<uint64_t>(value) * base + DigitValue(*position);
        if (next > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
        value = static_cast<uint32_t>(next);
        ++position;
        --remaining;
    }
    return value;
}

namespace {

bool IsBlankByte(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The shape shared by the integer parsers: blanks, an optional sign, digits, blanks.
struct IntegerText {
    // Points into the String given to the constructor, which must outlive this object; the parsers
    // keep it in a local variable.
    const char* position;
    uint32_t remaining;
    bool negative = false;

    // Counts all stored bytes, so a NUL inside the text does not pass for its end and makes the
    // parse fail.
    explicit IntegerText(const String& text) : position(text.CString()), remaining(text.Length()) {}

    void SkipBlanks()
    {
        while (remaining > 0 && IsBlankByte(*position))
            Advance();
    }
    bool Take(char c)
    {
        // Consumes the byte only when it matches; otherwise nothing moves and another sign can be
        // tried.
        if (remaining == 0 || *position != c)
            return false;
        Advance();
        return true;
    }
    void Advance()
    {
        // At least one byte must remain, or the unsigned count would wrap.
        ++position;
        --remaining;
    }
    bool OnlyBlanksLeft()
    {
        SkipBlanks();
        return remaining == 0;
    }
    // The start of a signed decimal: blanks, one '+' or '-', then a digit must follow.
    bool TakeSignedStart()
    {
        SkipBlanks();
        // One sign at most is taken: in "+-5" the plus is consumed, the minus is no digit, and the
        // start is refused. So is "- 5".
        negative = Take('-');
        if (!negative)
            Take('+');
        return remaining != 0 && String::IsDigitOfBase(*position, 10);
    }
};

}  // namespace

std::optional<int32_t> String::ToInt() const
{
    const String prepared = NormalizedNumberText();
    // An empty or blank text counts as 0 here and in ToInt64, while ToUInt gives no value for it.
    if (prepared.IsEmpty())
        return 0;
    IntegerText text(prepared);
    if (!text.TakeSignedStart())
        return std::nullopt;
    const std::optional<uint32_t> magnitude = ParseDigits(text.position, text.remaining, 10);
    // Whatever follows the digits must be blank, so "12a" and "1.5" give no value instead of 12
    // and 1.
    if (!magnitude || !text.OnlyBlanksLeft())
        return std::nullopt;
    // The negative side reaches one further, so -2147483648 is accepted and +2147483648 is not.
    const uint32_t limit = text.negative ? 2147483648u : 2147483647u;
    if (*magnitude > limit)
        return std::nullopt;
    return text.negative ? static_cast<int32_t>(0u - *magnitude) : static_cast<int32_t>(*magnitude);
}

std::optional<uint32_t> String::ToUInt(unsigned base) const
{
    // A base outside 2..36 has no digit alphabet; reading with it would be guesswork.
    if (base < 2 || base > 36)
        return std::nullopt;
    const String prepared = NormalizedNumberText();
    if (prepared.IsEmpty())
        return std::nullopt;
    IntegerText text(prepared);
    text.SkipBlanks();
    // Only a plus is taken; a minus is no digit in any base and makes the parse fail. No prefix is
    // known either, so "0x1F" in base 16 stops at the 'x'.
    text.Take('+');
    if (text.remaining == 0 || !IsDigitOfBase(*text.position, base))
        return std::nullopt;
    const std::optional<uint32_t> value = ParseDigits(text.position, text.remaining, base);
    if (!value || !text.OnlyBlanksLeft())
        return std::nullopt;
    return value;
}

std::optional<int64_t> String::ToInt64() const
{
    const String prepared = NormalizedNumberText();
    if (prepared.IsEmpty())
        return 0;
    IntegerText text(prepared);
    if (!text.TakeSignedStart())
        return std::nullopt;
    // ParseDigits stops at 32 bits, so the digits are gathered here.
    uint64_t magnitude = 0;
    while (text.remaining > 0 && IsDigitOfBase(*text.position, 10)) {
        const unsigned digit = static_cast<unsigned>(*text.position - '0');
        // Tested before multiplying, as the product could wrap unnoticed: 1844674407370955161 * 10
        // + 5 is exactly the largest uint64_t.
        if (magnitude > 1844674407370955161ull || (magnitude == 1844674407370955161ull && digit > 5))
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
        text.Advance();
    }
    if (!text.OnlyBlanksLeft())
        return std::nullopt;
    const uint64_t limit = text.negative ? 9223372036854775808ull : 9223372036854775807ull;
    if (magnitude > limit)
        return std::nullopt;
    // The unsigned subtraction also covers the lowest value, whose magnitude 9223372036854775808
    // does not fit int64_t.
    return text.negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

std::optional<float> String::ToFloat() const
{
    // An empty text has no float value, unlike in ToInt, where it is 0.
    if (IsEmpty())
        return std::nullopt;
    const String prepared = NormalizedNumberText();
    const char* begin = prepared.CString();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // strtod stops at the first byte it cannot use. Comparing with the full length refuses
    // trailing text, a second decimal point and a NUL inside the text.
    if (end != begin + prepared.Length())
        return std::nullopt;
    // strtod also reads "nan", "inf" and hexadecimal forms; none of them is a number a user types
    // into a parameter, and a non-finite value must never reach the processing code.
    if (std::strchr(begin, 'x') || std::strchr(begin, 'X'))
        return std::nullopt;
    // Checked before narrowing: converting a double beyond the float range is undefined.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    // Magnitudes too small for a float pass the range test and come out as 0, such as 1e-50.
    return static_cast<float>(value);
}
