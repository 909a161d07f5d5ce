#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "platform/system/LastError.h"

// The system's own exceptions. They are deliberately outside the runtime library's exception
// hierarchy: catch sites name the concrete class.
namespace Exception {

class Base {
public:
    // Source file null, line -1 and last error 4294967295 until SetSource is called.
    explicit Base(const String& message);
    Base(const Base&) = default;
    Base& operator=(const Base&) = default;
    virtual ~Base() = default;

    // "Base:\n\t<message>\n\t<file> (<line>): Thrown, GetLastError(): <last error>\n"
    virtual String Description() const;

    // Called once by the throw site before the throw.
    void SetSource(const String& sourceFile, int32_t line, uint32_t lastError);

    const String& Message() const { return message_; }
    const String& SourceFile() const { return sourceFile_; }
    int32_t Line() const { return line_; }
    uint32_t LastError() const { return lastError_; }

private:
    String message_;
    String sourceFile_;
    int32_t line_ = -1;
    uint32_t lastError_ = 0xFFFFFFFFu;
};

// The throwing protocol in one place: the message is built by the caller, the exception is made,
// the last error is read straight after (before anything else can change it), the throw site is
// recorded and the object is thrown by value. Use it through QX_THROW.
template <typename ExceptionType>
[[noreturn]] void ThrowFrom(const char* sourceFile, int32_t line, const String& message)
{
    ExceptionType exception(message);
    const uint32_t lastError = Win::GetLastError();
    exception.SetSource(sourceFile, line, lastError);
    throw exception;
}

}  // namespace Exception

// Throws ExceptionType (derived from Exception::Base) made from the message, with this source
// file, this line and the calling thread's last error.
#define QX_THROW(ExceptionType, message) ::Exception::ThrowFrom<ExceptionType>(__FILE__, __LINE__, (message))

namespace Util::Exception {

// Thrown by the data streams when a read or write cannot be completed.
class DataStreamIO : public ::Exception::Base {
public:
    explicit DataStreamIO(const String& message);

    // The base description followed by "\nDataStreamIO\n".
    String Description() const override;
};

// Thrown by ParseTabDelimitedValues when the data does not fit the field count of its first line.
class TabDelimitedValuesParse : public ::Exception::Base {
public:
    explicit TabDelimitedValuesParse(const String& message);

    // The base description followed by "\nTabDelimitedValuesParse\n".
    String Description() const override;
};

}  // namespace Util::Exception
