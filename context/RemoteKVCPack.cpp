/*
 * Writes msgpack values into a growing buffer in memory and reads one msgpack value back from
 * received bytes. The packing calls append in the order they are made and return the packer for
 * chaining; nothing here checks that a map or array header is followed by as many values as it
 * announced. A failed write surfaces as an exception. A decoded object points into the payload and
 * the reader's zone, so both must outlive its use.
 */
#include "context/RemoteKVCPack.h"

#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace RemoteKVC::Pack_detail {

namespace {

// The length field of a msgpack text or byte string has at most 32 bits: 4294967295 passes,
// 4294967296 throws before any header is written.
void CheckLength(std::size_t length)
{
    if (length > std::numeric_limits<uint32_t>::max())
        throw std::length_error("remote key-value coding: a text or byte string longer than 4 GiB cannot be packed");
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
    msgpack_sbuffer_init(&buffer_);
    msgpack_packer_init(&packer_, &buffer_, msgpack_sbuffer_write);
}

Packer::~Packer()
{
    msgpack_sbuffer_destroy(&buffer_);
}

Packer::Packer(Packer&& other) noexcept : buffer_(other.buffer_)
{
    // A packer holds a pointer to its buffer, so copying the other's would keep writing into the
    // other object.
    msgpack_packer_init(&packer_, &buffer_, msgpack_sbuffer_write);
    // The storage has one owner from here on; the other's destructor then frees a null pointer,
    // which does nothing.
    other.buffer_.data = nullptr;
    other.buffer_.size = 0;
    other.buffer_.alloc = 0;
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
    // The header alone is a complete empty text, and an empty view may hold a null pointer.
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

Bytes Packer::ToBytes() const
{
    const auto* begin = reinterpret_cast<const uint8_t*>(buffer_.data);
    return Bytes(begin, begin + buffer_.size);
}

Unpacked::Unpacked(ByteView bytes)
{
    // The zone is ours, with a small first chunk: the objects point into the payload for their texts
    // and take a few hundred bytes of the zone at most, where msgpack_unpack_next would allocate an
    // 8 KiB chunk for every payload (half the cost of reading a request).
    if (!msgpack_zone_init(&zone_, 1024))
        throw std::bad_alloc();
    if (bytes.empty())
        return;
    std::size_t offset = 0;
    const msgpack_unpack_return got =
        msgpack_unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &offset, &zone_, &object_);
    // Trailing bytes are tolerated: of the payload 01 02 the first value, 1, is read and the rest
    // ignored.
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

// Negative numbers, floats and values from 4294967296 up are refused, with out left as it was.
bool UInt32Of(const msgpack_object& object, uint32_t& out)
{
    if (object.type != MSGPACK_OBJECT_POSITIVE_INTEGER || object.via.u64 > std::numeric_limits<uint32_t>::max())
        return false;
    out = static_cast<uint32_t>(object.via.u64);
    return true;
}

}  // namespace RemoteKVC::Pack_detail
