/*
 * Copies an enumeration's value names at construction and later finds them by offset from the
 * range's minimum.
 */
#include "dsp/framework/ElementDispatcherParam.h"

namespace DSP {

ElementDispatcherParamEnum::ElementDispatcherParamEnum(const String& name, ElementImpl* element, DispatchTable& table,
                                                       unsigned int index, value_range<unsigned int> range,
                                                       unsigned int defaultValue, const ElementParamInfo& info,
                                                       const char* const* valueNames)
    : param_(name, element, table, index, range, defaultValue, info)
{
    // The names stay empty in this case, and GetValueName then answers a null text for every
    // value.
    if (valueNames == nullptr || range.IsEmpty())
        return;
    // Counted in 64 bits: the full unsigned range has one more value than 32 bits can hold.
    const uint64_t count = static_cast<uint64_t>(range.maximum) - range.minimum + 1;
    names_.reserve(count);
    // The array must hold at least count entries: a range of 2 to 5 reads valueNames[0] to
    // valueNames[3].
    for (uint64_t i = 0; i < count; ++i)
        names_.emplace_back(valueNames[i]);
}

String ElementDispatcherParamEnum::GetValueName(unsigned int value) const
{
    const value_range<unsigned int> range = param_.GetRange();
    if (value < range.minimum || range.maximum < value || names_.empty())
        return String();
    // The range check above keeps this unsigned subtraction from wrapping; with a minimum of 2,
    // value 4 gives index 2.
    const unsigned int index = value - range.minimum;
    return index < names_.size() ? names_[index] : String();
}

}  // namespace DSP
