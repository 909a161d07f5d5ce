#include "QxBase/Util/FileStream.h"

#include <string>

#include "QxBase/Util/Exception.h"

namespace Util {

namespace {

// Fills "%1" and "%2" in one pass. Filling them one String::Arg after the other would let a "%0"
// inside the first value (a text being inserted, say) take the second one's place.
String Fill(const char* pattern, const String& first, const String& second = String())
{
    std::string out;
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
            out += (p[1] == '1' ? first : second).Bytes();
            ++p;
        } else {
            out += *p;
        }
    }
    return String(std::move(out));
}

// A value as String::Arg shows it: numbers in decimal, a char as a one-character text.
template <typename T>
String ValueText(T value)
{
    return String("%1").Arg(value);
}

}  // namespace

FileStream::FileStream(const FilePath& path, uint32_t openMode) : file_(path)
{
    const Result<void, File::Error> opened = file_.Open(openMode);
    if (!opened) {
        QX_THROW(Exception::DataStreamIO, Fill("Can't open file: %1", opened.Error().Description()));
    }
}

template <typename Wire, typename T>
FileStream& FileStream::ExtractNumber(T& value)
{
    uint8_t bytes[sizeof(Wire)];
    const Result<void, File::Error> read = file_.Read(bytes, sizeof(Wire));
    if (!read) {
        QX_THROW(Exception::DataStreamIO, Fill("Can't extract %1: %2", ValueText(value), read.Error().Description()));
    }
    value = static_cast<T>(DecodeNumber<Wire>(bytes, byteOrder_));
    return *this;
}

template <typename Wire, typename T>
FileStream& FileStream::InsertNumber(T value)
{
    uint8_t bytes[sizeof(Wire)];
    EncodeNumber(static_cast<Wire>(value), byteOrder_, bytes);
    const Result<void, File::Error> written = file_.Write(bytes, sizeof(Wire));
    if (!written) {
        QX_THROW(Exception::DataStreamIO, Fill("Can't insert %1: %2", ValueText(value), written.Error().Description()));
    }
    return *this;
}

FileStream& FileStream::ExtractBytes(std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return *this;
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    const Result<void, File::Error> read = file_.Read(bytes.data(), count);
    if (!read) {
        QX_THROW(Exception::DataStreamIO,
                 Fill("Can't extract %1 bytes: %2", String::Number(count), read.Error().Description()));
    }
    return *this;
}

FileStream& FileStream::ExtractString(String& text)
{
    if (!stringLengthPrefix_) {
        ExtractTerminatedString(text);
        return *this;
    }
    unsigned int length = 0;
    Extract(length);
    if (length > MaxStringLength) {
        QX_THROW(Exception::DataStreamIO, String("Improbable string length %1").Arg(length));
    }
    if (length == 0) {
        text = String();
        return *this;
    }
    // One spare byte keeps the text NUL-terminated whatever the file holds.
    std::string buffer(length + 1, '\0');
    const Result<void, File::Error> read = file_.Read(buffer.data(), length);
    if (!read) {
        QX_THROW(Exception::DataStreamIO, Fill("Can't extract string: %2", String(), read.Error().Description()));
    }
    text = String(buffer.data(), length);
    return *this;
}

void FileStream::ExtractTerminatedString(String& text)
{
    std::string bytes;
    for (;;) {
        char byte = 0;
        const Result<void, File::Error> read = file_.Read(&byte, 1);
        if (!read) {
            QX_THROW(Exception::DataStreamIO, Fill("Can't extract string: %2", String(), read.Error().Description()));
        }
        if (byte == '\0')
            break;
        if (bytes.size() == MaxStringLength) {
            QX_THROW(Exception::DataStreamIO, String("Improbable string length %1").Arg(MaxStringLength + 1));
        }
        bytes += byte;
    }
    text = bytes.empty() ? String() : String(std::move(bytes));
}

FileStream& FileStream::Extract(double& value)
{
    return ExtractNumber<double>(value);
}
FileStream& FileStream::Extract(float& value)
{
    return ExtractNumber<float>(value);
}
FileStream& FileStream::Extract(unsigned long long& value)
{
    return ExtractNumber<uint32_t>(value);
}
FileStream& FileStream::Extract(long long& value)
{
    return ExtractNumber<int32_t>(value);
}
FileStream& FileStream::Extract(uint64_t& value)
{
    return ExtractNumber<uint64_t>(value);
}
FileStream& FileStream::Extract(int64_t& value)
{
    return ExtractNumber<int64_t>(value);
}
FileStream& FileStream::Extract(unsigned int& value)
{
    return ExtractNumber<unsigned int>(value);
}
FileStream& FileStream::Extract(int& value)
{
    return ExtractNumber<int>(value);
}
FileStream& FileStream::Extract(unsigned short& value)
{
    return ExtractNumber<unsigned short>(value);
}
FileStream& FileStream::Extract(short& value)
{
    return ExtractNumber<short>(value);
}
FileStream& FileStream::Extract(unsigned char& value)
{
    return ExtractNumber<unsigned char>(value);
}
FileStream& FileStream::Extract(signed char& value)
{
    return ExtractNumber<signed char>(value);
}
FileStream& FileStream::Extract(char& value)
{
    return ExtractNumber<char>(value);
}

FileStream& FileStream::Extract(bool& value)
{
    // Through a fresh signed char, so a failure names 0 rather than the previous bool.
    signed char byte = 0;
    Extract(byte);
    value = byte != 0;
    return *this;
}

void FileStream::Read(uint32_t count, void* destination)
{
    if (count == 0)
        return;
    const Result<void, File::Error> read = file_.Read(destination, count);
    if (!read) {
        QX_THROW(Exception::DataStreamIO,
                 Fill("Can't read %1 bytes: %2", String::Number(count), read.Error().Description()));
    }
}

FileStream& FileStream::InsertBytes(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return *this;
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    const Result<void, File::Error> written = file_.Write(bytes.data(), count);
    if (!written) {
        QX_THROW(Exception::DataStreamIO,
                 Fill("Can't insert %1 bytes: %2", String::Number(count), written.Error().Description()));
    }
    return *this;
}

FileStream& FileStream::InsertString(const String& text)
{
    const uint32_t length = text.Length();
    if (stringLengthPrefix_)
        Insert(length);
    if (length != 0) {
        const Result<void, File::Error> written = file_.Write(text.Data(), length);
        if (!written) {
            QX_THROW(Exception::DataStreamIO, Fill("Can't insert %1: %2", text, written.Error().Description()));
        }
    }
    // Without a length the NUL terminator is what tells the reader where the text ends.
    if (!stringLengthPrefix_)
        Insert('\0');
    return *this;
}

FileStream& FileStream::Insert(double value)
{
    return InsertNumber<double>(value);
}
FileStream& FileStream::Insert(float value)
{
    return InsertNumber<float>(value);
}

FileStream& FileStream::Insert(unsigned long long value)
{
    RequireLongFits(value);
    return InsertNumber<uint32_t>(value);
}

FileStream& FileStream::Insert(long long value)
{
    RequireLongFits(value);
    return InsertNumber<int32_t>(value);
}

FileStream& FileStream::Insert(uint64_t value)
{
    return InsertNumber<uint64_t>(value);
}
FileStream& FileStream::Insert(int64_t value)
{
    return InsertNumber<int64_t>(value);
}
FileStream& FileStream::Insert(unsigned int value)
{
    return InsertNumber<unsigned int>(value);
}
FileStream& FileStream::Insert(int value)
{
    return InsertNumber<int>(value);
}
FileStream& FileStream::Insert(unsigned short value)
{
    return InsertNumber<unsigned short>(value);
}
FileStream& FileStream::Insert(short value)
{
    return InsertNumber<short>(value);
}
FileStream& FileStream::Insert(unsigned char value)
{
    return InsertNumber<unsigned char>(value);
}
FileStream& FileStream::Insert(signed char value)
{
    return InsertNumber<signed char>(value);
}
FileStream& FileStream::Insert(char value)
{
    return InsertNumber<char>(value);
}
FileStream& FileStream::Insert(bool value)
{
    return InsertNumber<uint8_t>(value ? 1 : 0);
}

void FileStream::Write(uint32_t count, const void* source)
{
    if (count == 0)
        return;
    const Result<void, File::Error> written = file_.Write(source, count);
    if (!written) {
        QX_THROW(Exception::DataStreamIO,
                 Fill("Can't write %1 bytes: %2", String::Number(count), written.Error().Description()));
    }
}

uint32_t FileStream::Position() const
{
    return static_cast<uint32_t>(file_.Tell().value_or(0));
}

uint32_t FileStream::Size() const
{
    const std::optional<int64_t> size = file_.Size();
    return size && *size > 0 ? static_cast<uint32_t>(*size) : 0;
}

uint32_t FileStream::BytesLeft() const
{
    const uint32_t size = Size();
    const uint32_t position = Position();
    return position < size ? size - position : 0;
}

void FileStream::Seek(uint64_t position)
{
    const Result<void, File::Error> sought = file_.Seek(position);
    if (!sought) {
        QX_THROW(Exception::DataStreamIO,
                 Fill("Can't seek to %1: %2", String::Number(position), sought.Error().Description()));
    }
}

}  // namespace Util
