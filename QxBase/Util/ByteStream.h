#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/DataStream.h"

namespace Util {

// A data stream over a growable byte vector in memory, with one position for reads and writes.
// Writes overwrite the bytes at the position and grow the vector as needed (a position moved past
// the end leaves a gap of zero bytes); reads never pass the end and throw DataStreamIO instead.
class ByteStream : public DataStream {
public:
    ByteStream() = default;
    // Takes the bytes over as the stream's content.
    explicit ByteStream(std::vector<uint8_t>&& bytes);
    // Copies count bytes from data.
    ByteStream(const void* data, uint32_t count);

    using DataStream::Insert;

    Endianness ByteOrder() const override { return byteOrder_; }
    void SetByteOrder(Endianness order) override { byteOrder_ = order; }
    bool StringLengthPrefix() const override { return stringLengthPrefix_; }
    void SetStringLengthPrefix(bool on) override { stringLengthPrefix_ = on; }

    // Fails without moving the position and leaves the vector empty.
    ByteStream& ExtractBytes(std::vector<uint8_t>& bytes) override;
    // The text is null after any failure; the position then stays after the length field (with
    // the prefix on) or where it was (with the prefix off).
    ByteStream& ExtractString(String& text) override;

    // A failed extract changes neither the position nor the value.
    ByteStream& Extract(double& value) override;
    ByteStream& Extract(float& value) override;
    ByteStream& Extract(unsigned long long& value) override;
    ByteStream& Extract(long long& value) override;
    ByteStream& Extract(uint64_t& value) override;
    ByteStream& Extract(int64_t& value) override;
    ByteStream& Extract(unsigned int& value) override;
    ByteStream& Extract(int& value) override;
    ByteStream& Extract(unsigned short& value) override;
    ByteStream& Extract(short& value) override;
    ByteStream& Extract(unsigned char& value) override;
    ByteStream& Extract(signed char& value) override;
    ByteStream& Extract(char& value) override;
    ByteStream& Extract(bool& value) override;

    void Read(uint32_t count, void* destination) override;

    ByteStream& InsertBytes(const std::vector<uint8_t>& bytes) override;
    ByteStream& InsertString(const String& text) override;

    ByteStream& Insert(double value) override;
    ByteStream& Insert(float value) override;
    ByteStream& Insert(unsigned long long value) override;
    ByteStream& Insert(long long value) override;
    ByteStream& Insert(uint64_t value) override;
    ByteStream& Insert(int64_t value) override;
    ByteStream& Insert(unsigned int value) override;
    ByteStream& Insert(int value) override;
    ByteStream& Insert(unsigned short value) override;
    ByteStream& Insert(short value) override;
    ByteStream& Insert(unsigned char value) override;
    ByteStream& Insert(signed char value) override;
    ByteStream& Insert(char value) override;
    ByteStream& Insert(bool value) override;

    void Write(uint32_t count, const void* source) override;

    // True at or beyond the size.
    bool AtEnd() const override { return position_ >= Size(); }
    uint32_t Position() const override { return position_; }
    uint32_t Size() const override { return static_cast<uint32_t>(bytes_.size()); }
    // 0 when the position lies beyond the end.
    uint32_t BytesLeft() const override;
    // Any position, also beyond the end: the low 32 bits of the offset.
    void Seek(uint64_t position) override { position_ = static_cast<uint32_t>(position); }

private:
    bool CanRead(uint32_t count) const { return uint64_t{position_} + count <= bytes_.size(); }
    // Throws the extract message unless width bytes can be read at the position.
    void RequireExtract(uint32_t width) const;
    template <typename T>
    ByteStream& ExtractNumber(T& value);
    template <typename T>
    ByteStream& InsertNumber(T value);
    // Copies count bytes to the position, growing the vector to fit; count must not be 0.
    void Put(const void* source, uint32_t count);

    std::vector<uint8_t> bytes_;
    uint32_t position_ = 0;
    Endianness byteOrder_ = Default;
    bool stringLengthPrefix_ = true;
};

}  // namespace Util
