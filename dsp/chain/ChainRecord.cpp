/*
 * Converts a chain's ordered names and optional labels to and from a compact byte record. A caller
 * sizes the buffer with Size and then fills it with Write, so both must count the same bytes for a
 * given layout. Parse goes the other way, taking entries through ReadText until one is incomplete.
 * The layout is not stored in the record, so reader and writer must agree on it.
 */
#include "dsp/chain/ChainRecord.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "QxBase/Util/LittleEndian.h"

namespace DSP::ChainRecord {

namespace {

constexpr std::size_t kFlagBytes = 1;

// The buffer must have room for the prefix and the text. A four-byte name at offset 1 puts its
// length in bytes 1 to 4 and its text in 5 to 8, and 9 is returned.
std::size_t WriteText(const String& text, std::span<uint8_t> buffer, std::size_t offset)
{
    const uint32_t length = text.Length();
    Util::LittleEndian::Write(buffer.data() + offset, length);
    offset += kLengthBytes;
    // memcpy must not be given a null source, even for zero bytes, so an empty text skips it.
    if (length != 0)
        std::memcpy(buffer.data() + offset, text.Data(), length);
    return offset + length;
}

}  // namespace

// In the labelled layout, a name of 2 bytes with a label of 1 takes 1 + 4 + 2 + 4 + 1 = 12 bytes;
// the same entry takes 6 in the names layout.
std::size_t Size(const std::vector<Entry>& entries, Layout layout)
{
    if (entries.empty())
        return 1;
    std::size_t size = 0;
    for (const Entry& entry : entries) {
        size += kLengthBytes + entry.name.Length();
        if (layout == Layout::Labelled) {
            size += kFlagBytes;
            if (entry.label)
                size += kLengthBytes + entry.label->Length();
        }
    }
    return size;
}

void Write(const std::vector<Entry>& entries, Layout layout, std::span<uint8_t> buffer)
{
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    if (entries.empty()) {
        buffer[0] = kEmptyChainByte;
        return;
    }
    std::size_t offset = 0;
    for (const Entry& entry : entries) {
        const bool labelled = layout == Layout::Labelled && entry.label;
        if (layout == Layout::Labelled)
            buffer[offset++] = labelled ? 1 : 0;
        offset = WriteText(entry.name, buffer, offset);
        if (labelled)
            offset = WriteText(*entry.label, buffer, offset);
    }
}

std::optional<String> ReadText(std::span<const uint8_t> bytes, std::size_t& offset)
{
    // offset never passes the size, so neither difference can wrap.
    const std::size_t size = bytes.size();
    if (size - offset < kLengthBytes)
        return std::nullopt;
    const uint32_t length = Util::LittleEndian::Read<uint32_t>(bytes.data() + offset);
    // Subtracting from what is left, rather than adding to the length, keeps a huge length from
    // wrapping. With 10 bytes and offset 2, the longest text accepted is 4 bytes.
    if (length > size - offset - kLengthBytes)
        return std::nullopt;
    const char* const text = reinterpret_cast<const char*>(bytes.data() + offset + kLengthBytes);
    offset += kLengthBytes + length;
    return String(std::string(text, length));
}

std::vector<Entry> Parse(std::span<const uint8_t> bytes, Layout layout)
{
    std::vector<Entry> entries;
    std::size_t offset = 0;
    // For the names layout this always holds, and the loop ends when ReadText finds no further
    // text. For the labelled one it guards the flag read. Each entry consumes at least its length
    // prefix, so the loop ends.
    while (bytes.size() - offset >= (layout == Layout::Labelled ? kFlagBytes : 0)) {
        // Reads go through a scratch position that is committed only once the entry is whole.
        std::size_t next = offset;
        bool hasLabel = false;
        if (layout == Layout::Labelled)
            hasLabel = bytes[next++] == 1;
        std::optional<String> name = ReadText(bytes, next);
        if (!name)
            break;
        Entry entry{std::move(*name), std::nullopt};
        if (hasLabel) {
            entry.label = ReadText(bytes, next);
            // A name whose announced label is cut short is dropped with it, not kept unlabelled.
            if (!entry.label)
                break;
        }
        entries.push_back(std::move(entry));
        offset = next;
    }
    return entries;
}

}  // namespace DSP::ChainRecord
