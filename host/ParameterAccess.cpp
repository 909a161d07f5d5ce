/*
 * Reads and sets a plug-in's parameters by filling the protocol's blocks and sending them through
 * PluginInstance::Call. ParameterAccess serves both lists with the same code: ListSelector shifts
 * the selector and the entry size follows the list. Describe asks Count first, makes room for that
 * many entries, has the plug-in fill them and decodes each with FromEntry. The free functions at
 * the end find a parameter under an editor point and turn a value into display text.
 */
#include "host/ParameterAccess.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <locale>
#include <sstream>
#include <type_traits>

#include "QxBase/Util/ThreadRoles.h"
#include "host/ArgumentBlock.h"
#include "host/PluginInstance.h"

namespace Host {

namespace {

using HostProtocol::FullParameterDescription;
using HostProtocol::ParameterDescription;
using HostProtocol::Selector;
using HostProtocol::ToNumber;

// T must have exactly the width of the field in the layout, since sizeof T decides how many bytes
// are copied. The copy also makes unaligned entries readable.
template <typename T>
T Field(const uint8_t* entry, size_t offset)
{
    T value;
    std::memcpy(&value, entry + offset, sizeof value);
    return value;
}

// Stops at the first NUL or at the field's end, so a field filled to its last byte is still read
// within bounds.
std::string TextField(const uint8_t* entry, size_t offset, size_t size)
{
    const char* text = reinterpret_cast<const char*>(entry + offset);
    return std::string(text, strnlen(text, size));
}

// Empty pieces are kept so that positions still match values: "A", tab, tab, "B" gives "A", "" and
// "B". An empty input gives no texts at all, not one empty text, which is how an enumeration
// without names stays recognisable.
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

// One entry of either list's layout, read field by field: the entry's bytes may lie anywhere.
template <typename Entry>
ParameterInfo FromEntryOf(const uint8_t* entry)
{
    ParameterInfo parameter;
    parameter.name = TextField(entry, offsetof(Entry, name), sizeof Entry::name);
    parameter.text = TextField(entry, offsetof(Entry, text), sizeof Entry::text);
    parameter.valueTexts = SplitAtTabs(TextField(entry, offsetof(Entry, valueTexts), sizeof Entry::valueTexts));
    parameter.kind = Field<int32_t>(entry, offsetof(Entry, kind));
    parameter.storage = Field<int32_t>(entry, offsetof(Entry, storage));
    parameter.automatable = Field<int32_t>(entry, offsetof(Entry, automatable)) != 0;
    // The index is read only from the full layout and only for an automatable parameter; otherwise
    // the optional stays empty, so callers need not interpret the field's bytes.
    if constexpr (std::is_same_v<Entry, FullParameterDescription>) {
        if (parameter.automatable)
            parameter.automatableIndex = Field<uint32_t>(entry, offsetof(Entry, automatableIndex));
    }
    parameter.minimum = Field<float>(entry, offsetof(Entry, minimum));
    parameter.maximum = Field<float>(entry, offsetof(Entry, maximum));
    parameter.defaultValue = Field<float>(entry, offsetof(Entry, defaultValue));
    parameter.flag = Field<int32_t>(entry, offsetof(Entry, flag)) != 0;
    parameter.code = Field<int32_t>(entry, offsetof(Entry, code));
    return parameter;
}

// The classic locale keeps the decimal point a "." whatever the global locale is. Default stream
// precision gives six significant digits, so 0.1f shows as 0.1 and 1234567 as 1.23457e+06.
std::string Number(float value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

}  // namespace

// Callers name the automatable list's selector in either case. With the lists starting at 8 and 12
// the offset is 4, so reading a value goes from 10 to 14.
uint32_t ParameterAccess::ListSelector(HostProtocol::Selector automatable) const
{
    // The full list's selectors follow the automatable list's in the same order.
    constexpr uint32_t kFullListOffset = ToNumber(Selector::FullParameterCount) - ToNumber(Selector::ParameterCount);
    return ToNumber(automatable) + (list_ == ParameterList::kFull ? kFullListOffset : 0);
}

int32_t ParameterAccess::Count(uint32_t threadIndex, uint32_t& count) const
{
    ArgumentBlock block(sizeof(HostProtocol::ParameterCountBlock));
    const int32_t result = instance_.Call(ListSelector(Selector::ParameterCount), threadIndex, block.Data());
    // A negative count turns into a very large one, -1 into 4294967295, which Describe then
    // rejects by its limit.
    if (result == 0)
        count = static_cast<uint32_t>(block.Get<int32_t>(offsetof(HostProtocol::ParameterCountBlock, count)));
    return result;
}

int32_t ParameterAccess::Describe(std::vector<ParameterInfo>& parameters) const
{
    uint32_t count = 0;
    if (const int32_t result = Count(Util::kUIThread, count); result != 0)
        return result;
    // The count comes from the plug-in, so it is bounded before it decides the size of an
    // allocation.
    if (count > kMaxCount)
        return HostProtocol::kOutOfRange;
    // This size is both the room per entry and the step between entries below, so it has to belong
    // to the same list as the selector and the layout FromEntry picks.
    const size_t entrySize = list_ == ParameterList::kFull ? kFullEntrySize : kEntrySize;
    // At least one byte, so that an empty list still gets an address.
    ArgumentBlock entries(std::max<size_t>(1, size_t{count} * entrySize));
    using HostProtocol::DescribeParametersBlock;
    ArgumentBlock block(sizeof(DescribeParametersBlock));
    block.Put<uint32_t>(offsetof(DescribeParametersBlock, count), count);
    // The plug-in writes through this address, so `entries` has to stay alive and unresized across
    // the call.
    block.PutPointer(offsetof(DescribeParametersBlock, entries), entries.Data());
    const int32_t result = instance_.Call(ListSelector(Selector::DescribeParameters), Util::kUIThread, block.Data());
    if (result != 0)
        return result;
    // Cleared only after both calls succeeded: a failure leaves the caller's earlier list whole,
    // and a success replaces it instead of appending.
    parameters.clear();
    for (uint32_t i = 0; i < count; ++i)
        parameters.push_back(FromEntry(entries.Bytes() + i * entrySize, list_));
    return 0;
}

int32_t ParameterAccess::Get(uint32_t threadIndex, uint32_t index, float& value) const
{
    // On the caller's stack: a host calls this and Set from its audio thread, which must not
    // allocate.
    HostProtocol::ParameterValueBlock block{index, 0.0f};
    // The same block carries the index in and the value out.
    const int32_t result = instance_.Call(ListSelector(Selector::GetParameterValue), threadIndex, &block);
    if (result == 0)
        value = block.value;
    return result;
}

int32_t ParameterAccess::Set(uint32_t threadIndex, uint32_t index, float value) const
{
    HostProtocol::ParameterValueBlock block{index, value};
    return instance_.Call(ListSelector(Selector::SetParameterValue), threadIndex, &block);
}

ParameterInfo ParameterAccess::FromEntry(const uint8_t* entry, ParameterList list)
{
    return list == ParameterList::kFull ? FromEntryOf<FullParameterDescription>(entry)
                                        : FromEntryOf<ParameterDescription>(entry);
}

ParameterAtPoint FindParameterAtPoint(const PluginInstance& instance, uint32_t threadIndex, int32_t x, int32_t y)
{
    using HostProtocol::ParameterPointBlock;
    // The block starts zeroed, so `found` reads as 0 unless the plug-in sets it.
    ArgumentBlock block(sizeof(ParameterPointBlock));
    block.Put<int32_t>(offsetof(ParameterPointBlock, x), x);
    block.Put<int32_t>(offsetof(ParameterPointBlock, y), y);
    ParameterAtPoint answer;
    answer.result = instance.Call(Selector::FindParameterAtPoint, threadIndex, block.Data());
    // Both tests are needed: a call can succeed with no parameter under the point, and then the
    // index stays empty.
    if (answer.result == 0 && block.Get<uint32_t>(offsetof(ParameterPointBlock, found)) != 0)
        answer.index = block.Get<uint32_t>(offsetof(ParameterPointBlock, index));
    return answer;
}

std::string ParameterValueText(const ParameterInfo& parameter, float value)
{
    switch (parameter.kind) {
    case ParameterInfo::kBool:
        return value >= 0.5f ? "On" : "Off";
    case ParameterInfo::kEnum: {
        // Texts count from the minimum, so the value is shifted before rounding: with a minimum of
        // 1, a value of 2.6 gives 1.6, rounds to 2 and picks the third text.
        const double position = std::round(static_cast<double>(value) - parameter.minimum);
        // Checked before the cast to an index. A value below the minimum, past the last text or
        // NaN fails here and is shown as a plain number, as is every value when the enumeration
        // has no texts.
        if (position >= 0 && position < static_cast<double>(parameter.valueTexts.size()))
            return parameter.valueTexts[static_cast<size_t>(position)];
        return Number(value);
    }
    default:
        // The unit follows after a space, and without one no trailing space is left.
        return parameter.text.empty() ? Number(value) : Number(value) + " " + parameter.text;
    }
}

}  // namespace Host
