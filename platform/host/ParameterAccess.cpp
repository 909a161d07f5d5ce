/*
 * Reads and sets a plug-in's parameters through numbered instance calls and decodes the entries it
 * fills in. Describe first asks Count for the size, lends the plug-in a buffer of that many
 * entries, and has FromEntry turn each into a ParameterInfo. A result of 0 means success, and
 * outputs passed by reference change only then. ParameterValueText works on a decoded
 * ParameterInfo alone, without calling the plug-in.
 */
#include "platform/host/ParameterAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

#include "QxBase/Util/ThreadRoles.h"
#include "platform/host/ArgumentBlock.h"
#include "platform/host/PluginInstance.h"

namespace Host {

namespace {

// Offsets of an entry; the full list's entries carry the automatable index at 4372 and their
// numbers four bytes further on.
constexpr size_t kNameOffset = 256;
// Each field ends where the next begins: 256 + 1024 = 1280, 1280 + 1024 = 2304, and 2304 + 2048 =
// 4352, where the kind is.
constexpr size_t kNameSize = 1024;
constexpr size_t kTextOffset = 1280;
constexpr size_t kTextSize = 1024;
constexpr size_t kValueTextsOffset = 2304;
constexpr size_t kValueTextsSize = 2048;
constexpr size_t kKindOffset = 4352;
constexpr size_t kStorageOffset = 4356;
constexpr size_t kAutomatableOffset = 4360;
constexpr size_t kAutomatableIndexOffset = 4372;
constexpr size_t kNumbersOffset = 4372;

// Copies the bytes out because an entry is a plain byte buffer, with no promise that the offset
// suits T's alignment. T must be trivially copyable.
template <typename T>
T Field(const uint8_t* entry, size_t offset)
{
    T value;
    std::memcpy(&value, entry + offset, sizeof value);
    return value;
}

// The length is capped at the field's size, so a text that fills its field without a terminator
// does not run on into the next one.
std::string TextField(const uint8_t* entry, size_t offset, size_t size)
{
    const char* text = reinterpret_cast<const char*>(entry + offset);
    return std::string(text, strnlen(text, size));
}

// Empty pieces are kept because a text's position stands for an enum value: "A\t\tB" gives "A",
// "", "B", and "A\t" gives "A", "". An empty input gives no texts at all, not one empty text.
std::vector<std::string> SplitAtTabs(const std::string& joined)
{
    std::vector<std::string> texts;
    if (joined.empty())
        return texts;
    size_t start = 0;
    for (;;) {
        const size_t tab = joined.find('\t', start);
        texts.push_back(joined.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return texts;
        start = tab + 1;
    }
}

// The classic locale keeps the decimal point a point whatever the global locale is. The stream's
// default precision gives six significant digits, so 0.1234567 becomes "0.123457".
std::string Number(float value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

}  // namespace

int32_t ParameterAccess::Count(uint32_t threadIndex, uint32_t& count) const
{
    ArgumentBlock block(8);
    const int32_t result = instance_.Call(Selector(8), threadIndex, block.Data());
    if (result == 0)
        count = static_cast<uint32_t>(block.Get<int32_t>(0));
    return result;
}

int32_t ParameterAccess::Describe(std::vector<ParameterInfo>& parameters) const
{
    uint32_t count = 0;
    if (const int32_t result = Count(Util::kUIThread, count); result != 0)
        return result;
    // The count comes from the plug-in, so it is limited before it sizes the buffer.
    if (count > kMaxCount)
        return 6;
    const size_t entrySize = list_ == ParameterList::kFull ? kFullEntrySize : kEntrySize;
    // At least one byte, so that an empty list still gets an address.
    ArgumentBlock entries(std::max<size_t>(1, size_t{count} * entrySize));
    ArgumentBlock block(16);
    block.Put<uint32_t>(0, count);
    // The plug-in writes through this address during the call, so entries must stay alive and
    // unmoved until it returns.
    block.PutPointer(8, entries.Data());
    const int32_t result = instance_.Call(Selector(9), Util::kUIThread, block.Data());
    if (result != 0)
        return result;
    // Cleared only once the plug-in has filled the entries, so after any failure the caller still
    // has its earlier list.
    parameters.clear();
    for (uint32_t i = 0; i < count; ++i)
        parameters.push_back(FromEntry(entries.Bytes() + i * entrySize, list_));
    return 0;
}

int32_t ParameterAccess::Get(uint32_t threadIndex, uint32_t index, float& value) const
{
    ValueBlock block{index, 0.0f};
    const int32_t result = instance_.Call(Selector(10), threadIndex, &block);
    // The plug-in answers in the block it was given, overwriting the 0 put there.
    if (result == 0)
        value = block.value;
    return result;
}

int32_t ParameterAccess::Set(uint32_t threadIndex, uint32_t index, float value) const
{
    ValueBlock block{index, value};
    return instance_.Call(Selector(11), threadIndex, &block);
}

ParameterInfo ParameterAccess::FromEntry(const uint8_t* entry, ParameterList list)
{
    // The minimum is thus read at 4376 in the full list and at 4372 otherwise, and the code at
    // 4392 or 4388.
    const size_t numbers = kNumbersOffset + (list == ParameterList::kFull ? 4 : 0);
    ParameterInfo parameter;
    parameter.name = TextField(entry, kNameOffset, kNameSize);
    parameter.text = TextField(entry, kTextOffset, kTextSize);
    parameter.valueTexts = SplitAtTabs(TextField(entry, kValueTextsOffset, kValueTextsSize));
    parameter.kind = Field<int32_t>(entry, kKindOffset);
    parameter.storage = Field<int32_t>(entry, kStorageOffset);
    parameter.automatable = Field<int32_t>(entry, kAutomatableOffset) != 0;
    // Without the full list, those four bytes belong to the minimum, so they must not be read as
    // an index.
    if (list == ParameterList::kFull && parameter.automatable)
        parameter.automatableIndex = Field<uint32_t>(entry, kAutomatableIndexOffset);
    parameter.minimum = Field<float>(entry, numbers);
    parameter.maximum = Field<float>(entry, numbers + 4);
    parameter.defaultValue = Field<float>(entry, numbers + 8);
    parameter.flag = Field<int32_t>(entry, numbers + 12) != 0;
    parameter.code = Field<int32_t>(entry, numbers + 16);
    return parameter;
}

ParameterAtPoint FindParameterAtPoint(const PluginInstance& instance, uint32_t threadIndex, int32_t x, int32_t y)
{
    ArgumentBlock block(16);
    block.Put<int32_t>(0, x);
    block.Put<int32_t>(4, y);
    ParameterAtPoint answer;
    answer.result = instance.Call(16, threadIndex, block.Data());
    // The call can succeed with no parameter at the point: the word at 12 is then 0 and the index
    // keeps its default.
    if (answer.result == 0 && block.Get<uint32_t>(12) != 0)
        answer.index = block.Get<uint32_t>(8);
    return answer;
}

std::string ParameterValueText(const ParameterInfo& parameter, float value)
{
    switch (parameter.kind) {
    case ParameterInfo::kBool:
        return value >= 0.5f ? "On" : "Off";
    case ParameterInfo::kEnum: {
        // With a minimum of 1, a value of 2.6 gives round(1.6) = 2, the third text. A position
        // outside the texts, or a NaN, fails the test below and is shown as a number.
        const double position = std::round(static_cast<double>(value) - parameter.minimum);
        if (position >= 0 && position < static_cast<double>(parameter.valueTexts.size()))
            return parameter.valueTexts[static_cast<size_t>(position)];
        return Number(value);
    }
    default:
        return parameter.text.empty() ? Number(value) : Number(value) + " " + parameter.text;
    }
}

}  // namespace Host
