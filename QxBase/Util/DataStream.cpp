/*
 * Value-returning forms of the by-reference extracts, plus the relative seek and the range checks
 * for numbers stored in 4 bytes. Each getter goes through the virtual Extract overload of its
 * type, so byte order and position stay the implementation's concern.
 */
#include "QxBase/Util/DataStream.h"

#include <cstdint>

#include "QxBase/Util/Exception.h"

namespace Util {

double DataStream::ExtractDouble()
{
    double value = 0.0;
    Extract(value);
    return value;
}

float DataStream::ExtractFloat()
{
    float value = 0.0f;
    Extract(value);
    return value;
}

unsigned long long DataStream::ExtractULong()
{
    // The template argument picks the overload, and with it the width: this type reads 4 bytes,
    // while uint64_t, a distinct type here, reads 8.
    return ExtractAs<unsigned long long>();
}

long long DataStream::ExtractLong()
{
    return ExtractAs<long long>();
}

uint64_t DataStream::ExtractUInt64()
{
    return ExtractAs<uint64_t>();
}

int64_t DataStream::ExtractInt64()
{
    return ExtractAs<int64_t>();
}

unsigned int DataStream::ExtractUInt()
{
    return ExtractAs<unsigned int>();
}

int DataStream::ExtractInt()
{
    return ExtractAs<int>();
}

unsigned short DataStream::ExtractUShort()
{
    return ExtractAs<unsigned short>();
}

short DataStream::ExtractShort()
{
    return ExtractAs<short>();
}

unsigned char DataStream::ExtractUChar()
{
    return ExtractAs<unsigned char>();
}

signed char DataStream::ExtractSChar()
{
    // Through the char overload: the byte is the same either way.
    char value = 0;
    Extract(value);
    return static_cast<signed char>(value);
}

char DataStream::ExtractChar()
{
    return ExtractAs<char>();
}

bool DataStream::ExtractBool()
{
    return ExtractAs<bool>();
}

void DataStream::Skip(uint32_t count)
{
    // The sum wraps before Seek sees it: position 10 with a count of 4294967295 seeks to 9.
    Seek(static_cast<uint32_t>(Position() + count));
}

void DataStream::RequireLongFits(unsigned long long value)
{
    if (value > UINT32_MAX) {
        QX_THROW(Exception::DataStreamIO, String("Can't insert %1: it does not fit in 4 bytes").Arg(value));
    }
}

void DataStream::RequireLongFits(long long value)
{
    // Both ends are allowed, so 2147483647 passes and 2147483648 throws, though the unsigned
    // overload accepts the latter.
    if (value < INT32_MIN || value > INT32_MAX) {
        QX_THROW(Exception::DataStreamIO, String("Can't insert %1: it does not fit in 4 bytes").Arg(value));
    }
}

}  // namespace Util
