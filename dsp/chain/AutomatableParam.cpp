/*
 * Turns tab-separated lists of host parameters into records that describe them, and reads or
 * writes the live values behind such parameters. Building runs from list name to archive bytes to
 * parsed lines; each line is then resolved against the DSP set and described from the element
 * parameter found there. The records hold copies of names, defaults and ranges, not the parameter
 * handle itself. Value access is a separate path: the caller passes a handle and a side, and the
 * handle's kind picks the typed code.
 */
#include "dsp/chain/AutomatableParam.h"

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "QxBase/Util/Exception.h"
#include "QxBase/Util/TabDelimitedValues.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {

namespace {

constexpr uint32_t kFieldsPerLine = 3;

// The records keep non-null Strings even when a field came back null.
String NonNull(const String& text)
{
    return text.IsNull() ? String("") : text;
}

AutomatableParamHeader MakeHeader(const String& hostName, const ElementParamInfo& info)
{
    AutomatableParamHeader header;
    header.hostName = hostName.Bytes();
    header.infoKind = info.kind;
    header.infoText = info.text.Bytes();
    header.infoFlag = info.flag;
    header.infoCode = info.code;
    return header;
}

// Tries bool, then enum, and leaves float for last, so a default-constructed handle ends up as a
// float description.
AutomatableParamDescriptor Describe(const String& hostName, const ElementParamVariant& handle)
{
    if (const auto* param = boost::get<ElementParam<bool>>(&handle)) {
        AutomatableBoolParam described;
        // The cast assigns just the base part; the default and range are filled in afterwards.
        static_cast<AutomatableParamHeader&>(described) = MakeHeader(hostName, param->GetInfo());
        described.defaultValue = param->GetDefault();
        return described;
    }
    if (const auto* param = boost::get<ElementParamEnum>(&handle)) {
        AutomatableEnumParam described;
        static_cast<AutomatableParamHeader&>(described) = MakeHeader(hostName, param->GetInfo());
        described.defaultValue = param->GetDefault();
        described.range = param->GetRange();
        // Counted in 64 bits so that a range ending at the largest unsigned value still ends.
        for (uint64_t value = described.range.minimum; value <= described.range.maximum; ++value) {
            // The bound is at most the largest unsigned value, so this cast loses nothing. A range
            // of 2 to 4 names 2, 3 and 4; one whose minimum exceeds its maximum, such as the
            // initial 1 to 0, names nothing.
            const auto v = static_cast<unsigned int>(value);
            described.valueNames.emplace(v, param->GetValueName(v).Bytes());
        }
        return described;
    }
    // The reference form of boost::get throws on a mismatch, so this relies on float being the one
    // kind left after the two tests above.
    const auto& param = boost::get<ElementParam<float>>(handle);
    AutomatableFloatParam described;
    static_cast<AutomatableParamHeader&>(described) = MakeHeader(hostName, param.GetInfo());
    described.defaultValue = param.GetDefault();
    described.range = param.GetRange();
    return described;
}

// Answers true only when it has called SetValue, so a caller can use the result as "something
// changed". T must be the value type of the handle's parameter.
template <typename T, typename Handle>
bool SetIfChanged(const Handle& param, unsigned int side, const ElementParamValue& value)
{
    // Both tests come first because the reads below need a bound parameter and a value of exactly
    // this type; nothing is converted between kinds.
    if (param.IsEmpty() || !value.Holds<T>())
        return false;
    const T wanted = value.Get<T>();
    // Parameters refuse a NaN and keep their value, so it is no change.
    if constexpr (std::is_floating_point_v<T>) {
        // A NaN compares unequal to everything, so without this test it would pass the comparison
        // below and be reported as a change.
        if (std::isnan(wanted))
            return false;
    }
    // The comparison is exact, with no tolerance: 0.5 against 0.5 is no change, the next float up
    // is one, and -0.0 counts as equal to 0.0.
    if (param.GetValue(side) == wanted)
        return false;
    param.SetValue(side, wanted, ParamChangeFlags{1, static_cast<int>(side)});
    return true;
}

}  // namespace

const AutomatableParamHeader& AutomatableParam::GetHeader() const
{
    // The spelled-out return type matters: a deduced one would return a copy. The reference points
    // into the descriptor and lasts only until that is reassigned or destroyed.
    return std::visit([](const auto& described) -> const AutomatableParamHeader& { return described; }, descriptor);
}

// An empty optional means a malformed list, an empty vector a valid list without lines. Only the
// parser's own exception is turned into the former; others, such as a failed allocation, pass
// through.
std::optional<std::vector<AutomatableParamLine>> ParseAutomatableParamList(const void* data, size_t size)
{
    if (size == 0)
        return std::vector<AutomatableParamLine>();
    Util::TabDelimitedValues values;
    try {
        values = Util::ParseTabDelimitedValues(data, size);
    } catch (const Util::Exception::TabDelimitedValuesParse&) {
        return std::nullopt;
    }
    // Tested before the field count, so that a result without records is an empty list whatever
    // field count it carries.
    if (values.recordCount == 0)
        return std::vector<AutomatableParamLine>();
    if (values.fieldsPerRecord != kFieldsPerLine)
        return std::nullopt;
    std::vector<AutomatableParamLine> lines;
    lines.reserve(values.recordCount);
    for (uint32_t record = 0; record < values.recordCount; ++record) {
        // Fields lie in one flat array, three to a record: record 2 starts at index 6. Widening
        // before the multiplication keeps the index from wrapping at 32 bits where size_t is
        // larger.
        const String* fields = &values.fields[static_cast<size_t>(record) * kFieldsPerLine];
        // The order changes here: a line has host name, element, parameter, while the struct takes
        // element, parameter, host name.
        lines.push_back({NonNull(fields[1]), NonNull(fields[2]), NonNull(fields[0])});
    }
    return lines;
}

std::optional<AutomatableParam> MakeAutomatableParam(const AutomatableParamLine& line, DSPSetBase& set,
                                                     const AutomatableParamReport& report)
{
    // Holding the shared pointer keeps the element, and so the map referenced below, alive until
    // the record is finished.
    const std::shared_ptr<ElementDispatcher> element = set.GetElement(line.elementName);
    if (!element) {
        if (report)
            report(String("Automatable parameter \"") + line.hostName + "\" left out: the DSP set has no element \"" +
                   line.elementName + "\"");
        return std::nullopt;
    }
    const ElementParamMap& params = element->GetParams();
    const auto found = params.find(line.paramName);
    // An unknown parameter is not reported, unlike an unknown element: the default handle gives a
    // float record that still carries the requested names.
    const ElementParamVariant handle = found != params.end() ? found->second : ElementParamVariant();

    AutomatableParam record;
    record.elementName = NonNull(line.elementName);
    record.paramName = NonNull(line.paramName);
    record.descriptor = Describe(line.hostName, handle);
    return record;
}

std::vector<AutomatableParam> BuildAutomatableParams(DSPSetBase& set, const std::vector<String>& listNames,
                                                     const AutomatableParamReport& report,
                                                     const AutomatableParamFetch& fetch)
{
    std::vector<AutomatableParam> records;
    for (const String& name : listNames) {
        if (name.IsEmpty())
            continue;
        const Util::ResourceArchive::Member member = fetch ? fetch(name) : Util::ResourceArchive::Instance().Find(name);
        // Null data forces the size to 0, which the parser answers with an empty list before
        // touching the pointer.
        const size_t size = member.data ? member.size : 0;
        const auto lines = ParseAutomatableParamList(member.data, size);
        // A malformed list is skipped as a whole and without a report; the lists after it are
        // still read.
        if (!lines)
            continue;
        for (const AutomatableParamLine& line : *lines) {
            // Lines left out close the gap, so a record's index need not match its line number.
            // Repeated lines give repeated records.
            if (auto record = MakeAutomatableParam(line, set, report))
                records.push_back(std::move(*record));
        }
    }
    return records;
}

ElementParamValue GetAutomatableValue(const ElementParamVariant& handle, unsigned int side)
{
    // Each case must name the alternative that which() stands for, since boost::get throws on any
    // other. Float takes the default branch.
    switch (handle.which()) {
    case kBoolParamKind:
        return ElementParamValue(boost::get<ElementParam<bool>>(handle).GetValue(side));
    case kUnsignedParamKind:
        return ElementParamValue(boost::get<ElementParamEnum>(handle).GetValue(side));
    default:
        return ElementParamValue(boost::get<ElementParam<float>>(handle).GetValue(side));
    }
}

// The handle's kind selects the type, not the value's: a bool value sent to a float handle reaches
// the float version and is turned down there.
bool SetAutomatableValue(const ElementParamVariant& handle, unsigned int side, const ElementParamValue& value)
{
    switch (handle.which()) {
    case kBoolParamKind:
        return SetIfChanged<bool>(boost::get<ElementParam<bool>>(handle), side, value);
    case kUnsignedParamKind:
        return SetIfChanged<unsigned int>(boost::get<ElementParamEnum>(handle), side, value);
    default:
        return SetIfChanged<float>(boost::get<ElementParam<float>>(handle), side, value);
    }
}

}  // namespace DSP
