#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <msgpack.h>

#include "context/messaging/MessageClientInterface.h"

// The MessagePack reading and writing that the remote key-value coding messages, their value
// encodings and their subscription descriptions share. Writing always takes the smallest form of
// each integer, text and byte string, as the peers expect byte for byte.
namespace RemoteKVC {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

inline ByteView ViewOf(const IPC::Payload& payload)
{
    if (payload.data == nullptr || payload.size == 0)
        return {};
    return ByteView(static_cast<const uint8_t*>(payload.data), static_cast<std::size_t>(payload.size));
}

namespace Pack_detail {

// One packed payload in a buffer of its own, whose first allocation is 8 KiB and which doubles as
// it grows, as msgpack-c's own buffer does; the buffer is a byte vector, so that an encoding can
// be handed over without a copy. A text or byte string too long for MessagePack's 32-bit lengths
// raises std::length_error; a failed allocation raises std::bad_alloc.
class Packer {
public:
    Packer();
    ~Packer();
    Packer(Packer&& other) noexcept;
    Packer& operator=(Packer&&) = delete;
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;

    Packer& Map(uint32_t entries);
    Packer& Array(uint32_t items);
    Packer& Str(std::string_view text);
    Packer& Bin(ByteView bytes);
    Packer& UInt(uint32_t value);
    // Non-negative values take the unsigned forms, as msgpack-c writes them.
    Packer& Int(int64_t value);
    Packer& Bool(bool value);
    Packer& Float(float value);
    // An array header and one float 32 per value.
    Packer& FloatArray(std::span<const float> values);
    // A bin header for `length` bytes whose body follows in BinBody pieces.
    Packer& BinHeader(std::size_t length);
    Packer& BinBody(const void* bytes, std::size_t length);

    IPC::Payload View() const { return IPC::Payload{buffer_.data(), buffer_.size()}; }
    Bytes ToBytes() const { return buffer_; }
    // The packed bytes, taken out; the packer is empty afterwards.
    Bytes Release();
    // Room for `extra` more bytes at once, at the capacity that growing by msgpack-c's rule would
    // reach: a packer that knows its size spares the copies of the steps in between.
    void Reserve(std::size_t extra);

private:
    static int Write(void* data, const char* bytes, std::size_t length);

    Bytes buffer_;
    msgpack_packer packer_;
};

// The first complete MessagePack object of some bytes; bytes after it are not looked at. The
// object, and every text and byte string it points into, lives as long as this.
class Unpacked {
public:
    // Raises std::bad_alloc when its zone cannot be made.
    explicit Unpacked(ByteView bytes);
    ~Unpacked();
    Unpacked(const Unpacked&) = delete;
    Unpacked& operator=(const Unpacked&) = delete;

    // Null when the bytes do not begin with one complete object (no bytes at all included).
    const msgpack_object* Get() const { return ok_ ? &object_ : nullptr; }

private:
    msgpack_zone zone_;
    msgpack_object object_{};
    bool ok_ = false;
};

// The bytes of a str or bin object; false for any other type.
bool BytesOf(const msgpack_object& object, std::string_view& out);
// A non-negative integer below 2^32; false for any other value or type.
bool UInt32Of(const msgpack_object& object, uint32_t& out);

}  // namespace Pack_detail

}  // namespace RemoteKVC
