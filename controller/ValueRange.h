#pragma once

#include <cstdint>

// An inclusive [minimum, maximum] pair. A range whose maximum is below its minimum is empty; the
// parameters start with such an empty range ({1, 0}) until their owner gives them one, and nothing
// here checks or repairs the order of the two ends.
template <typename T>
struct value_range {
    T minimum{};
    T maximum{};

    constexpr value_range() = default;
    constexpr value_range(T minimumValue, T maximumValue) : minimum(minimumValue), maximum(maximumValue) {}

    constexpr bool IsEmpty() const { return maximum < minimum; }

    // The range of the indices of `count` items: [0, count - 1], or the empty {1, 0} for none.
    static constexpr value_range FromCount(uint32_t count)
    {
        return count == 0 ? value_range(T(1), T(0)) : value_range(T(0), T(count - 1));
    }

    // Number of whole values in the range (maximum - minimum + 1), 0 when empty.
    constexpr uint32_t Count() const { return IsEmpty() ? 0u : static_cast<uint32_t>(maximum - minimum) + 1u; }

    friend constexpr bool operator==(const value_range& a, const value_range& b)
    {
        return a.minimum == b.minimum && a.maximum == b.maximum;
    }
};
