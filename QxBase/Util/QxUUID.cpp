#include "QxBase/Util/QxUUID.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <cstring>
#include <mutex>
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

namespace {

// The 60-bit time of a time-based identifier in the generator's byte order (time_low, time_mid,
// then time_hi behind the version nibble, all big-endian), and back.
uint64_t TimeOf(const uuid_t made)
{
    uint64_t low = 0;
    for (int i = 0; i < 4; ++i)
        low = low << 8 | made[i];
    const uint64_t middle = static_cast<uint64_t>(made[4]) << 8 | made[5];
    const uint64_t high = static_cast<uint64_t>(made[6] & 0x0F) << 8 | made[7];
    return high << 48 | middle << 32 | low;
}

void SetTime(uuid_t made, uint64_t time)
{
    for (int i = 3; i >= 0; --i, time >>= 8)
        made[i] = static_cast<uint8_t>(time);
    made[5] = static_cast<uint8_t>(time);
    made[4] = static_cast<uint8_t>(time >> 8);
    made[7] = static_cast<uint8_t>(time >> 16);
    made[6] = static_cast<uint8_t>((made[6] & 0xF0) | ((time >> 24) & 0x0F));
}

}  // namespace

QxUUID QxUUID::Create()
{
    uuid_t made;
    {
        // Without the system's clock daemon or state file, the generator keeps its clock per
        // thread, each with a sequence of its own drawn at random: two threads that draw the same
        // sequence within one tick make the same identifier. The process keeps one clock sequence
        // and node (the first identifier's) and a time that only ever goes forward instead.
        static std::mutex lock;
        static bool started = false;
        static uint8_t sequenceAndNode[8];
        static uint64_t last = 0;
        const std::lock_guard<std::mutex> guard(lock);
        uuid_generate_time(made);
        if (!started) {
            std::memcpy(sequenceAndNode, made + 8, sizeof(sequenceAndNode));
            started = true;
        } else {
            std::memcpy(made + 8, sequenceAndNode, sizeof(sequenceAndNode));
        }
        const uint64_t time = std::max(TimeOf(made), last + 1) & ((uint64_t{1} << 60) - 1);
        SetTime(made, time);
        last = time;
    }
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
