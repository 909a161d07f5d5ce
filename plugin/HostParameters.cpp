/*
 * Serves the host's parameter selectors over two lists: the automatable parameters, taken from the
 * transform, and the full list, which the constructor builds from the elements loaded at that
 * time. A parameter's index is its position in its list, so the order the host was told must stay
 * as it is. Value calls convert between the host's float and the parameter's own kind, and the
 * thread index picks the side that is read or written. An instance, where there is one, is told of
 * the start and end of a value selector and of the outcome of a set.
 */
#include "plugin/HostParameters.h"

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "QxBase/Language/Translator.h"
#include "QxBase/Util/FloatModeGuard.h"
#include "QxBase/Util/ThreadRoles.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/framework/ParamChangeFlags.h"
#include "plugin/PluginCore.h"
#include "protocol/HostProtocol.h"

namespace {

// Tells the instance of a value selector on the selector's thread, however the selector ends.
class ValueSelectorScope {
public:
    // The selectors declare this scope first, so it ends last: an early return for a bad index
    // still gets its End, and AfterHostSet runs before it.
    ValueSelectorScope(HostParameters::Instance* instance, uint32_t threadIndex)
        : instance_(instance), threadIndex_(threadIndex)
    {
        if (instance_ != nullptr)
            instance_->BeginValueSelector(threadIndex_);
    }
    ~ValueSelectorScope()
    {
        if (instance_ != nullptr)
            instance_->EndValueSelector(threadIndex_);
    }
    // A copy would call EndValueSelector a second time for one Begin.
    ValueSelectorScope(const ValueSelectorScope&) = delete;
    ValueSelectorScope& operator=(const ValueSelectorScope&) = delete;

private:
    HostParameters::Instance* instance_;
    uint32_t threadIndex_;
};

String Shown(const std::string& text, const Language::Translator* translator)
{
    return translator ? translator->Translate(String(std::string(text))) : String(std::string(text));
}

// Counted in 64 bits: a range over every unsigned value has 2^32 of them.
uint64_t ValueCount(const value_range<unsigned int>& range)
{
    return range.IsEmpty() ? 0 : static_cast<uint64_t>(range.maximum) - range.minimum + 1;
}

// The enumeration's value texts for the host, or an empty text when the table does not name
// exactly the values of the range (the host would pair texts with the wrong values).
String JoinedValueTexts(const DSP::AutomatableEnumParam& described, const Language::Translator* translator)
{
    // A range of 0 to 2 with two names gives an empty text; with three names it gives them all.
    if (described.valueNames.size() != ValueCount(described.range))
        return String("");
    std::string joined;
    bool first = true;
    for (const auto& [value, name] : described.valueNames) {
        // A flag, not a test for an empty `joined`: an empty first name must still get its
        // separator. The names "" and "On" give a TAB followed by "On", which keeps "On" in second
        // place.
        if (!first)
            joined += '\t';
        joined += Shown(name, translator).Bytes();
        first = false;
    }
    return String(std::move(joined));
}

struct NumericFields {
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
};

NumericFields NumericFieldsOf(const DSP::AutomatableParamDescriptor& descriptor)
{
    return std::visit(
        [](const auto& described) -> NumericFields {
            using Described = std::decay_t<decltype(described)>;
            // The branch is chosen at compile time, so the bool descriptor needs no range; the
            // host sees it as 0 to 1.
            if constexpr (std::is_same_v<Described, DSP::AutomatableBoolParam>) {
                return {0.0f, 1.0f, described.defaultValue ? 1.0f : 0.0f};
            } else {
                // A float holds whole numbers exactly up to 2^24, so larger unsigned limits may
                // reach the host rounded: 16777217 becomes 16777216.
                return {static_cast<float>(described.range.minimum), static_cast<float>(described.range.maximum),
                        static_cast<float>(described.defaultValue)};
            }
        },
        descriptor);
}

// Fills what the two entry layouts share; the bytes the host keeps for itself stay as they were.
template <typename Entry>
void Describe(const DSP::AutomatableParam& record, const Language::Translator* translator, Entry& entry)
{
    const DSP::AutomatableParamHeader& header = record.GetHeader();
    const NumericFields numbers = NumericFieldsOf(record.descriptor);
    // The automatable fields are not set here, as they depend on which list is being described;
    // the two callers that walk the lists fill them in afterwards.
    entry.kind = record.GetKind();
    entry.storage = header.infoKind;
    entry.reserved = 0;
    entry.minimum = numbers.minimum;
    entry.maximum = numbers.maximum;
    entry.defaultValue = numbers.defaultValue;
    // The sizes come from sizeof on the entry's own arrays, so those fields must remain arrays and
    // not become pointers. Host names and value texts are translated; the info text goes out as it
    // is.
    CopyTextToHost(Shown(header.hostName, translator), entry.name, sizeof entry.name);
    CopyTextToHost(String(std::string(header.infoText)), entry.text, sizeof entry.text);
    entry.flag = header.infoFlag ? 1 : 0;
    // Codes 0 to 24 pass unchanged; -1 and 30 both become 25.
    entry.code = header.infoCode >= 0 && header.infoCode <= HostProtocol::kParameterLastCode
                     ? header.infoCode
                     : HostProtocol::kParameterCodeOther;
    // Other kinds get an empty text rather than no write, so nothing left over in the host's
    // buffer reads as value texts.
    const auto* described = std::get_if<DSP::AutomatableEnumParam>(&record.descriptor);
    CopyTextToHost(described ? JoinedValueTexts(*described, translator) : String(""), entry.valueTexts,
                   sizeof entry.valueTexts);
}

// Where a full-list record's element lives on the side of the thread index; null when it is
// not there (a lazily loaded element that is not loaded, say).
DSP::ElementDispatcher* FindElementOn(DSP::DSPSetBase& set, const String& name, unsigned int side)
{
    // The UI side reads the shared map directly, while the other side leaves the lookup to the
    // set. A map entry may hold a null element, so a null result covers both a missing name and an
    // empty entry.
    if (side != DSP::kUISide)
        return set.FindElement(name);
    const DSP::DSPSetBase::ElementMap& elements = set.GetElements();
    const auto found = elements.find(name);
    return found != elements.end() ? found->second.get() : nullptr;
}

bool HasParam(const DSP::Element& element, const String& name)
{
    const DSP::ElementParamMap& params = element.GetParams();
    return params.find(name) != params.end();
}

}  // namespace

void DescribeHostParameter(const DSP::AutomatableParam& record, const Language::Translator* translator,
                           HostProtocol::ParameterDescription& entry)
{
    Describe(record, translator, entry);
}

void DescribeHostParameter(const DSP::AutomatableParam& record, const Language::Translator* translator,
                           HostProtocol::FullParameterDescription& entry)
{
    Describe(record, translator, entry);
}

// Makes a value of the record's kind from any float, so a set never fails on the number itself.
// ToHostValue is the way back.
DSP::ElementParamValue FromHostValue(const DSP::AutomatableParam& record, float value)
{
    switch (record.GetKind()) {
    case DSP::kBoolParamKind:
        // NaN compares false here and so becomes false; exactly 0.5 becomes true.
        return DSP::ElementParamValue(value >= 0.5f);
    // Rounds to the nearest whole number, halves away from zero, then clamps to the range. With a
    // range of 1 to 4, 2.5 gives 3, 7.0 gives 4, and NaN counts as 0 and so gives 1.
    case DSP::kUnsignedParamKind: {
        const auto& described = std::get<DSP::AutomatableEnumParam>(record.descriptor);
        // Held in signed 64-bit arithmetic: a negative rounding (-0.6 gives -1) must reach the
        // bottom of the range, not wrap to the largest unsigned value and land at the top.
        const double rounded = std::isnan(value) ? 0.0 : std::trunc(value + (value < 0.0f ? -0.5 : 0.5));
        // An empty range sets no limits of its own, so the whole unsigned range stands in for it.
        int64_t lowest = 0;
        int64_t highest = UINT32_MAX;
        if (!described.range.IsEmpty()) {
            lowest = described.range.minimum;
            highest = described.range.maximum;
        }
        // The limits are compared as doubles before the cast, because converting an infinity or a
        // number such as 1e30 to an integer is undefined. A double holds every 32-bit limit
        // exactly.
        int64_t index;
        if (rounded <= static_cast<double>(lowest))
            index = lowest;
        else if (rounded >= static_cast<double>(highest))
            index = highest;
        else
            index = static_cast<int64_t>(rounded);
        return DSP::ElementParamValue(static_cast<unsigned int>(index));
    }
    // Floats pass through unclamped and unchecked, NaN included; this function applies no range to
    // them.
    default:
        return DSP::ElementParamValue(value);
    }
}

float ToHostValue(const DSP::ElementParamValue& value)
{
    switch (value.GetKind()) {
    case DSP::kBoolParamKind:
        return value.Get<bool>() ? 1.0f : 0.0f;
    case DSP::kUnsignedParamKind:
        return static_cast<float>(value.Get<unsigned int>());
    default:
        return value.Get<float>();
    }
}

HostParameters::HostParameters(DSP::TransformBase& transform, std::shared_ptr<const Language::Translator> translator,
                               Instance* instance)
    : transform_(transform), translator_(std::move(translator)), automatableParams_(transform.GetAutomatableParams()),
      instance_(instance)
{
    // Holds a reference to the transform, which must outlive this object. The full list is taken
    // once: an element that is null now is left out and does not join when it is loaded later.
    DSP::DSPSetBase& set = transform_.GetDSPSet();
    for (const auto& [elementName, element] : set.GetElements()) {
        if (!element)
            continue;
        for (const auto& entry : element->GetParams()) {
            const String& paramName = entry.first;
            // The full list shows each parameter under its own name.
            if (auto record = DSP::MakeAutomatableParam({elementName, paramName, paramName}, set))
                elementParams_.push_back(std::move(*record));
        }
    }
}

int32_t HostParameters::GetParameterCount(void* args) const
{
    // The block is written without a null check, so the caller must pass a valid one.
    static_cast<HostProtocol::ParameterCountBlock*>(args)->count = static_cast<int32_t>(automatableParams_.size());
    return HostProtocol::kDone;
}

int32_t HostParameters::GetFullParameterCount(void* args) const
{
    static_cast<HostProtocol::ParameterCountBlock*>(args)->count = static_cast<int32_t>(elementParams_.size());
    return HostProtocol::kDone;
}

int32_t HostParameters::DescribeParameters(uint32_t count, void* entries) const
{
    // The count must match exactly, not merely be large enough: with 12 parameters both 11 and 13
    // are refused before anything is written. A count of 0 may come with null entries, since the
    // loop then writes nothing.
    if (count != automatableParams_.size())
        return HostProtocol::kOutOfRange;
    if (count > 0 && entries == nullptr)
        return HostProtocol::kNullBlock;
    auto* described = static_cast<HostProtocol::ParameterDescription*>(entries);
    for (size_t i = 0; i < automatableParams_.size(); ++i) {
        HostProtocol::ParameterDescription& entry = described[i];
        Describe(automatableParams_[i], translator_.get(), entry);
        entry.automatable = 1;
        entry.automatableAgain = 1;
    }
    return HostProtocol::kDone;
}

int32_t HostParameters::DescribeFullParameters(uint32_t count, void* entries) const
{
    if (count != elementParams_.size())
        return HostProtocol::kOutOfRange;
    if (count > 0 && entries == nullptr)
        return HostProtocol::kNullBlock;
    auto* described = static_cast<HostProtocol::FullParameterDescription*>(entries);
    for (size_t i = 0; i < elementParams_.size(); ++i) {
        const DSP::AutomatableParam& record = elementParams_[i];
        HostProtocol::FullParameterDescription& entry = described[i];
        Describe(record, translator_.get(), entry);
        // The two lists have separate numbering, so the position is looked up by element and
        // parameter name: entry 7 here may be number 2 in the automatable list.
        const std::optional<uint32_t> index = FindAutomatableIndex(record.elementName, record.paramName);
        entry.automatable = index ? 1 : 0;
        entry.automatableAgain = entry.automatable;
        if (index)
            entry.automatableIndex = *index;
    }
    return HostProtocol::kDone;
}

int32_t HostParameters::GetParameterValue(uint32_t threadIndex, void* args) const
{
    // Opened before the index check, so a refused index is also bracketed by Begin and End.
    const ValueSelectorScope scope(instance_, threadIndex);
    auto& block = *static_cast<HostProtocol::ParameterValueBlock*>(args);
    if (block.index >= automatableParams_.size())
        return HostProtocol::kOutOfRange;
    block.value = ToHostValue(transform_.GetAutomatableParam(Util::SideOfThread(threadIndex), block.index));
    return HostProtocol::kDone;
}

int32_t HostParameters::GetFullParameterValue(uint32_t threadIndex, void* args) const
{
    const ValueSelectorScope scope(instance_, threadIndex);
    auto& block = *static_cast<HostProtocol::ParameterValueBlock*>(args);
    if (block.index >= elementParams_.size())
        return HostProtocol::kOutOfRange;
    const DSP::AutomatableParam& record = elementParams_[block.index];
    const unsigned int side = Util::SideOfThread(threadIndex);
    // Looked up anew on each call, because the record holds names and not a pointer: the element
    // may be absent on this side even though it was there when the list was built. The block's
    // value is then left as it was.
    const DSP::ElementDispatcher* element = FindElementOn(transform_.GetDSPSet(), record.elementName, side);
    if (element == nullptr || !HasParam(*element, record.paramName))
        return HostProtocol::kOutOfRange;
    block.value = ToHostValue(element->GetParamValue(side, record.paramName));
    return HostProtocol::kDone;
}

int32_t HostParameters::SetParameterValue(uint32_t threadIndex, void* args)
{
    const ValueSelectorScope scope(instance_, threadIndex);
    // Without an instance there is no interceptor to ask and nobody to tell, so the result goes
    // straight back.
    if (instance_ == nullptr)
        return ApplyParameterValue(threadIndex, args).result;
    return Answer(threadIndex, ApplyParameterValue(threadIndex, args, instance_->GetSetInterceptor()));
}

int32_t HostParameters::SetFullParameterValue(uint32_t threadIndex, void* args)
{
    const ValueSelectorScope scope(instance_, threadIndex);
    return Answer(threadIndex, ApplyFullParameterValue(threadIndex, args));
}

// Tells the instance after refused and intercepted sets too, with `changed` false, and passes the
// selector's code through unaltered.
int32_t HostParameters::Answer(uint32_t threadIndex, const SetResult& set)
{
    if (instance_ != nullptr)
        instance_->AfterHostSet(threadIndex, set.changed);
    return set.result;
}

HostParameters::SetResult HostParameters::ApplyParameterValue(uint32_t threadIndex, void* args,
                                                              const SetInterceptor& interceptor)
{
    const auto& block = *static_cast<const HostProtocol::ParameterValueBlock*>(args);
    if (block.index >= automatableParams_.size())
        return {HostProtocol::kOutOfRange, false};
    // An answer of exactly 1 means the interceptor took the set: the host is told it is done, the
    // transform is not touched and no change is reported. Any other answer lets the set go on. The
    // interceptor is given the index but not the value.
    if (interceptor && interceptor(threadIndex, block.index) == 1)
        return {HostProtocol::kDone, false};
    // Stays in force until the return, so it covers both the conversion and the set.
    const Util::FloatModeGuard floatMode;
    const DSP::ElementParamValue value = FromHostValue(automatableParams_[block.index], block.value);
    const bool changed = transform_.SetAutomatableParam(Util::SideOfThread(threadIndex), block.index, value);
    return {HostProtocol::kDone, changed};
}

// Writes to the element's own parameter instead of going through the transform's automatable list,
// and asks no interceptor, even for a parameter that is in both lists.
HostParameters::SetResult HostParameters::ApplyFullParameterValue(uint32_t threadIndex, void* args)
{
    const auto& block = *static_cast<const HostProtocol::ParameterValueBlock*>(args);
    if (block.index >= elementParams_.size())
        return {HostProtocol::kOutOfRange, false};
    const DSP::AutomatableParam& record = elementParams_[block.index];
    const unsigned int side = Util::SideOfThread(threadIndex);
    DSP::ElementDispatcher* element = FindElementOn(transform_.GetDSPSet(), record.elementName, side);
    // Must come before FindParam below, whose result is handed on without a check.
    if (element == nullptr || !HasParam(*element, record.paramName))
        return {HostProtocol::kOutOfRange, false};
    const Util::FloatModeGuard floatMode;
    // Compares with the current value first and marks the change as the host's own.
    const bool changed =
        DSP::SetAutomatableValue(element->FindParam(record.paramName), side, FromHostValue(record, block.value));
    return {HostProtocol::kDone, changed};
}

std::optional<uint32_t> HostParameters::FindAutomatableIndex(const DSP::Element* element, const String& paramName) const
{
    // Without this test a null would match the first registered entry that holds no element, and
    // the search would go on under that entry's name.
    if (element == nullptr)
        return std::nullopt;
    for (const auto& [name, registered] : transform_.GetDSPSet().GetElements()) {
        if (registered.get() == element)
            return FindAutomatableIndex(name, paramName);
    }
    return std::nullopt;
}

std::optional<uint32_t> HostParameters::FindAutomatableIndex(const String& elementName, const String& paramName) const
{
    for (size_t i = 0; i < automatableParams_.size(); ++i) {
        const DSP::AutomatableParam& record = automatableParams_[i];
        // Both names must match, since two elements may have parameters of the same name. The
        // first match wins.
        if (record.elementName == elementName && record.paramName == paramName)
            return static_cast<uint32_t>(i);
    }
    return std::nullopt;
}

float HostParameters::GetAutomatableHostValue(uint32_t index) const
{
    // An index out of range reads as 0, which a caller cannot tell from a real 0. Unlike the
    // selectors, this reads the UI side whatever the thread and does not notify the instance.
    if (index >= automatableParams_.size())
        return 0.0f;
    return ToHostValue(transform_.GetAutomatableParam(DSP::kUISide, index));
}
