#include "QxBase/Util/ByteStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "QxBase/Util/Exception.h"

namespace Util {

ByteStream::ByteStream(std::vector<uint8_t>&& bytes) : bytes_(std::move(bytes))
{
}

ByteStream::ByteStream(const void* data, uint32_t count)
    : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + count)
{
}

uint32_t ByteStream::BytesLeft() const
{
    return AtEnd() ? 0 : Size() - position_;
}

void ByteStream::RequireExtract(uint32_t width) const
{
    if (!CanRead(width)) {
        QX_THROW(Exception::DataStreamIO,
                 String("Can't extract %1 bytes at position %2, total size %3").Arg(width).Arg(position_).Arg(Size()));
    }
}

template <typename T>
ByteStream& ByteStream::ExtractNumber(T& value)
{
    RequireExtract(sizeof(T));
    value = DecodeNumber<T>(bytes_.data() + position_, byteOrder_);
    position_ += sizeof(T);
    return *this;
}

template <typename T>
ByteStream& ByteStream::InsertNumber(T value)
{
    uint8_t encoded[sizeof(T)];
    EncodeNumber(value, byteOrder_, encoded);
    Put(encoded, sizeof(T));
    return *this;
}

void ByteStream::Put(const void* source, uint32_t count)
{
    const uint64_t end = uint64_t{position_} + count;
    if (end > UINT32_MAX) {
        // Sizes and positions are 32-bit; a larger vector could not be addressed any more.
        throw std::length_error("byte stream would grow beyond 4 GiB");
    }
    if (bytes_.size() < end)
        bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, source, count);
    position_ = static_cast<uint32_t>(end);
}

ByteStream& ByteStream::ExtractBytes(std::vector<uint8_t>& bytes)
{
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    if (count == 0)
        return *this;
    if (!CanRead(count)) {
        bytes.clear();
        QX_THROW(Exception::DataStreamIO, String("Can't read %1 bytes").Arg(count));
    }
    std::memcpy(bytes.data(), bytes_.data() + position_, count);
    position_ += count;
    return *this;
}

ByteStream& ByteStream::ExtractString(String& text)
{
    text = String();
    if (!stringLengthPrefix_) {
        // The text runs to its NUL terminator, which must lie within the stream.
        const uint32_t scan = std::min(BytesLeft(), MaxStringLength + 1);
        const uint8_t* start = bytes_.data() + position_;
        const void* terminator = scan == 0 ? nullptr : std::memchr(start, 0, scan);
        if (terminator == nullptr) {
            if (scan > MaxStringLength) {
                QX_THROW(Exception::DataStreamIO, String("Improbable string length %1").Arg(scan));
            }
            QX_THROW(Exception::DataStreamIO, String("Can't read string of length %1").Arg(scan));
        }
        const uint32_t length = static_cast<uint32_t>(static_cast<const uint8_t*>(terminator) - start);
        if (length != 0)
            text = String(reinterpret_cast<const char*>(start), length);
        position_ += length + 1;
        return *this;
    }

    const uint32_t length = ExtractUInt();
    if (length > MaxStringLength) {
        QX_THROW(Exception::DataStreamIO, String("Improbable string length %1").Arg(length));
    }
    if (length == 0)
        return *this;
    if (!CanRead(length)) {
        QX_THROW(Exception::DataStreamIO, String("Can't read string of length %1").Arg(length));
    }
    // Stops at a NUL among the bytes; String copies at most length bytes.
    text = String(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    return *this;
}

ByteStream& ByteStream::Extract(double& value)
{
    return ExtractNumber(value);
}
ByteStream& ByteStream::Extract(float& value)
{
    return ExtractNumber(value);
}

ByteStream& ByteStream::Extract(unsigned long long& value)
{
    uint32_t wire = 0;
    ExtractNumber(wire);
    value = wire;
    return *this;
}

ByteStream& ByteStream::Extract(long long& value)
{
    int32_t wire = 0;
    ExtractNumber(wire);
    value = wire;
    return *this;
}

ByteStream& ByteStream::Extract(uint64_t& value)
{
    return ExtractNumber(value);
}
ByteStream& ByteStream::Extract(int64_t& value)
{
    return ExtractNumber(value);
}
ByteStream& ByteStream::Extract(unsigned int& value)
{
    return ExtractNumber(value);
}
ByteStream& ByteStream::Extract(int& value)
{
    return ExtractNumber(value);
}
ByteStream& ByteStream::Extract(unsigned short& value)
{
    return ExtractNumber(value);
}
ByteStream& ByteStream::Extract(short& value)
{
    return ExtractNumber(value);
}
ByteStream& ByteStream::Extract(unsigned char& value)
{
    return ExtractNumber(value);
}
ByteStream& ByteStream::Extract(signed char& value)
{
    return ExtractNumber(value);
}
ByteStream& ByteStream::Extract(char& value)
{
    return ExtractNumber(value);
}

ByteStream& ByteStream::Extract(bool& value)
{
    uint8_t byte = 0;
    ExtractNumber(byte);
    value = byte != 0;
    return *this;
}

void ByteStream::Read(uint32_t count, void* destination)
{
    if (count == 0)
        return;
    if (!CanRead(count)) {
        QX_THROW(Exception::DataStreamIO, String("Can't read %1 bytes").Arg(count));
    }
    std::memcpy(destination, bytes_.data() + position_, count);
    position_ += count;
}

ByteStream& ByteStream::InsertBytes(const std::vector<uint8_t>& bytes)
{
    if (!bytes.empty())
        Put(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return *this;
}

ByteStream& ByteStream::InsertString(const String& text)
{
    const uint32_t length = text.Length();
    if (stringLengthPrefix_) {
        InsertNumber(length);
        if (length != 0)
            Put(text.Data(), length);
        return *this;
    }
    // Without a length the NUL terminator is what tells the reader where the text ends.
    if (length != 0)
        Put(text.Data(), length);
    const uint8_t terminator = 0;
    Put(&terminator, 1);
    return *this;
}

ByteStream& ByteStream::Insert(double value)
{
    return InsertNumber(value);
}
ByteStream& ByteStream::Insert(float value)
{
    return InsertNumber(value);
}

ByteStream& ByteStream::Insert(unsigned long long value)
{
    RequireLongFits(value);
    return InsertNumber(static_cast<uint32_t>(value));
}

ByteStream& ByteStream::Insert(long long value)
{
    RequireLongFits(value);
    return InsertNumber(static_cast<int32_t>(value));
}

ByteStream& ByteStream::Insert(uint64_t value)
{
    return InsertNumber(value);
}
ByteStream& ByteStream::Insert(int64_t value)
{
    return InsertNumber(value);
}
ByteStream& ByteStream::Insert(unsigned int value)
{
    return InsertNumber(value);
}
ByteStream& ByteStream::Insert(int value)
{
    return InsertNumber(value);
}
ByteStream& ByteStream::Insert(unsigned short value)
{
    return InsertNumber(value);
}
ByteStream& ByteStream::Insert(short value)
{
    return InsertNumber(value);
}
ByteStream& ByteStream::Insert(unsigned char value)
{
    return InsertNumber(value);
}
ByteStream& ByteStream::Insert(signed char value)
{
    return InsertNumber(value);
}
ByteStream& ByteStream::Insert(char value)
{
    return InsertNumber(value);
}
ByteStream& ByteStream::Insert(bool value)
{
    return InsertNumber(static_cast<uint8_t>(value ? 1 : 0));
}

void ByteStream::Write(uint32_t count, const void* source)
{
    if (count != 0)
        Put(source, count);
}

}  // namespace Util
