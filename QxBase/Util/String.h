#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// The text type of the whole system: UTF-8 bytes plus a null flag, so that "no value" (null) can be
// told apart from an empty text. Lengths and positions are bytes. A null String compares equal to
// an empty one. Numbered-placeholder formatting ("%1".."%9", lowest first) and number conversion
// with the user's decimal separator live here too.
class String {
public:
    // NUL-terminated UTF-16 text with shared, atomically counted ownership.
    using Wide = std::shared_ptr<const char16_t[]>;

    String() = default;
    String(const char* text);  // NOLINT: implicit on purpose, texts are passed as literals everywhere
    String(const char* text, uint32_t maxLength);
    explicit String(std::string&& bytes);
    String(const String&) = default;
    String(String&& other) noexcept;
    String& operator=(const String&) = default;
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);

    // flag 1: the wide text is converted to UTF-8, an unpaired surrogate becoming U+FFFD; any
    // other flag: to the ANSI code page (Latin-1 here, unmappable characters as '?').
    static String FromWide(const char16_t* text, int flag = 1);

    bool IsNull() const { return null_; }
    uint32_t Length() const { return static_cast<uint32_t>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    const char* CString() const { return text_.c_str(); }
    const char* Data() const { return text_.empty() ? nullptr : text_.data(); }
    char CharAt(uint32_t position) const;
    // The UTF-16 form of the text up to its first NUL; each ill-formed piece of UTF-8 becomes
    // U+FFFD and the rest of the text survives.
    Wide ToWide() const;
    // The bytes as they are, for code that hands them to std:: or third-party interfaces.
    const std::string& Bytes() const { return text_; }

    bool operator==(const String& other) const;
    bool operator==(const char* other) const;
    bool operator<=(const String& other) const;
    bool operator<(const String& other) const;

    friend String operator+(const String& a, const String& b);
    friend String operator+(const char* a, const String& b);
    String& operator+=(const String& b);

    String Left(uint32_t n) const;
    String Right(uint32_t n) const;
    String Mid(uint32_t position, std::optional<uint32_t> count = std::nullopt) const;
    String Section() const;
    void Truncate(uint32_t n);
    void Resize(uint32_t n);
    void Insert(uint32_t position, const String& s);
    void Remove(uint32_t position, std::optional<uint32_t> count = std::nullopt);

    bool StartsWith(const String& prefix, bool caseSensitive = true) const;
    bool EndsWith(const String& suffix, bool caseSensitive = true) const;
    std::optional<uint32_t> IndexOf(char c, uint32_t from = 0, bool caseSensitive = true) const;
    std::optional<uint32_t> IndexOf(const char* text, bool caseSensitive = true) const;
    bool Contains(char c) const;
    // Whether IndexOf finds the text; an empty String contains nothing.
    bool Contains(const String& text, bool caseSensitive = true) const;

    String Replace(char from, char to) const;
    String Replace(const String& from, const String& to) const;
    void Split(char separator, std::vector<String>& output) const;
    static String Join(const std::vector<String>& items, const String& separator);

    String ToLower() const;
    String ToUpper() const;
    String Trimmed() const;
    String Simplified() const;

    // Placeholder substitution: the lowest-numbered "%0".."%9" (first on ties) is replaced; with no
    // placeholder left the argument is appended.
    String Arg(const String& argument) const;
    String Arg(const char* argument) const;
    String Arg(int32_t value, unsigned base = 10, unsigned width = 0) const;
    String Arg(uint32_t value, unsigned base = 10, unsigned width = 0) const;
    String Arg(int64_t value, unsigned width = 0) const;
    String Arg(uint64_t value, unsigned base = 10, unsigned width = 0) const;
    String Arg(int16_t value, unsigned width = 0) const;
    String Arg(uint16_t value, unsigned base = 10, unsigned width = 0) const;
    String Arg(char value) const;
    // Floating-point values through Number; a negative precision means none. A template so that an
    // integer argument with a base (Arg(n, 16)) never competes with it.
    template <std::floating_point F, std::integral P = int>
    String Arg(F value, P precision = -1, char format = 'f') const
    {
        return Arg(Number(static_cast<double>(value), ToPrecision(precision), format));
    }
    // The 32-bit "long" pair of the target platform; on this platform 'long long' is the distinct
    // 64-bit type, so these take it: base 16 gives the 32-bit pattern for every value a 32-bit long
    // can hold (-1 is "FFFFFFFF") and the full 64-bit pattern beyond that, so that no digits are
    // lost; any other base gives decimal.
    String Arg(long long value, unsigned base = 10, unsigned width = 0) const;
    String Arg(unsigned long long value, unsigned base = 10, unsigned width = 0) const;

    static String Number(uint32_t value, unsigned base = 10, unsigned width = 0);
    static String Number(int32_t value, unsigned base = 10, unsigned width = 0);
    static String Number(uint64_t value, unsigned base = 10, unsigned width = 0);
    static String Number(int64_t value, unsigned base = 10, unsigned width = 0);
    static String Number(long long value, unsigned base = 10, unsigned width = 0);
    static String Number(unsigned long long value, unsigned base = 10, unsigned width = 0);
    static String Number(double value, std::optional<unsigned> precision = std::nullopt, char format = 'f');
    // Number(x, 2, 'f') with a plain integer precision; a negative precision means none.
    template <std::floating_point F, std::integral P>
    static String Number(F value, P precision, char format = 'f')
    {
        return Number(static_cast<double>(value), ToPrecision(precision), format);
    }

    std::optional<int32_t> ToInt() const;
    std::optional<uint32_t> ToUInt(unsigned base = 10) const;
    std::optional<int64_t> ToInt64() const;
    // Finite decimal values only: "nan", "inf", hexadecimal forms and values beyond the float range
    // give no value, so that no typed text can hand a non-finite number to parameters or processing.
    std::optional<float> ToFloat() const;
    String NormalizedNumberText() const;
    static bool IsDigitOfBase(char c, unsigned base);
    // Advances position and remaining past the digits read; no value when they overflow 32 bits.
    static std::optional<uint32_t> ParseDigits(const char*& position, uint32_t& remaining, unsigned base);

    // Read once from the user's locale while the library loads ('.' until then, and when the locale
    // has no one-byte separator); only read afterwards, except by tests that set it.
    static char UserDecimalSeparator;

private:
    template <std::integral P>
    static std::optional<unsigned> ToPrecision(P precision)
    {
        if constexpr (std::is_signed_v<P>) {
            if (precision < 0)
                return std::nullopt;
        }
        return static_cast<unsigned>(precision);
    }

    bool null_ = true;
    std::string text_;
};

// Like String::Split, but an empty or null text gives no piece at all.
std::vector<String> SplitString(char separator, const String& text);
