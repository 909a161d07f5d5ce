#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"

namespace Util {

// Records of a fixed number of fields read from tab-separated text. Field j of record r is
// fields[r * fieldsPerRecord + j].
struct TabDelimitedValues {
    uint32_t recordCount = 0;
    // One more than the number of TABs in the first line.
    uint32_t fieldsPerRecord = 0;
    std::vector<String> fields;
};

// [any-thread] Reads a block of tab-separated text. The first line (up to the first CR or LF)
// fixes the number of fields; any run of CR and LF ends a record, so empty lines give no record.
// There is no quoting, escaping, comment or header line, and fields are not trimmed. A field that
// is not the last of its record ends only at a TAB, line breaks included, so a short line takes
// its missing fields from the next one. A NUL byte inside a field ends its text.
// Throws Util::Exception::TabDelimitedValuesParse when the data does not fit the field count.
TabDelimitedValues ParseTabDelimitedValues(const void* data, size_t size);

}  // namespace Util
