#pragma once

#include <utility>

// A value that may be unset: the value, then a flag that tells whether it is set. A default-made
// one is unset and holds a value-initialised T. Used for optional property values (written
// "invalid" when unset), kept source texts and the results of text parsers.
template <typename T>
struct checked_value {
    T value{};
    bool valid = false;

    constexpr checked_value() = default;
    constexpr checked_value(T v) : value(std::move(v)), valid(true) {}  // NOLINT: implicit on purpose
    constexpr checked_value(T v, bool isValid) : value(std::move(v)), valid(isValid) {}

    constexpr bool IsValid() const { return valid; }
    constexpr explicit operator bool() const { return valid; }
    constexpr const T& Get() const { return value; }
    constexpr T& Get() { return value; }
    constexpr T ValueOr(T fallback) const { return valid ? value : std::move(fallback); }

    // Marks the value unset; the held value stays as it was.
    constexpr void Invalidate() { valid = false; }

    // Two unset values are equal whatever they hold; set values compare by value.
    friend constexpr bool operator==(const checked_value& a, const checked_value& b)
    {
        if (a.valid != b.valid)
            return false;
        return !a.valid || a.value == b.value;
    }
};
