#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include <boost/noncopyable.hpp>

#include "QxBase/Util/String.h"

namespace Util {

// A positioned sequence of bytes into which typed values, texts and byte blocks are inserted and
// from which they are extracted again. Every implementation writes the same bytes: numbers in a
// fixed width, little-endian unless the byte order says otherwise, one byte for bool and the char
// types, and texts as a 32-bit length followed by their UTF-8 bytes. Failures throw
// Util::Exception::DataStreamIO and leave the stream usable.
//
// Streams have no locks: one thread at a time uses a stream.
class DataStream : private boost::noncopyable {
public:
    // Values above 1 all behave like BigEndian, so the type keeps any 32-bit value.
    enum Endianness : uint32_t {
        Default = 0,  // the machine's order, which is little-endian
        LittleEndian = 1,
        BigEndian = 2,  // numbers wider than one byte are stored with their bytes reversed
    };

    // A text length beyond this is taken for damaged data rather than a text.
    static constexpr uint32_t MaxStringLength = 200000;

    virtual ~DataStream() = default;

    virtual Endianness ByteOrder() const = 0;
    // Takes effect with the next number.
    virtual void SetByteOrder(Endianness order) = 0;
    virtual bool StringLengthPrefix() const = 0;
    // Off: a text is written as its bytes followed by one NUL byte instead of length and bytes,
    // and read back up to that NUL, so that such a stream still reads what it wrote.
    virtual void SetStringLengthPrefix(bool on) = 0;

    // Fills the vector's current size with the next bytes.
    virtual DataStream& ExtractBytes(std::vector<uint8_t>& bytes) = 0;
    // A length of 0 reads as a null text; a NUL among the bytes ends the text, the position still
    // moves past all of them.
    virtual DataStream& ExtractString(String& text) = 0;

    virtual DataStream& Extract(double& value) = 0;
    virtual DataStream& Extract(float& value) = 0;
    // The 32-bit "long" pair of the target platform. Here 'long' is the 64-bit integer type, so the
    // pair takes the distinct 'long long' types; in the stream they are 4 bytes like the int pair.
    virtual DataStream& Extract(unsigned long long& value) = 0;
    virtual DataStream& Extract(long long& value) = 0;
    virtual DataStream& Extract(uint64_t& value) = 0;
    virtual DataStream& Extract(int64_t& value) = 0;
    virtual DataStream& Extract(unsigned int& value) = 0;
    virtual DataStream& Extract(int& value) = 0;
    virtual DataStream& Extract(unsigned short& value) = 0;
    virtual DataStream& Extract(short& value) = 0;
    virtual DataStream& Extract(unsigned char& value) = 0;
    virtual DataStream& Extract(signed char& value) = 0;
    virtual DataStream& Extract(char& value) = 0;
    // Any byte but 0 is true.
    virtual DataStream& Extract(bool& value) = 0;

    // One value each, through the by-reference extracts.
    virtual double ExtractDouble();
    virtual float ExtractFloat();
    virtual unsigned long long ExtractULong();
    virtual long long ExtractLong();
    virtual uint64_t ExtractUInt64();
    virtual int64_t ExtractInt64();
    virtual unsigned int ExtractUInt();
    virtual int ExtractInt();
    virtual unsigned short ExtractUShort();
    virtual short ExtractShort();
    virtual unsigned char ExtractUChar();
    virtual signed char ExtractSChar();
    virtual char ExtractChar();
    virtual bool ExtractBool();

    // Copies the next count bytes to the destination unchanged; a count of 0 does nothing.
    virtual void Read(uint32_t count, void* destination) = 0;

    // The bytes unchanged and without a length: the reader must know it.
    virtual DataStream& InsertBytes(const std::vector<uint8_t>& bytes) = 0;
    // A null and an empty text are both written as length 0 (as a lone NUL with the prefix off).
    virtual DataStream& InsertString(const String& text) = 0;

    virtual DataStream& Insert(double value) = 0;
    virtual DataStream& Insert(float value) = 0;
    // 4 bytes; a value outside the 32-bit range of its type cannot be written and throws.
    virtual DataStream& Insert(unsigned long long value) = 0;
    virtual DataStream& Insert(long long value) = 0;
    virtual DataStream& Insert(uint64_t value) = 0;
    virtual DataStream& Insert(int64_t value) = 0;
    virtual DataStream& Insert(unsigned int value) = 0;
    virtual DataStream& Insert(int value) = 0;
    virtual DataStream& Insert(unsigned short value) = 0;
    virtual DataStream& Insert(short value) = 0;
    virtual DataStream& Insert(unsigned char value) = 0;
    virtual DataStream& Insert(signed char value) = 0;
    virtual DataStream& Insert(char value) = 0;
    virtual DataStream& Insert(bool value) = 0;
    // A literal would otherwise become a bool; texts go through InsertString.
    DataStream& Insert(const char*) = delete;

    // Writes count bytes unchanged; a count of 0 does nothing.
    virtual void Write(uint32_t count, const void* source) = 0;

    virtual bool AtEnd() const = 0;
    virtual uint32_t Position() const = 0;
    virtual uint32_t Size() const = 0;
    virtual uint32_t BytesLeft() const = 0;
    virtual void Seek(uint64_t position) = 0;
    // Seek to the position plus count, the sum taken modulo 2^32.
    virtual void Skip(uint32_t count);

protected:
    DataStream() = default;

    static bool SwapsBytes(Endianness order) { return order > LittleEndian; }

    // The stream bytes of a number of sizeof(T) bytes in the given order.
    template <typename T>
    static void EncodeNumber(T value, Endianness order, uint8_t* out)
    {
        std::memcpy(out, &value, sizeof(T));
        if (SwapsBytes(order))
            Reverse(out, sizeof(T));
    }

    template <typename T>
    static T DecodeNumber(const uint8_t* in, Endianness order)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, in, sizeof(T));
        if (SwapsBytes(order))
            Reverse(bytes, sizeof(T));
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // The long pair travels as 32 bits. A wider value would lose its high bits without a word, so
    // both implementations refuse it before anything is written.
    static void RequireLongFits(unsigned long long value);
    static void RequireLongFits(long long value);

private:
    // The value getters: a zero value, filled by the type's own Extract overload.
    template <typename T>
    T ExtractAs()
    {
        T value{};
        Extract(value);
        return value;
    }

    static_assert(std::endian::native == std::endian::little, "the stream encoding assumes a little-endian machine");

    static void Reverse(uint8_t* bytes, size_t count)
    {
        for (size_t i = 0; i < count / 2; ++i) {
            const uint8_t swapped = bytes[i];
            bytes[i] = bytes[count - 1 - i];
            bytes[count - 1 - i] = swapped;
        }
    }
};

}  // namespace Util
