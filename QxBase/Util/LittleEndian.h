#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Unsigned words as the records, the settings store and the state chunk lay them out: least
// significant byte first, whatever the processor's own order. Callers check lengths; these only
// move bytes.
namespace Util::LittleEndian {

// The word in the first bytes of `bytes`, at most sizeof(T) of them; missing high bytes read as
// zero, so that a short stored value reads as what it holds.
template <std::unsigned_integral T>
constexpr T ReadPartial(std::span<const uint8_t> bytes)
{
    T value = 0;
    const std::size_t count = std::min(bytes.size(), sizeof(T));
    for (std::size_t i = 0; i < count; ++i)
        value |= static_cast<T>(static_cast<T>(bytes[i]) << (8 * i));
    return value;
}

// The word in the sizeof(T) bytes at `bytes`.
template <std::unsigned_integral T>
constexpr T Read(const uint8_t* bytes)
{
    return ReadPartial<T>(std::span<const uint8_t>(bytes, sizeof(T)));
}

// Writes the word into the sizeof(T) bytes at `bytes`.
template <std::unsigned_integral T>
constexpr void Write(uint8_t* bytes, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The word's bytes.
template <std::unsigned_integral T>
constexpr std::array<uint8_t, sizeof(T)> Bytes(T value)
{
    std::array<uint8_t, sizeof(T)> bytes{};
    Write(bytes.data(), value);
    return bytes;
}

// Appends the word's bytes.
template <std::unsigned_integral T>
void Append(std::vector<uint8_t>& bytes, T value)
{
    const std::array<uint8_t, sizeof(T)> word = Bytes(value);
    bytes.insert(bytes.end(), word.begin(), word.end());
}

}  // namespace Util::LittleEndian
