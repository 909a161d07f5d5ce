#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/DataStream.h"
#include "QxBase/Util/File.h"
#include "QxBase/Util/FilePath.h"

namespace Util {

// A data stream straight onto a file: every value is one read or write at the file's current
// position, with no buffer of the stream's own. Every failure of the file becomes a DataStreamIO
// whose message names what was being done and ends with the file error's description. After a
// failed extract a number or text keeps its previous value; a byte block or Read destination keeps
// its size and holds whatever the partial read left. The position is wherever the failed file
// operation left it, and the stream stays usable.
class FileStream : public DataStream {
public:
    // openMode: Util::File::OpenMode bits (OpenRead to read, OpenWrite to write). Throws
    // "Can't open file: %1" when the file cannot be opened.
    FileStream(const FilePath& path, uint32_t openMode);
    // Closes the file; a close error is dropped.
    ~FileStream() override = default;

    using DataStream::Insert;

    Endianness ByteOrder() const override { return byteOrder_; }
    void SetByteOrder(Endianness order) override { byteOrder_ = order; }
    bool StringLengthPrefix() const override { return stringLengthPrefix_; }
    void SetStringLengthPrefix(bool on) override { stringLengthPrefix_ = on; }

    FileStream& ExtractBytes(std::vector<uint8_t>& bytes) override;
    FileStream& ExtractString(String& text) override;

    FileStream& Extract(double& value) override;
    FileStream& Extract(float& value) override;
    FileStream& Extract(unsigned long long& value) override;
    FileStream& Extract(long long& value) override;
    FileStream& Extract(uint64_t& value) override;
    FileStream& Extract(int64_t& value) override;
    FileStream& Extract(unsigned int& value) override;
    FileStream& Extract(int& value) override;
    FileStream& Extract(unsigned short& value) override;
    FileStream& Extract(short& value) override;
    FileStream& Extract(unsigned char& value) override;
    FileStream& Extract(signed char& value) override;
    FileStream& Extract(char& value) override;
    FileStream& Extract(bool& value) override;

    void Read(uint32_t count, void* destination) override;

    FileStream& InsertBytes(const std::vector<uint8_t>& bytes) override;
    FileStream& InsertString(const String& text) override;

    FileStream& Insert(double value) override;
    FileStream& Insert(float value) override;
    FileStream& Insert(unsigned long long value) override;
    FileStream& Insert(long long value) override;
    FileStream& Insert(uint64_t value) override;
    FileStream& Insert(int64_t value) override;
    FileStream& Insert(unsigned int value) override;
    FileStream& Insert(int value) override;
    FileStream& Insert(unsigned short value) override;
    FileStream& Insert(short value) override;
    FileStream& Insert(unsigned char value) override;
    FileStream& Insert(signed char value) override;
    FileStream& Insert(char value) override;
    FileStream& Insert(bool value) override;

    void Write(uint32_t count, const void* source) override;

    // The file's end-of-file indicator: set once a read has run into the end, so reading the last
    // byte exactly does not set it yet.
    bool AtEnd() const override { return file_.AtEnd(); }
    // 0 when the position cannot be told.
    uint32_t Position() const override;
    // 0 when the size cannot be had.
    uint32_t Size() const override;
    // 0 when the position lies beyond the end.
    uint32_t BytesLeft() const override;
    void Seek(uint64_t position) override;

private:
    template <typename Wire, typename T>
    FileStream& ExtractNumber(T& value);
    template <typename Wire, typename T>
    FileStream& InsertNumber(T value);
    // Reads a text written without a length: the bytes up to its NUL terminator.
    void ExtractTerminatedString(String& text);

    File file_;
    Endianness byteOrder_ = Default;
    bool stringLengthPrefix_ = true;
};

}  // namespace Util
