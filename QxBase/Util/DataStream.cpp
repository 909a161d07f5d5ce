#include "QxBase/Util/DataStream.h"

#include <cstdint>

#include "QxBase/Util/Exception.h"

namespace Util {

double DataStream::ExtractDouble() {
    double value = 0.0;
    Extract(value);
    return value;
}

float DataStream::ExtractFloat() {
    float value = 0.0f;
    Extract(value);
    return value;
}

unsigned long long DataStream::ExtractULong() {
    unsigned long long value = 0;
    Extract(value);
    return value;
}

long long DataStream::ExtractLong() {
    long long value = 0;
    Extract(value);
    return value;
}

uint64_t DataStream::ExtractUInt64() {
    uint64_t value = 0;
    Extract(value);
    return value;
}

int64_t DataStream::ExtractInt64() {
    int64_t value = 0;
    Extract(value);
    return value;
}

unsigned int DataStream::ExtractUInt() {
    unsigned int value = 0;
    Extract(value);
    return value;
}

int DataStream::ExtractInt() {
    int value = 0;
    Extract(value);
    return value;
}

unsigned short DataStream::ExtractUShort() {
    unsigned short value = 0;
    Extract(value);
    return value;
}

short DataStream::ExtractShort() {
    short value = 0;
    Extract(value);
    return value;
}

unsigned char DataStream::ExtractUChar() {
    unsigned char value = 0;
    Extract(value);
    return value;
}

signed char DataStream::ExtractSChar() {
    // Through the char overload: the byte is the same either way.
    char value = 0;
    Extract(value);
    return static_cast<signed char>(value);
}

char DataStream::ExtractChar() {
    char value = 0;
    Extract(value);
    return value;
}

bool DataStream::ExtractBool() {
    bool value = false;
    Extract(value);
    return value;
}

void DataStream::Skip(uint32_t count) {
    Seek(static_cast<uint32_t>(Position() + count));
}

void DataStream::RequireLongFits(unsigned long long value) {
    if (value > UINT32_MAX) {
        QX_THROW(Exception::DataStreamIO, String("Can't insert %1: it does not fit in 4 bytes").Arg(value));
    }
}

void DataStream::RequireLongFits(long long value) {
    if (value < INT32_MIN || value > INT32_MAX) {
        QX_THROW(Exception::DataStreamIO, String("Can't insert %1: it does not fit in 4 bytes").Arg(value));
    }
}

}  // namespace Util
