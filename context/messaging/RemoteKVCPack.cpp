#include "context/messaging/RemoteKVCPack.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace RemoteKVC::Pack_detail {

namespace {

void CheckLength(std::size_t length)
{
    if (length > std::numeric_limits<uint32_t>::max())
        throw std::length_error("remote key-value coding: a text or byte string longer than 4 GiB cannot be packed");
}

// What decoding may take per byte of the payload, and besides. Each object decodes to a
// msgpack_object (24 bytes) however small its encoding: an array of one-byte nils would take 24
// times its size. Our messages encode floats in 5 bytes and texts and byte strings in place, so
// they stay well inside this.
constexpr uint64_t kDecodedPerByte = 8;
constexpr uint64_t kDecodedSlack = 64 * 1024;

// Whether the bytes begin with one complete object whose arrays and maps claim no more items than
// there are bytes left to hold them, and whose decoding stays within the bound above. msgpack-c
// reserves room for every claimed item before it reads any, so five bytes from a peer could
// otherwise ask for gigabytes.
bool IsCompleteAndPlausible(ByteView bytes)
{
    const uint64_t size = bytes.size();
    const uint64_t decodedBound = kDecodedPerByte * size + kDecodedSlack;
    uint64_t decoded = sizeof(msgpack_object);
    uint64_t at = 0;
    uint64_t pending = 1;
    const auto bigEndian = [&](uint64_t count, uint64_t& out) {
        if (size - at < count)
            return false;
        out = 0;
        for (uint64_t i = 0; i < count; ++i)
            out = out << 8 | bytes[at + i];
        at += count;
        return true;
    };
    while (pending > 0) {
        if (at >= size)
            return false;
        const uint8_t lead = bytes[at++];
        --pending;
        uint64_t skip = 0;   // bytes of payload after the header
        uint64_t items = 0;  // items that follow as objects of their own
        uint64_t length = 0;
        if (lead <= 0x7F || lead >= 0xE0 || lead == 0xC0 || lead == 0xC2 || lead == 0xC3) {
        } else if (lead <= 0x8F) {
            items = 2u * (lead & 0x0Fu);
        } else if (lead <= 0x9F) {
            items = lead & 0x0Fu;
        } else if (lead <= 0xBF) {
            skip = lead & 0x1Fu;
        } else {
            switch (lead) {
            case 0xC4:
            case 0xC5:
            case 0xC6:  // bin 8, 16, 32
            case 0xD9:
            case 0xDA:
            case 0xDB:  // str 8, 16, 32
                if (!bigEndian(lead == 0xC4 || lead == 0xD9 ? 1 : lead == 0xC5 || lead == 0xDA ? 2 : 4, length))
                    return false;
                skip = length;
                break;
            case 0xC7:
            case 0xC8:
            case 0xC9:  // ext 8, 16, 32: the length, then a type byte
                if (!bigEndian(lead == 0xC7 ? 1 : lead == 0xC8 ? 2 : 4, length))
                    return false;
                skip = length + 1;
                break;
            case 0xCA:
                skip = 4;
                break;
            case 0xCB:
                skip = 8;
                break;
            case 0xCC:
            case 0xD0:
                skip = 1;
                break;
            case 0xCD:
            case 0xD1:
                skip = 2;
                break;
            case 0xCE:
            case 0xD2:
                skip = 4;
                break;
            case 0xCF:
            case 0xD3:
                skip = 8;
                break;
            case 0xD4:
                skip = 2;
                break;
            case 0xD5:
                skip = 3;
                break;
            case 0xD6:
                skip = 5;
                break;
            case 0xD7:
                skip = 9;
                break;
            case 0xD8:
                skip = 17;
                break;
            case 0xDC:
            case 0xDD:  // array 16, 32
                if (!bigEndian(lead == 0xDC ? 2 : 4, items))
                    return false;
                break;
            case 0xDE:
            case 0xDF:  // map 16, 32
                if (!bigEndian(lead == 0xDE ? 2 : 4, length))
                    return false;
                items = 2 * length;
                break;
            default:  // 0xC1 is never used
                return false;
            }
        }
        if (size - at < skip)
            return false;
        at += skip;
        pending += items;
        decoded += items * sizeof(msgpack_object);
        // Every pending item takes at least one byte.
        if (pending > size - at || decoded > decodedBound)
            return false;
    }
    return true;
}

// The buffer's writer reports only a failed allocation.
void Check(int written)
{
    if (written != 0)
        throw std::bad_alloc();
}

}  // namespace

Packer::Packer()
{
    msgpack_packer_init(&packer_, this, &Packer::Write);
}

Packer::~Packer() = default;

Packer::Packer(Packer&& other) noexcept : buffer_(std::move(other.buffer_))
{
    msgpack_packer_init(&packer_, this, &Packer::Write);
    other.buffer_.clear();
}

void Packer::Reserve(std::size_t extra)
{
    const std::size_t needed = buffer_.size() + extra;
    if (needed <= buffer_.capacity())
        return;
    std::size_t capacity = buffer_.capacity() == 0 ? 8192 : buffer_.capacity() * 2;
    while (capacity < needed)
        capacity *= 2;
    buffer_.reserve(capacity);
}

int Packer::Write(void* data, const char* bytes, std::size_t length)
{
    auto& packer = *static_cast<Packer*>(data);
    Bytes& buffer = packer.buffer_;
    if (buffer.capacity() - buffer.size() < length) {
        try {
            packer.Reserve(length);
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    const auto* begin = reinterpret_cast<const uint8_t*>(bytes);
    buffer.insert(buffer.end(), begin, begin + length);
    return 0;
}

Bytes Packer::Release()
{
    return std::exchange(buffer_, Bytes());
}

Packer& Packer::Map(uint32_t entries)
{
    Check(msgpack_pack_map(&packer_, entries));
    return *this;
}

Packer& Packer::Array(uint32_t items)
{
    Check(msgpack_pack_array(&packer_, items));
    return *this;
}

Packer& Packer::Str(std::string_view text)
{
    CheckLength(text.size());
    Check(msgpack_pack_str(&packer_, text.size()));
    if (!text.empty())
        Check(msgpack_pack_str_body(&packer_, text.data(), text.size()));
    return *this;
}

Packer& Packer::Bin(ByteView bytes)
{
    CheckLength(bytes.size());
    Check(msgpack_pack_bin(&packer_, bytes.size()));
    if (!bytes.empty())
        Check(msgpack_pack_bin_body(&packer_, bytes.data(), bytes.size()));
    return *this;
}

Packer& Packer::UInt(uint32_t value)
{
    Check(msgpack_pack_uint32(&packer_, value));
    return *this;
}

Packer& Packer::Int(int64_t value)
{
    Check(msgpack_pack_int64(&packer_, value));
    return *this;
}

Packer& Packer::FloatArray(std::span<const float> values)
{
    CheckLength(values.size());
    Check(msgpack_pack_array(&packer_, values.size()));
    // msgpack-c's float 32 form (0xCA, then the bits big-endian), written in one go rather than
    // through one buffer call per value.
    Reserve(values.size() * 5);
    const std::size_t start = buffer_.size();
    buffer_.resize(start + values.size() * 5);
    uint8_t* item = buffer_.data() + start;
    for (const float value : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        item[0] = 0xCA;
        item[1] = static_cast<uint8_t>(bits >> 24);
        item[2] = static_cast<uint8_t>(bits >> 16);
        item[3] = static_cast<uint8_t>(bits >> 8);
        item[4] = static_cast<uint8_t>(bits);
        item += 5;
    }
    return *this;
}

Packer& Packer::BinHeader(std::size_t length)
{
    CheckLength(length);
    Check(msgpack_pack_bin(&packer_, length));
    return *this;
}

Packer& Packer::BinBody(const void* bytes, std::size_t length)
{
    if (length != 0)
        Check(msgpack_pack_bin_body(&packer_, bytes, length));
    return *this;
}

Packer& Packer::Bool(bool value)
{
    Check(value ? msgpack_pack_true(&packer_) : msgpack_pack_false(&packer_));
    return *this;
}

Packer& Packer::Float(float value)
{
    Check(msgpack_pack_float(&packer_, value));
    return *this;
}

Unpacked::Unpacked(ByteView bytes)
{
    // The zone is ours, with a small first chunk: the objects point into the payload for their texts
    // and take a few hundred bytes of the zone at most, where msgpack_unpack_next would allocate an
    // 8 KiB chunk for every payload (half the cost of reading a request).
    if (!msgpack_zone_init(&zone_, 1024))
        throw std::bad_alloc();
    if (!IsCompleteAndPlausible(bytes))
        return;
    std::size_t offset = 0;
    const msgpack_unpack_return got =
        msgpack_unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &offset, &zone_, &object_);
    ok_ = got == MSGPACK_UNPACK_SUCCESS || got == MSGPACK_UNPACK_EXTRA_BYTES;
}

Unpacked::~Unpacked()
{
    msgpack_zone_destroy(&zone_);
}

bool BytesOf(const msgpack_object& object, std::string_view& out)
{
    if (object.type == MSGPACK_OBJECT_STR) {
        out = std::string_view(object.via.str.ptr, object.via.str.size);
        return true;
    }
    if (object.type == MSGPACK_OBJECT_BIN) {
        out = std::string_view(object.via.bin.ptr, object.via.bin.size);
        return true;
    }
    return false;
}

bool UInt32Of(const msgpack_object& object, uint32_t& out)
{
    if (object.type != MSGPACK_OBJECT_POSITIVE_INTEGER || object.via.u64 > std::numeric_limits<uint32_t>::max())
        return false;
    out = static_cast<uint32_t>(object.via.u64);
    return true;
}

}  // namespace RemoteKVC::Pack_detail
