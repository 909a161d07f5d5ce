#include "QxBase/Util/Exception.h"

namespace Exception {

Base::Base(const String& message) : message_(message)
{
}

String Base::Description() const
{
    // Joined piece by piece rather than filled into "%1 (%2): ..." one Arg after the other, so
    // that a placeholder inside the file name cannot swallow the line or the last error.
    return String("Base:\n\t") + message_ + "\n\t" + sourceFile_ + " (" + String::Number(line_) +
           "): Thrown, GetLastError(): " + String::Number(lastError_) + "\n";
}

void Base::SetSource(const String& sourceFile, int32_t line, uint32_t lastError)
{
    sourceFile_ = sourceFile;
    line_ = line;
    lastError_ = lastError;
}

}  // namespace Exception

namespace Util::Exception {

DataStreamIO::DataStreamIO(const String& message) : Base(message)
{
}

String DataStreamIO::Description() const
{
    return Base::Description() + "\nDataStreamIO\n";
}

TabDelimitedValuesParse::TabDelimitedValuesParse(const String& message) : Base(message)
{
}

String TabDelimitedValuesParse::Description() const
{
    return Base::Description() + "\nTabDelimitedValuesParse\n";
}

}  // namespace Util::Exception
