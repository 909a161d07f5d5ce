#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>

#include "QxBase/Util/String.h"

namespace Util {

// A 16-byte identifier (sessions, instances, remote key-value peers), its bytes kept in the order in
// which they were made or received.
class QxUUID {
public:
    using Bytes = std::array<uint8_t, 16>;

    // The all-zero identifier.
    QxUUID() = default;
    explicit QxUUID(const Bytes& bytes) : bytes_(bytes) {}
    // A block of exactly 16 bytes is copied as it is; any other block (a peer's malformed field)
    // gives a new identifier instead.
    QxUUID(const uint8_t* bytes, std::size_t count);

    // [any-thread] A new, time-based identifier, laid out as the system's GUID structure lies in
    // memory (its first three fields little-endian); no bits are set or looked at beyond that.
    static QxUUID Create();

    // [any-thread] 36 characters: upper-case hexadecimal pairs in storage order, grouped 8-4-4-4-12
    // digits and joined by '-', without braces.
    String ToString() const;
    // [any-thread] The identifier of such a text (either case; the four separator positions are not
    // looked at); the all-zero identifier for any other text.
    static QxUUID FromString(const String& text);

    const Bytes& GetBytes() const { return bytes_; }

    bool operator==(const QxUUID&) const = default;
    std::strong_ordering operator<=>(const QxUUID&) const = default;

private:
    Bytes bytes_{};
};

}  // namespace Util
