#include "QxBase/Util/QxUUID.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Util {

namespace {

constexpr std::size_t kTextLength = 36;

bool IsSeparatorPosition(std::size_t position)
{
    return position == 8 || position == 13 || position == 18 || position == 23;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

QxUUID::QxUUID(const uint8_t* bytes, std::size_t count)
{
    if (bytes != nullptr && count == bytes_.size()) {
        std::memcpy(bytes_.data(), bytes, bytes_.size());
    } else {
        bytes_ = Create().bytes_;
    }
}

QxUUID QxUUID::Create()
{
    uuid_t made;
    uuid_generate_time(made);
    Bytes bytes;
    static_assert(sizeof(made) == sizeof(Bytes));
    std::memcpy(bytes.data(), made, bytes.size());
    // The system's identifier is the bytes of its GUID structure as they lie in memory: the time
    // fields (32, 16 and 16 bits) in little-endian order, where this library gives them big-endian.
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::reverse(bytes.begin() + 4, bytes.begin() + 6);
    std::reverse(bytes.begin() + 6, bytes.begin() + 8);
    return QxUUID(bytes);
}

String QxUUID::ToString() const
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(kTextLength);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kHex[bytes_[i] >> 4];
        text += kHex[bytes_[i] & 0x0F];
    }
    return String(std::move(text));
}

QxUUID QxUUID::FromString(const String& text)
{
    const std::string& chars = text.Bytes();
    if (chars.size() != kTextLength)
        return QxUUID();
    Bytes bytes{};
    std::size_t digit = 0;
    for (std::size_t position = 0; position < kTextLength; ++position) {
        if (IsSeparatorPosition(position))
            continue;
        const int value = HexValue(chars[position]);
        if (value < 0)
            return QxUUID();
        bytes[digit / 2] = static_cast<uint8_t>(bytes[digit / 2] | (digit % 2 == 0 ? value << 4 : value));
        ++digit;
    }
    return QxUUID(bytes);
}

}  // namespace Util
