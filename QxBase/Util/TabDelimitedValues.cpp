/*
 * Looks ahead over the first line to fix the field count, then cuts the whole block into fields in
 * a single pass. Each completed record adds exactly fieldsPerRecord entries to the flat list,
 * which keeps its row and column indexing valid. Data that stops inside a record throws, so no
 * partial result is returned.
 */
#include "QxBase/Util/TabDelimitedValues.h"

#include <algorithm>

#include "QxBase/Util/Exception.h"

namespace Util {

namespace {

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

}  // namespace

TabDelimitedValues ParseTabDelimitedValues(const void* data, size_t size)
{
    TabDelimitedValues result;
    // Returning before the pointer arithmetic means data may be null when size is 0.
    if (size == 0)
        return result;

    const char* const begin = static_cast<const char*>(data);
    const char* const end = begin + size;

    const char* const firstLineEnd = std::find_if(begin, end, IsLineBreak);
    result.fieldsPerRecord = 1 + static_cast<uint32_t>(std::count(begin, firstLineEnd, '\t'));

    const char* position = begin;
    uint32_t fieldNumber = 0;
    while (position != end) {
        ++fieldNumber;
        if (fieldNumber < result.fieldsPerRecord) {
            const char* const tab = std::find(position, end, '\t');
            if (tab == end) {
                QX_THROW(Exception::TabDelimitedValuesParse, "Expected tab, hit end of data");
            }
            result.fields.emplace_back(position, static_cast<uint32_t>(tab - position));
            position = tab + 1;
        } else {
            const char* const fieldEnd = std::find_if(position, end, IsLineBreak);
            result.fields.emplace_back(position, static_cast<uint32_t>(fieldEnd - position));
            position = std::find_if_not(fieldEnd, end, IsLineBreak);
            ++result.recordCount;
            fieldNumber = 0;
        }
    }
    // Reached with a count left over when the data ends right after a TAB, as in "a\tb\nc\t";
    // without that final TAB, the search above throws instead.
    if (fieldNumber != 0) {
        QX_THROW(Exception::TabDelimitedValuesParse, "Last record did not contain the right amount of fields");
    }
    return result;
}

}  // namespace Util
